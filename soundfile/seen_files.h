#pragma once
// What the program saw of the user's files when it opened or saved them, so that a save can
// tell when another program (another run of this one included) changed a file meanwhile.
#include <string>

// Remembers the file at path as it is now (which file it is, its size and modification time).
void NoteFileSeen(const std::string& path);
// True when the file at path was seen and is now another file, or has been written since;
// false when it was never seen or is gone (a save then takes nothing from anybody).
bool ChangedSinceSeen(const std::string& path);
