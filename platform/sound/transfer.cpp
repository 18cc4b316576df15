#include "platform/sound/transfer.h"

#include <algorithm>

#include "platform/bytes.h"
#include "platform/clock.h"

namespace kpl {

namespace {

// A device that moves nothing for this long (several of its buffers, which last about 40 ms)
// counts as lost, once it has settled: a capture after its first block (one from an idle
// output's monitor starts late), an output this long after its start (a sound server may ask
// for its first buffers and then for nothing for a second while it fills its own). When the
// program itself has not looked for that long (the whole process was stopped, or busy), the
// device settles again from then on: its threads may have been stopped with it.
constexpr int64_t kSettlingMs = 2500;
constexpr int64_t kBetweenBlocksMs = 350;

}  // namespace

void Transfer::FillStatus(DriverStatus& status) const {
  status = {};
  status.bytes[0] = kind_;
  status.bytes[2] = activity_;
  PutLE32(status.bytes + 4, frames_);
  PutLE16(status.bytes + 8, uint16_t(endResult_.load()));
}

void Transfer::ReadLevels(DriverLevels& levels) {
  meter_.Take(levels);
  // A single load, so that all three comparisons judge the same value even if the transfer ends
  // meanwhile.
  uint8_t activity = activity_;
  bool moving = activity == kActivityPlaying || activity == kActivityRecording || activity == kActivityMonitoring;
  levels.channels = moving ? levels.channels : 0;
}

int16_t Transfer::StartDevice(bool capture, SDL_AudioCallback callback, uint8_t activity) {
  {
    std::lock_guard lock(deviceMutex_);
    opened_ = OpenAudioDevice(format_, capture, callback, this);
    device_ = opened_.id;
    capture_ = capture;
  }
  if (device_ == 0) {
    Stop();
    endResult_ = KdacNotOpen;
    return KdacNotOpen;
  }
  if (Converts()) scratch_.resize(size_t(opened_.callbackBytes) / 2);
  activity_ = activity;
  settlingFromMs_ = lastWatchMs_ = TickMilliseconds();
  blocksBeforeSettling_ = 0;
  lastBlockMs_ = settlingFromMs_;
  callbackDevice_ = device_;
  SDL_PauseAudioDevice(device_, 0);
  return KplOk;
}

void Transfer::CloseDevice() {
  std::lock_guard lock(deviceMutex_);
  callbackDevice_ = 0;
  CloseAudioDeviceSoon(device_);
  device_ = 0;
}

void Transfer::Ended(int16_t result) {
  // The first nonzero result is kept; later ones do not replace it.
  if (result != 0 && endResult_ == 0) endResult_ = result;
  activity_ = kActivityIdle;
}

bool Transfer::DeviceStoppedInCallback() {
  lastBlockMs_ = TickMilliseconds();
  blocks_.fetch_add(1, std::memory_order_relaxed);
  // The status is read without a lock; the device is open while its callback runs.
  SDL_AudioDeviceID device = callbackDevice_;
  return device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED;
}

void Transfer::SignalLost() {
  if (lost_.exchange(true)) return;
  NoteAudioDeviceLost();
  DeviceLost();
}

void Transfer::WatchDevice() {
  uint8_t activity = activity_;
  bool running = activity == kActivityPlaying || activity == kActivityRecording || activity == kActivityMonitoring;
  if (!running || lost_) return;
  bool lost = false;
  {
    std::lock_guard lock(deviceMutex_);
    if (device_ == 0) return;  // ended, or ending by itself
    int64_t now = TickMilliseconds();
    if (now - lastWatchMs_ > kBetweenBlocksMs) {
      settlingFromMs_ = now;
      blocksBeforeSettling_ = blocks_;
    }
    lastWatchMs_ = now;
    bool settled = capture_ ? blocks_ > blocksBeforeSettling_ : now - settlingFromMs_ >= kSettlingMs;
    int64_t quiet = now - std::max<int64_t>(lastBlockMs_, settlingFromMs_);
    lost = SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED || quiet > (settled ? kBetweenBlocksMs : kSettlingMs);
  }
  if (lost) SignalLost();
}

}  // namespace kpl
