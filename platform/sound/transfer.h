#pragma once
// One play or recording of the driver, from its setup to its end. The program thread sets it
// up, starts and stops it; the transfer's own thread and SDL's audio callback move the samples.
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/sound/kpl_types.h"
#include "platform/sound/peak_meter.h"
#include "platform/sound/sdl_audio.h"

namespace kpl {

class Transfer {
 public:
  // format: the samples' format, as they are in the file.
  Transfer(uint8_t kind, const DeviceFormat& format) : kind_(kind), format_(format), meter_(format) {}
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
  // From the program's thread: the device is lost when SDL has stopped it (the sound server or
  // the device went away) or when it has moved nothing for longer than it may (a server or
  // device that hangs, or a back end that does not tell SDL of a server's end). A lost device
  // ends the transfer as if it had ended by itself, with the end result KplDeviceLost; the
  // callbacks notice SDL's stop themselves as well.
  void WatchDevice();

 protected:
  // Opens the device for this transfer and lets it run with the given activity: 0, or -302
  // after stopping the transfer when the device cannot be opened.
  int16_t StartDevice(bool capture, SDL_AudioCallback callback, uint8_t activity);
  // Ends the device if it is still open: its callback has run for the last time when this
  // returns, and the caller never waits for the device itself. Safe from the program thread
  // and the transfer's thread (never from the audio callback).
  void CloseDevice();
  void Ended(int16_t result);

  // For the audio callback: a block moves now. True when SDL has stopped the device, so that
  // what the callback is given or asked for is only SDL's filling, never sound.
  bool DeviceStoppedInCallback();
  // The device is lost (once, from the callback or WatchDevice): the transfer's own end.
  void SignalLost();
  virtual void DeviceLost() = 0;
  // The device moves 16-bit samples for 8-bit ones; the callback converts through scratch_.
  bool Converts() const { return opened_.format.format != format_.format; }

  const uint8_t kind_;
  const DeviceFormat format_;  // the samples' format
  PeakMeter meter_;  // every block delivered or captured, in the samples' format
  bool started_ = false;
  std::atomic<uint8_t> activity_{kActivitySetUp};
  std::atomic<uint32_t> frames_{0};
  std::atomic<int16_t> endResult_{0};
  std::atomic<bool> lost_{false};
  OpenedDevice opened_;  // the device's format and block size, set before it runs
  std::vector<uint8_t> scratch_;  // the callback's block in the samples' format

 private:
  std::mutex deviceMutex_;
  SDL_AudioDeviceID device_ = 0;  // open (under deviceMutex_)
  bool capture_ = false;  // an input: settled once its first block has come
  std::atomic<SDL_AudioDeviceID> callbackDevice_{0};  // the same, for the callback
  // The device's watch, on the tick clock: the program thread's (settling since, the blocks
  // counted then, its last look) and the callbacks' (the last block, the blocks moved).
  int64_t settlingFromMs_ = 0;
  uint32_t blocksBeforeSettling_ = 0;
  int64_t lastWatchMs_ = 0;
  std::atomic<int64_t> lastBlockMs_{0};
  std::atomic<uint32_t> blocks_{0};
};

}  // namespace kpl
