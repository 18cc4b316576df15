#include "platform/sound/sdl_audio.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <mutex>
#include <thread>

namespace kpl {

namespace {

// How long a restart of SDL audio, or its end, waits for devices that are still being closed.
// A device whose back end no longer answers (a sound server that hangs) may never close; SDL
// audio is then left as it is rather than stopped under it.
constexpr auto kClosingWait = std::chrono::seconds(2);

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

// The devices chosen by name ("" the system default); only the program's thread opens devices
// and chooses them.
struct Devices {
  std::string output;
  std::string input;
};
Devices gDevices;
// SDL audio is to be started afresh before the next open (set by the transfers' threads).
std::atomic<bool> gRestartBeforeOpen{false};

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

bool NothingClosing() { return gCloser.pending.empty() && gCloser.closing == 0; }

// Waits a while for the devices being closed; false when one still is.
bool ClosedSoon() {
  std::unique_lock lock(gCloser.mutex);
  return gCloser.changed.wait_for(lock, kClosingWait, NothingClosing);
}

// Closes what is still queued and ends the closing thread; false (the thread left to itself)
// when a close does not end in time.
bool StopCloser() {
  bool closed = ClosedSoon();
  {
    std::lock_guard lock(gCloser.mutex);
    gCloser.quitting = true;
  }
  gCloser.changed.notify_all();
  if (gCloser.thread.joinable()) {
    if (closed) {
      gCloser.thread.join();
    } else {
      gCloser.thread.detach();
    }
  }
  gCloser.quitting = false;
  return closed;
}

int DeviceIndex(const std::string& name, bool capture) {
  if (name.empty()) return -1;
  int count = SDL_GetNumAudioDevices(capture ? 1 : 0);
  for (int i = 0; i < count; ++i) {
    const char* listed = SDL_GetAudioDeviceName(i, capture ? 1 : 0);
    if (listed != nullptr && name == listed) return i;
  }
  return -1;
}

// Whether SDL reports the format the device works in (the system default when name is empty).
bool ReportsOwnFormat(const std::string& name, bool capture) {
  SDL_AudioSpec spec{};
  if (name.empty()) {
    char* defaultName = nullptr;
    bool reported = SDL_GetDefaultAudioInfo(&defaultName, &spec, capture ? 1 : 0) == 0;
    SDL_free(defaultName);
    return reported && spec.format != 0;
  }
  int index = DeviceIndex(name, capture);
  return index >= 0 && SDL_GetAudioDeviceSpec(index, capture ? 1 : 0, &spec) == 0 && spec.format != 0;
}

OpenedDevice TryOpen(const DeviceFormat& samples, bool capture, SDL_AudioCallback callback, void* user) {
  const std::string& chosen = capture ? gDevices.input : gDevices.output;
  std::string name = DeviceIndex(chosen, capture) >= 0 ? chosen : std::string();
  OpenedDevice opened;
  opened.format = samples;
  if (ReportsOwnFormat(name, capture)) opened.format.format = AUDIO_S16LSB;
  SDL_AudioSpec wanted{};
  wanted.freq = opened.format.rate;
  wanted.format = opened.format.format;
  wanted.channels = Uint8(opened.format.channels);
  wanted.samples = BufferFrames(opened.format.rate);
  wanted.callback = callback;
  wanted.userdata = user;
  SDL_AudioSpec obtained{};
  opened.id = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), capture ? 1 : 0, &wanted, &obtained, 0);
  opened.callbackBytes = opened.id != 0 ? int(obtained.size) : 0;
  return opened;
}

// Stops SDL audio and starts it again, so that its back end finds the sound server afresh.
// Only while no device is open: the driver has ended every transfer before it opens a device.
bool RestartSdlAudio() {
  if (!ClosedSoon()) return false;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  gRestartBeforeOpen = !started;
  return started;
}

}  // namespace

void WaitForClosedAudioDevices() {
  std::unique_lock lock(gCloser.mutex);
  gCloser.changed.wait(lock, NothingClosing);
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
  // The monitor of an output is an input too, so that what the computer plays can be recorded.
  SDL_SetHint(SDL_HINT_AUDIO_INCLUDE_MONITORS, "1");
  gRestartBeforeOpen = false;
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
  // A device that never closes keeps SDL audio: stopping it under the device would crash.
  if (StopCloser()) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gDevices = Devices{};
}

bool SdlAudioRunning() { return SDL_WasInit(SDL_INIT_AUDIO) != 0; }

std::vector<std::string> AudioDeviceNames(bool capture) {
  std::vector<std::string> names;
  if (!SdlAudioRunning()) return names;
  int count = SDL_GetNumAudioDevices(capture ? 1 : 0);
  for (int i = 0; i < count; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, capture ? 1 : 0);
    if (name != nullptr) names.emplace_back(name);
  }
  return names;
}

void ChooseAudioDevices(const std::string& output, const std::string& input) {
  gDevices.output = output;
  gDevices.input = input;
}

void NoteAudioDeviceLost() { gRestartBeforeOpen = true; }

OpenedDevice OpenAudioDevice(const DeviceFormat& samples, bool capture, SDL_AudioCallback callback, void* user) {
  bool restarted = false;
  if (gRestartBeforeOpen || !SdlAudioRunning()) {
    restarted = true;
    if (!RestartSdlAudio()) return OpenedDevice{};
  }
  OpenedDevice opened = TryOpen(samples, capture, callback, user);
  if (opened.id == 0 && !restarted && RestartSdlAudio()) opened = TryOpen(samples, capture, callback, user);
  return opened;
}

}  // namespace kpl
