#pragma once
// The program started in a pseudo-terminal, as a user starts it, for the benchmarks that time
// what the user waits for: what it draws is read as it comes, keys are typed into it, and it is
// ended through File > Exit (killed when it does not end).
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

struct PtyProgram {
  pid_t child = -1;
  int fd = -1;
  Clock::time_point started;
};

// Starts program in dir in a terminal of rows x columns, with the environment's TERM, LANG and
// a silent sound driver, plus the given variables and arguments. child is -1 on failure.
inline PtyProgram StartInPty(const std::string& program, const std::string& dir,
                             const std::vector<std::pair<std::string, std::string>>& environment,
                             const std::vector<std::string>& arguments, int rows = 25, int columns = 80) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  PtyProgram started;
  started.started = Clock::now();
  started.child = ::forkpty(&started.fd, nullptr, nullptr, &size);
  if (started.child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  return started;
}

inline void WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

// Reads what the program draws until the text appears or the time is up; true when it did.
inline bool ReadUntil(int fd, std::string& seen, const std::string& text, Clock::time_point deadline) {
  char buffer[65536];
  while (seen.find(text) == std::string::npos) {
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) continue;
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, size_t(n));
  }
  return true;
}

// File > Exit, reading what the program draws meanwhile so that it never blocks on the
// terminal; the program is killed when it has not ended within five seconds. Closes the
// terminal.
inline void EndProgram(PtyProgram& program) {
  std::string seen;
  WriteAll(program.fd, "\x1b" "f");
  ReadUntil(program.fd, seen, "Exit", Clock::now() + std::chrono::seconds(2));
  WriteAll(program.fd, "x");
  auto deadline = Clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (::waitpid(program.child, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(program.child, SIGKILL);
      ::waitpid(program.child, &status, 0);
      break;
    }
    ReadUntil(program.fd, seen, "\x01never", Clock::now() + std::chrono::milliseconds(20));
  }
  ::close(program.fd);
  program.fd = -1;
}

// Milliseconds from the start to the first drawn main screen (the menu bar is painted last),
// or a negative value when it was not drawn within the time given.
inline double MillisecondsToMainScreen(PtyProgram& program, std::chrono::seconds within) {
  std::string seen;
  bool drawn = ReadUntil(program.fd, seen, "Options", program.started + within);
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - program.started).count();
  return drawn ? ms : -1;
}

}  // namespace bench
