#pragma once
#include <cstdint>

// Back to the start directory, DefaultFormat put where the configuration keeps the format for
// new files, the display and the driver closed. With flag 0 (a normal exit) it also writes the
// configuration file and deletes the temporary working, undo and clipboard files, and every
// other file of this run (the clipboard stays while another run shares the temp directory),
// before the display closes. Signals that would end the process wait until it is done.
void Shutdown(int16_t flag);
// The end when the user is gone (hang-up, termination, the terminal lost): no question is
// asked; a recording is finished, the configuration written, and a working file with unsaved
// changes kept for the next start to offer, while every other temporary file goes: the same
// clean-up as a normal exit otherwise, with the same hold on signals.
void ShutdownForGoneUser();
// What FatalExitHook points at: Shutdown with the code, then the process ends with 255.
void FatalExit(int16_t code);
