/*
 * The device handling and reporting that plays and recordings share: StartDevice opens the device
 * and lets it run, CloseDevice gives it up, Ended records the outcome, and FillStatus and
 * ReadLevels report on the state these leave.
 */
#include "platform/sound/transfer.h"

#include "platform/bytes.h"

namespace kpl {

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

int16_t Transfer::StartDevice(const DeviceFormat& format, bool capture, SDL_AudioCallback callback,
                              uint8_t activity) {
  {
    std::lock_guard lock(deviceMutex_);
    device_ = OpenAudioDevice(format, capture, callback, this);
  }
  if (device_ == 0) {
    Stop();
    endResult_ = KdacNotOpen;
    return KdacNotOpen;
  }
  // Set before unpausing: the callback may run at once, and a later store could overwrite an
  // activity set since.
  activity_ = activity;
  SDL_PauseAudioDevice(device_, 0);
  return KplOk;
}

void Transfer::CloseDevice() {
  std::lock_guard lock(deviceMutex_);
  // Device 0 is ignored there, so a second call does nothing.
  CloseAudioDeviceSoon(device_);
  device_ = 0;
}

void Transfer::Ended(int16_t result) {
  // The first nonzero result is kept; later ones do not replace it.
  if (result != 0 && endResult_ == 0) endResult_ = result;
  activity_ = kActivityIdle;
}

}  // namespace kpl
