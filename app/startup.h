#pragma once
// The program from its command line to its exit code: the start-up sequence, the session's
// first working file, the splash box and the command-line file.
#include <string>

// Runs the whole program; the process exit code (0 after File > Exit, 255 when the display
// cannot be opened or the sound driver is not installed).
int RunProgram(int argc, char** argv);

// --help and --version: prints the answer on standard output and returns true (the program then
// ends with 0). Any other argument is a sound file name: false.
bool AnswerInformationOption(const std::string& argument);

// Opens the sound driver, reads and validates the configuration, makes the first empty working
// file and notes a clipboard file left by an earlier run. Stops after the configuration when a
// disk prompt was aborted while reading it.
void StartSession();
