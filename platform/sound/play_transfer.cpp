#include "platform/sound/play_transfer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kpl {

namespace {

constexpr int64_t kReadChunkBytes = 16384;
// After the last samples, this many device buffers of silence: by then the samples have been
// played, not just queued.
constexpr int kDrainBuffers = 2;

// Half a second of sound, at least 32 KiB, in whole frames.
size_t RingBytes(const DeviceFormat& format) {
  int64_t bytes = std::max<int64_t>(format.BytesPerSecond() / 2, 32768);
  return size_t(bytes - bytes % format.FrameBytes());
}

}  // namespace

PlayTransfer::PlayTransfer(std::unique_ptr<PlaySource> source)
    : Transfer(kStatusTransferPlay, source->Format()),
      source_(std::move(source)),
      format_(source_->Format()),
      silence_(format_.format == AUDIO_U8 ? 0x80 : 0),
      ring_(RingBytes(format_)) {}

PlayTransfer::~PlayTransfer() { Stop(); }

int16_t PlayTransfer::Start() {
  started_ = true;
  feeder_ = std::thread(&PlayTransfer::Feed, this);
  ring_.WaitFilled();  // the device starts with as much sound as the ring holds
  return StartDevice(format_, false, Callback, kActivityPlaying);
}

void PlayTransfer::Stop() {
  {
    std::lock_guard lock(drainMutex_);
    stopping_ = true;
  }
  drainChanged_.notify_all();
  ring_.Close();
  if (feeder_.joinable()) feeder_.join();
  CloseDevice();
  activity_ = kActivityIdle;
}

void PlayTransfer::Callback(void* user, Uint8* stream, int length) {
  static_cast<PlayTransfer*>(user)->Deliver(stream, size_t(length));
}

void PlayTransfer::Deliver(uint8_t* stream, size_t length) {
  size_t got = ring_.TakeAvailable(stream, length);
  frames_ += uint32_t(got / size_t(format_.FrameBytes()));
  meter_.Measure(stream, got);
  if (got == length) return;
  std::memset(stream + got, silence_, length - got);
  if (!ring_.Drained()) return;  // the disk is late: a moment of silence
  std::lock_guard lock(drainMutex_);
  if (++silentBuffers_ >= kDrainBuffers && !drained_) {
    drained_ = true;
    drainChanged_.notify_all();
  }
}

// The transfer's thread: reads the whole play into the ring, then waits for the device to
// play the rest and closes it.
void PlayTransfer::Feed() {
  std::vector<uint8_t> chunk(size_t(kReadChunkBytes - kReadChunkBytes % format_.FrameBytes()));
  for (;;) {
    int64_t n = source_->Read(chunk.data(), int64_t(chunk.size()));
    if (n < 0) endResult_ = KplDiskFileError;
    if (n <= 0) break;
    if (!ring_.PutWaiting(chunk.data(), size_t(n))) return;
  }
  ring_.Finish();
  std::unique_lock lock(drainMutex_);
  drainChanged_.wait(lock, [&] { return drained_ || stopping_; });
  if (stopping_) return;
  lock.unlock();
  CloseDevice();
  activity_ = kActivityIdle;
}

}  // namespace kpl
