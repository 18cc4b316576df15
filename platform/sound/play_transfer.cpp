#include "platform/sound/play_transfer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sound/sample_widths.h"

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
    : Transfer(kStatusTransferPlay, source->Format()), source_(std::move(source)), ring_(RingBytes(format_)) {}

PlayTransfer::~PlayTransfer() { Stop(); }

int16_t PlayTransfer::Start() {
  started_ = true;
  feeder_ = std::thread(&PlayTransfer::Feed, this);
  ring_.WaitFilled();  // the device starts with as much sound as the ring holds
  return StartDevice(false, Callback, kActivityPlaying);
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

size_t PlayTransfer::TakeForDevice(uint8_t* stream, size_t length) {
  if (!Converts()) {
    size_t got = ring_.TakeAvailable(stream, length);
    meter_.Measure(stream, got);
    frames_ += uint32_t(got / size_t(format_.FrameBytes()));
    return got;
  }
  size_t filled = 0;
  while (filled + 2 <= length) {
    size_t got = ring_.TakeAvailable(scratch_.data(), std::min(scratch_.size(), (length - filled) / 2));
    if (got == 0) break;
    meter_.Measure(scratch_.data(), got);
    frames_ += uint32_t(got / size_t(format_.FrameBytes()));
    WidenSamples8To16(scratch_.data(), got, stream + filled);
    filled += 2 * got;
  }
  return filled;
}

void PlayTransfer::Deliver(uint8_t* stream, size_t length) {
  uint8_t silence = opened_.format.Silence();
  if (DeviceStoppedInCallback() || lost_) {
    std::memset(stream, silence, length);
    SignalLost();
    return;
  }
  size_t got = TakeForDevice(stream, length);
  if (got == length) return;
  std::memset(stream + got, silence, length - got);
  if (!ring_.Drained()) return;  // the disk is late: a moment of silence
  std::lock_guard lock(drainMutex_);
  if (++silentBuffers_ >= kDrainBuffers && !drained_) {
    drained_ = true;
    drainChanged_.notify_all();
  }
}

// The sound goes nowhere any more: the feeder stops waiting and ends the play.
void PlayTransfer::DeviceLost() {
  ring_.Close();
  std::lock_guard lock(drainMutex_);  // a feeder about to wait sees lost_ first
  drainChanged_.notify_all();
}

// The transfer's thread: reads the whole play into the ring, then waits for the device to
// play the rest and closes it. A lost device ends the play where it is.
void PlayTransfer::Feed() {
  std::vector<uint8_t> chunk(size_t(kReadChunkBytes - kReadChunkBytes % format_.FrameBytes()));
  bool queued = true;
  for (;;) {
    int64_t n = source_->Read(chunk.data(), int64_t(chunk.size()));
    if (n < 0) endResult_ = KplDiskFileError;
    if (n <= 0) break;
    queued = ring_.PutWaiting(chunk.data(), size_t(n));
    if (!queued) break;  // stopped, or the device was lost
  }
  std::unique_lock lock(drainMutex_);
  if (queued) {
    ring_.Finish();
    drainChanged_.wait(lock, [&] { return drained_ || stopping_ || lost_; });
  }
  if (stopping_) return;
  lock.unlock();
  CloseDevice();
  Ended(lost_ ? KplDeviceLost : KplOk);
}

}  // namespace kpl
