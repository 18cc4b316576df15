#pragma once
#include <cstdint>

// Back to the start directory, the display and the driver closed, DefaultFormat put where the
// configuration keeps the format for new files. With flag 0 (a normal exit) it also writes the
// configuration file and deletes the temporary working, undo and clipboard files.
void Shutdown(int16_t flag);
// What FatalExitHook points at: Shutdown with the code, then the process ends with 255.
void FatalExit(int16_t code);
