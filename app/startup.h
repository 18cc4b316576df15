#pragma once
// The program from its command line to its exit code: the start-up sequence, the session's
// first working file, the splash box and the command-line file.

// Runs the whole program from its command line (app/command_line.h); returns the process's
// exit status.
int RunProgram(int argc, char** argv);

// Opens the sound driver, reads and validates the configuration, makes the first empty working
// file and notes a clipboard file left by an earlier run. A configured temp directory that
// cannot be used is named once, with the default one used instead. Stops after the
// configuration when a disk prompt was aborted while reading it.
void StartSession();
