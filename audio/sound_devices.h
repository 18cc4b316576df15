#pragma once
// The sound devices chosen in Setup (Session.OutputDevice, InputDevice): which ones the driver
// opens, and what the user is told when one is not there.
#include <cstdint>
#include <string>
#include <vector>

#include "session/error_codes.h"

// The names of the output devices (or, capture, the input devices) the driver lists now.
std::vector<std::string> SoundDeviceNames(bool capture);
// Hands the session's choice to the driver, which opens the chosen devices from the next
// transfer on (a chosen device it does not list is replaced by the system default).
void UseChosenDevices();
// Whether a chosen device is missing from what the driver lists and the user has not been told
// of it yet: then ErrorCode::DeviceMissing (the devices named in Session.MissingOutputDevice
// and MissingInputDevice), and the user is not told of the same choice again; ErrorCode::None
// otherwise. Nothing without a driver.
ErrorCode CheckChosenDevices();
// A new choice from Setup: the driver uses it, it is written to the device file
// (ErrorCode::None, or ErrorCode::DeviceChoiceNotKept naming the file), and a missing device
// would be told again.
ErrorCode ChooseSoundDevices(const std::string& output, const std::string& input);
