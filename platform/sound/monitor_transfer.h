#pragma once
// The input monitor: the capture device runs so that the level of what it hears can be shown
// (before a recording starts); its samples are measured and dropped, nothing is written.
#include "platform/sound/transfer.h"

namespace kpl {

class MonitorTransfer : public Transfer {
 public:
  explicit MonitorTransfer(const DeviceFormat& format);
  ~MonitorTransfer() override;
  int16_t Start() override;
  void Stop() override;

 private:
  static void Callback(void* user, Uint8* stream, int length);
  void Listen(const uint8_t* stream, size_t length);
  void DeviceLost() override;
};

}  // namespace kpl
