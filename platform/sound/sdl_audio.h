#pragma once
// SDL2 audio for the driver: starting and stopping the subsystem with its logging (and ALSA's)
// kept off the terminal, the devices the user chose, and opening a device for a transfer.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kpl {

struct DeviceFormat {
  int rate = 0;
  SDL_AudioFormat format = AUDIO_U8;  // AUDIO_U8 or AUDIO_S16LSB
  int channels = 1;
  int SampleBytes() const { return format == AUDIO_U8 ? 1 : 2; }
  int FrameBytes() const { return channels * SampleBytes(); }
  int64_t BytesPerSecond() const { return int64_t(rate) * FrameBytes(); }
  // The byte value of silence: 0x80 for 8-bit unsigned samples, 0 for 16-bit signed ones.
  uint8_t Silence() const { return format == AUDIO_U8 ? 0x80 : 0; }
};

// 8-bit unsigned or 16-bit signed little-endian samples.
inline DeviceFormat PcmDeviceFormat(uint32_t rate, int bits, int channels) {
  return DeviceFormat{int(rate), SDL_AudioFormat(bits == 8 ? AUDIO_U8 : AUDIO_S16LSB), channels};
}

// Starts SDL audio and opens and closes the default output device once to see that it is
// usable. False (and SDL audio stopped again) when there is none.
bool StartSdlAudio();
void StopSdlAudio();
// Whether SDL audio runs (it may have failed to start again after a lost device).
bool SdlAudioRunning();

// The devices SDL lists now by name: outputs, or inputs (capture). Monitors of outputs count as
// inputs unless SDL_AUDIO_INCLUDE_MONITORS says otherwise. Empty while SDL audio does not run.
std::vector<std::string> AudioDeviceNames(bool capture);
// The devices transfers open from now on, by name; "" is the system default.
void ChooseAudioDevices(const std::string& output, const std::string& input);

// A device opened for a transfer, paused; id 0 when none could be opened.
struct OpenedDevice {
  SDL_AudioDeviceID id = 0;
  DeviceFormat format;     // what its callback moves
  int callbackBytes = 0;   // how much it moves in one call
};

// Opens the chosen output (or input) device for samples of the given format. A chosen device
// that SDL does not list (any more) is replaced by the system default. Where SDL reports the
// device's own format (a sound server or a sound card), the device moves 16-bit signed samples
// at the samples' rate and channels, whatever the samples are: the transfer converts 8-bit
// samples itself, and whatever the server fills in (a gap, the end of a stream) is 16-bit
// silence, which a server never gets wrong. Where SDL reports none (its disk and dummy back
// ends) the device moves the samples' own format. SDL audio is started afresh before the open
// when a device was lost since the last one, or when the open fails (the sound server was
// restarted, or its loss took SDL's back end with it), and the open is then tried once more.
OpenedDevice OpenAudioDevice(const DeviceFormat& samples, bool capture, SDL_AudioCallback callback, void* user);

// A transfer's device was lost: SDL audio is started afresh before the next open.
void NoteAudioDeviceLost();

// Ends a device without waiting for its thread: it is paused at once, so its callback never
// runs again once this returns, and closed on the driver's closing thread. (Closing a device
// waits until its thread has handed over a whole buffer, and a device may be slow to do that.)
void CloseAudioDeviceSoon(SDL_AudioDeviceID device);
// Waits until every device handed to CloseAudioDeviceSoon is closed, its output written out.
void WaitForClosedAudioDevices();

}  // namespace kpl
