#include "platform/sound/sdl_audio.h"

#include <dlfcn.h>

#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <mutex>
#include <thread>

namespace kpl {

namespace {

void DiscardSdlLog(void*, int, SDL_LogPriority, const char*) {}

void DiscardAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its errors to standard error unless a handler is installed. SDL loads ALSA at
// run time, so the handler is installed the same way; the library stays loaded so that SDL's
// later load finds the same instance with the handler in place.
void SilenceAlsa() {
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(ErrorHandler);
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set != nullptr) set(DiscardAlsaError);
}

// A device buffer of about 40 ms: a stop takes effect within it.
Uint16 BufferFrames(int rate) {
  int frames = 256;
  while (frames < 8192 && frames * 25 < rate) frames *= 2;
  return Uint16(frames);
}

// The closing thread: devices handed to CloseAudioDeviceSoon are closed here, in order.
struct Closer {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<SDL_AudioDeviceID> pending;
  int closing = 0;  // taken from pending, being closed
  bool quitting = false;
  std::thread thread;
};
Closer gCloser;

void CloseQueuedDevices() {
  std::unique_lock lock(gCloser.mutex);
  for (;;) {
    gCloser.changed.wait(lock, [] { return gCloser.quitting || !gCloser.pending.empty(); });
    if (gCloser.pending.empty()) return;  // quitting, with nothing left to close
    SDL_AudioDeviceID device = gCloser.pending.front();
    gCloser.pending.pop_front();
    ++gCloser.closing;
    lock.unlock();
    SDL_CloseAudioDevice(device);
    lock.lock();
    --gCloser.closing;
    gCloser.changed.notify_all();
  }
}

// Closes what is still queued and ends the closing thread.
void StopCloser() {
  {
    std::lock_guard lock(gCloser.mutex);
    gCloser.quitting = true;
  }
  gCloser.changed.notify_all();
  if (gCloser.thread.joinable()) gCloser.thread.join();
  gCloser.quitting = false;
}

}  // namespace

void WaitForClosedAudioDevices() {
  std::unique_lock lock(gCloser.mutex);
  gCloser.changed.wait(lock, [] { return gCloser.pending.empty() && gCloser.closing == 0; });
}

void CloseAudioDeviceSoon(SDL_AudioDeviceID device) {
  if (device == 0) return;
  SDL_PauseAudioDevice(device, 1);
  {
    std::lock_guard lock(gCloser.mutex);
    gCloser.pending.push_back(device);
    if (!gCloser.thread.joinable()) gCloser.thread = std::thread(CloseQueuedDevices);
  }
  gCloser.changed.notify_all();
}

bool StartSdlAudio() {
  SDL_LogSetOutputFunction(DiscardSdlLog, nullptr);
  SilenceAlsa();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Sonitrek");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  // One open of the default output tells whether a device is there. Its buffer is tiny: closing
  // a device waits for its thread to finish one buffer, and start-up should not wait for that.
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 64;
  SDL_AudioSpec obtained{};
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_CloseAudioDevice(device);
  return true;
}

void StopSdlAudio() {
  StopCloser();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SDL_AudioDeviceID OpenAudioDevice(const DeviceFormat& format, bool capture,
                                  SDL_AudioCallback callback, void* user) {
  SDL_AudioSpec wanted{};
  wanted.freq = format.rate;
  wanted.format = format.format;
  wanted.channels = Uint8(format.channels);
  wanted.samples = BufferFrames(format.rate);
  wanted.callback = callback;
  wanted.userdata = user;
  SDL_AudioSpec obtained{};
  return SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &wanted, &obtained, 0);
}

}  // namespace kpl
