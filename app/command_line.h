#pragma once
// The command line: a sound file to open, -h/--help, -V/--version and "--" (the end of the
// options), read the way other command-line programs read theirs (getopt_long).
#include <cstdio>
#include <string>

// The process's exit statuses. A run that a signal ends (a hang-up, an interrupt or a
// termination sent by another process) ends by that signal, which the shell shows as 128 plus
// the signal's number: 129, 130, 143.
constexpr int kExitDone = 0;          // File > Exit; --help and --version answered
constexpr int kExitNotWritten = 1;    // --help or --version could not write its answer
constexpr int kExitUsage = 2;         // an unknown option, or more than one sound file
constexpr int kExitCannotRun = 255;   // no display, no sound driver, or no memory

struct CommandLine {
  enum class Action { Run, Help, Version, UsageError };
  Action action = Action::Run;
  std::string soundFile;  // Run: the file to open, empty for none
  std::string error;      // UsageError: what is wrong, in one line
};

CommandLine ReadCommandLine(int argc, char** argv);

// The usage text (--help) and the version line (--version).
std::string HelpText();
std::string VersionText();

// Writes text to out and flushes it; false (errno set) when it did not all get there, as when
// standard output is a full disk or closed.
bool WriteAll(std::FILE* out, const std::string& text);
