#pragma once
// One play or recording of the driver, from its setup to its end. The program thread sets it
// up, starts and stops it; the transfer's own thread and SDL's audio callback move the samples.
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/sound/kpl_types.h"
#include "platform/sound/peak_meter.h"
#include "platform/sound/sdl_audio.h"

namespace kpl {

class Transfer {
 public:
  Transfer(uint8_t kind, const DeviceFormat& format) : kind_(kind), meter_(format) {}
  virtual ~Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Opens the device and lets the samples run: 0, or -302 when the device cannot be opened
  // (the transfer has then ended).
  virtual int16_t Start() = 0;
  // Ends the transfer at once; a transfer set up but never started is dropped. Idempotent.
  virtual void Stop() = 0;

  bool Started() const { return started_; }
  // kActivitySetUp before Start, the transfer's own activity while it runs, idle once ended.
  uint8_t Activity() const { return activity_; }
  void FillStatus(DriverStatus& status) const;
  // The peaks of the samples moved since the last call; no channels once the transfer is idle.
  void ReadLevels(DriverLevels& levels);

 protected:
  // Opens the device for this transfer and lets it run with the given activity: 0, or -302
  // after stopping the transfer when the device cannot be opened.
  int16_t StartDevice(const DeviceFormat& format, bool capture, SDL_AudioCallback callback,
                      uint8_t activity);
  // Ends the device if it is still open: its callback has run for the last time when this
  // returns, and the caller never waits for the device itself. Safe from the program thread
  // and the transfer's thread (never from the audio callback).
  void CloseDevice();
  void Ended(int16_t result);

  const uint8_t kind_;
  PeakMeter meter_;  // every block delivered or captured
  bool started_ = false;
  std::atomic<uint8_t> activity_{kActivitySetUp};
  std::atomic<uint32_t> frames_{0};
  std::atomic<int16_t> endResult_{0};
  std::mutex deviceMutex_;
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace kpl
