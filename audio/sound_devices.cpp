/*
 * Carries the device names chosen in Session to the driver and decides when a missing one is worth
 * reporting. Each direction has its own told flag: the check sets it and a changed choice clears
 * it. Without a driver a new choice is still stored and saved.
 */
#include "audio/sound_devices.h"

#include <algorithm>

#include "audio/driver_calls.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/device_choice.h"

namespace {

bool Listed(const std::string& name, bool capture) {
  std::vector<std::string> names = Driver().deviceNames(capture);
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether the chosen device is missing and not yet told; marks it told.
bool NewlyMissing(const std::string& chosen, bool capture, uint8_t& told) {
  // The flag is tested before Listed, so a device already told costs no further driver query.
  if (chosen.empty() || told || Listed(chosen, capture)) return false;
  told = 1;
  return true;
}

}  // namespace

std::vector<std::string> SoundDeviceNames(bool capture) {
  if (!Session.DriverPresent) return {};
  return Driver().deviceNames(capture);
}

void UseChosenDevices() {
  if (Session.DriverPresent) Driver().chooseDevices(Session.OutputDevice, Session.InputDevice);
}

ErrorCode CheckChosenDevices() {
  SessionState& s = Session;
  if (!s.DriverPresent) return ErrorCode::None;
  // Both calls run before the test, so one DeviceMissing can cover both devices; joining them with
  // || could skip the input.
  bool output = NewlyMissing(s.OutputDevice, false, s.OutputMissingTold);
  bool input = NewlyMissing(s.InputDevice, true, s.InputMissingTold);
  if (!output && !input) return ErrorCode::None;
  s.MissingOutputDevice = output ? s.OutputDevice : std::string();
  s.MissingInputDevice = input ? s.InputDevice : std::string();
  return ErrorCode::DeviceMissing;
}

ErrorCode ChooseSoundDevices(const std::string& output, const std::string& input) {
  SessionState& s = Session;
  if (output == s.OutputDevice && input == s.InputDevice) return ErrorCode::None;
  // Compared before the names are overwritten below; an unchanged device keeps its flag.
  if (output != s.OutputDevice) s.OutputMissingTold = 0;
  if (input != s.InputDevice) s.InputMissingTold = 0;
  s.OutputDevice = output;
  s.InputDevice = input;
  UseChosenDevices();
  if (SaveDeviceChoice()) return ErrorCode::None;
  SetErrorWithPath(ErrorCode::DeviceChoiceNotKept, DeviceChoicePath());
  return ErrorCode::DeviceChoiceNotKept;
}
