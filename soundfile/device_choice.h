#pragma once
// The sound devices chosen in Setup, kept per user in a small text file beside dstk.cfg (whose
// fixed layout has no room for names): a line "output=NAME" and a line "input=NAME", an empty
// name or no line meaning the system default.
#include <string>

// Where the file lives: dstk.cfg's directory, as ConfigPath names it.
std::string DeviceChoicePath();
// Sets Session.OutputDevice and InputDevice from the file. What the file holds is taken only
// as far as it is a name the driver could list: a missing, unreadable or oversized file, a
// line that is not one of the two, a name with control characters or longer than 255 bytes
// leaves the system default in its place.
void LoadDeviceChoice();
// Writes Session.OutputDevice and InputDevice to a new file beside the old one and renames it
// over the old one, so that the file is always the old one or the new one. False (errno set,
// nothing left behind) when it cannot.
bool SaveDeviceChoice();
