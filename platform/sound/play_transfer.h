#pragma once
// A play: the transfer's thread reads the source into a ring, SDL's callback hands the ring to
// the device. The play has ended once its last samples have left the device, which is then
// closed by the transfer's thread, or once the device is lost.
#include <condition_variable>
#include <memory>
#include <thread>

#include "platform/sound/byte_ring.h"
#include "platform/sound/play_source.h"
#include "platform/sound/transfer.h"

namespace kpl {

class PlayTransfer : public Transfer {
 public:
  explicit PlayTransfer(std::unique_ptr<PlaySource> source);
  ~PlayTransfer() override;
  int16_t Start() override;
  void Stop() override;

 private:
  static void Callback(void* user, Uint8* stream, int length);
  void Deliver(uint8_t* stream, size_t length);
  // Hands the device up to length bytes of its format from the ring; returns the bytes filled.
  size_t TakeForDevice(uint8_t* stream, size_t length);
  void Feed();
  void DeviceLost() override;

  std::unique_ptr<PlaySource> source_;
  ByteRing ring_;
  std::thread feeder_;
  std::mutex drainMutex_;
  std::condition_variable drainChanged_;
  int silentBuffers_ = 0;  // device buffers handed over since the ring ran dry at the end
  bool drained_ = false;
  bool stopping_ = false;
};

}  // namespace kpl
