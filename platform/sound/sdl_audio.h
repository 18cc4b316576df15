#pragma once
// SDL2 audio for the driver: starting and stopping the subsystem with its logging (and ALSA's)
// kept off the terminal, and opening devices in a transfer's own format.
#include <SDL.h>

#include <cstdint>

namespace kpl {

struct DeviceFormat {
  int rate = 0;
  SDL_AudioFormat format = AUDIO_U8;  // AUDIO_U8 or AUDIO_S16LSB
  int channels = 1;
  int FrameBytes() const { return channels * (format == AUDIO_U8 ? 1 : 2); }
  int64_t BytesPerSecond() const { return int64_t(rate) * FrameBytes(); }
};

// 8-bit unsigned or 16-bit signed little-endian samples.
inline DeviceFormat PcmDeviceFormat(uint32_t rate, int bits, int channels) {
  return DeviceFormat{int(rate), SDL_AudioFormat(bits == 8 ? AUDIO_U8 : AUDIO_S16LSB), channels};
}

// Starts SDL audio and opens and closes the default output device once to see that it is
// usable. False (and SDL audio stopped again) when there is none.
bool StartSdlAudio();
void StopSdlAudio();

// Opens the default output (or input) device in exactly the given format; SDL converts when
// the device itself works in another one. The device starts paused. 0 on failure.
SDL_AudioDeviceID OpenAudioDevice(const DeviceFormat& format, bool capture,
                                  SDL_AudioCallback callback, void* user);

// Ends a device without waiting for its thread: it is paused at once, so its callback never
// runs again once this returns, and closed on the driver's closing thread. (Closing a device
// waits until its thread has handed over a whole buffer, and a device may be slow to do that.)
void CloseAudioDeviceSoon(SDL_AudioDeviceID device);
// Waits until every device handed to CloseAudioDeviceSoon is closed, its output written out.
void WaitForClosedAudioDevices();

}  // namespace kpl
