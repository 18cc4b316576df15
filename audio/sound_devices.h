#pragma once
// The sound devices chosen in Setup (Session.OutputDevice, InputDevice): which ones the driver
// opens, and what the user is told when one is not there.
#include <cstdint>
#include <string>
#include <vector>

// The names of the output devices (or, capture, the input devices) the driver lists now.
std::vector<std::string> SoundDeviceNames(bool capture);
// Hands the session's choice to the driver, which opens the chosen devices from the next
// transfer on (a chosen device it does not list is replaced by the system default).
void UseChosenDevices();
// Whether a chosen device is missing from what the driver lists and the user has not been told
// of it yet: then ErrDeviceMissing (the devices named in Session.MissingOutputDevice and
// MissingInputDevice), and the user is not told of the same choice again; ErrNone otherwise.
// Nothing without a driver.
int16_t CheckChosenDevices();
// A new choice from Setup: the driver uses it, it is written to the device file (ErrNone, or
// ErrDeviceChoiceNotKept naming the file), and a missing device would be told again.
int16_t ChooseSoundDevices(const std::string& output, const std::string& input);
