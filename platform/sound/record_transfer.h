#pragma once
// A recording: SDL's capture callback puts the device's samples into a ring, the transfer's
// thread writes them to the file behind its header. The recording ends with KplStop, or by
// itself when a write fails (disk full), the ring overflows (the disk cannot keep up), the
// file reaches the largest size its header can describe or the device is lost; the file then
// holds exactly what the device captured. The header's lengths are brought up to date after
// every write, so the file is a complete one whenever the process ends.
#include <cstdint>
#include <thread>

#include "platform/files.h"
#include "platform/layouts/tags.h"
#include "platform/sound/byte_ring.h"
#include "platform/sound/sdl_audio.h"
#include "platform/sound/transfer.h"

namespace kpl {

class RecordTransfer : public Transfer {
 public:
  // file is open with the header written (headerBytes long); the transfer closes it.
  RecordTransfer(OwnedFile file, const DeviceFormat& format, bool voc, int64_t headerBytes);
  ~RecordTransfer() override;
  int16_t Start() override;
  void Stop() override;

 private:
  static void Callback(void* user, Uint8* stream, int length);
  void Capture(const uint8_t* stream, size_t length);
  // Puts captured samples of the file's format into the ring; false when it overflowed.
  bool Keep(const uint8_t* samples, size_t length);
  void DeviceLost() override;
  void Write();
  bool KeepFileValid();
  void FinishFile();

  OwnedFile file_;
  const bool voc_;
  const int64_t headerBytes_;
  const int64_t maxDataBytes_;
  ByteRing ring_;
  std::thread writer_;
  std::atomic<bool> accepting_{true};
  std::atomic<bool> overrun_{false};
  int64_t dataBytes_ = 0;  // written behind the header (the writer's, then Stop's after join)
  int64_t describedBytes_ = 0;  // what the header's lengths last said
  uint8_t wavHeader_[kWavPcmHeaderBytes] = {};  // a WAV file's header as written, its lengths patched
  int64_t lastSyncMs_ = 0;  // the tick clock at the last sync (or the start)
};

}  // namespace kpl
