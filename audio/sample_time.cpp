#include <cstdio>

#include "audio/transport.h"
#include "session/session_state.h"

// Rounded to the nearest hundredth, as the durations of the status panel are.
int FormatSampleTime(int32_t frames, std::string& text) {
  uint32_t rate = Session.CurrentFormat.sampleRate;
  if (rate == 0) rate = 11025;
  uint32_t total = uint32_t(frames) + rate / 200;
  uint32_t seconds = total / rate;
  uint32_t hundredths = (total % rate) * 100 / rate;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%u:%02u.%02u ", seconds / 60, seconds % 60, hundredths);
  text = buffer;
  return int(seconds);
}
