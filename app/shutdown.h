#pragma once
#include <cstdint>

// Back to the start directory, the display and the driver closed, DefaultFormat put where the
// configuration keeps the format for new files. With flag 0 (a normal exit) it also writes the
// configuration file and deletes the temporary working, undo and clipboard files, and every
// other file of this run (the clipboard stays while another run shares the temp directory).
void Shutdown(int16_t flag);
// The end when the user is gone (hang-up, termination, the terminal lost): no question is
// asked; a recording is finished, the configuration written, and a working file with unsaved
// changes kept for the next start to offer, while every other temporary file goes.
void ShutdownForGoneUser();
// What FatalExitHook points at: Shutdown with the code, then the process ends with 255.
void FatalExit(int16_t code);
