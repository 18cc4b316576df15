// Start-up time: the program started in a pseudo-terminal of 80 x 25 with a 10-minute WAV named
// on its command line, timed from the start of the process to the first drawn main screen (the
// menu bar is painted last). Each run gets a fresh directory with its own copy of the program
// and its own configuration and temp directories, so every start is the same first one.
//
//   startup_bench [path/to/sonitrek] [runs]     (default: the sonitrek beside this program, 10)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBits = 16;
constexpr uint32_t kSeconds = 600;
constexpr double kTargetMs = 100;

void PutLE(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

// A PCM WAV of kSeconds of a slow ramp, written in blocks.
void WriteLongWav(const fs::path& path) {
  uint32_t frameBytes = kChannels * kBits / 8;
  uint32_t dataBytes = kRate * kSeconds * frameBytes;
  std::string header = "RIFF";
  PutLE(header, 36 + dataBytes, 4);
  header += "WAVEfmt ";
  PutLE(header, 16, 4);
  PutLE(header, 1, 2);
  PutLE(header, kChannels, 2);
  PutLE(header, kRate, 4);
  PutLE(header, kRate * frameBytes, 4);
  PutLE(header, frameBytes, 2);
  PutLE(header, kBits, 2);
  header += "data";
  PutLE(header, dataBytes, 4);
  std::ofstream out(path, std::ios::binary);
  out.write(header.data(), std::streamsize(header.size()));
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 7);
  for (uint64_t left = dataBytes; left > 0;) {
    size_t n = size_t(std::min<uint64_t>(left, block.size()));
    out.write(block.data(), std::streamsize(n));
    left -= n;
  }
}

void WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

// Reads what the program draws until the text appears or the time is up; true when it did.
bool ReadUntil(int fd, std::string& seen, const std::string& text, Clock::time_point deadline) {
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

// Lets the program end through File > Exit (killing it if it does not), reading what it draws
// meanwhile so that it never blocks on the terminal.
void EndProgram(pid_t child, int fd) {
  std::string seen;
  WriteAll(fd, "\x1b" "f");
  ReadUntil(fd, seen, "Exit", Clock::now() + std::chrono::seconds(2));
  WriteAll(fd, "x");
  auto deadline = Clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    ReadUntil(fd, seen, "\x01never", Clock::now() + std::chrono::milliseconds(20));
  }
}

// One start: milliseconds to the first drawn main screen, or a negative value on failure.
double TimeOneStart(const fs::path& program, const fs::path& sound) {
  fs::path dir = fs::temp_directory_path() / ("sonitrek-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(program, dir / "sonitrek");
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int fd = -1;
  Clock::time_point start = Clock::now();
  pid_t child = ::forkpty(&fd, nullptr, nullptr, &size);
  if (child < 0) return -1;
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    std::string self = (dir / "sonitrek").string();
    std::string name = sound.string();
    ::execl(self.c_str(), self.c_str(), name.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string seen;
  bool drawn = ReadUntil(fd, seen, "Options", start + std::chrono::seconds(10));
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  EndProgram(child, fd);
  ::close(fd);
  fs::remove_all(dir);
  return drawn ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path program = argc > 1 ? fs::path(argv[1]) : fs::read_symlink("/proc/self/exe").parent_path() / "sonitrek";
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  if (!fs::exists(program)) {
    std::fprintf(stderr, "no program at %s\n", program.c_str());
    return 2;
  }
  fs::path soundDir = fs::temp_directory_path() / ("sonitrek-bench-sound-" + std::to_string(::getpid()));
  fs::create_directories(soundDir);
  fs::path sound = soundDir / "ten-minutes.wav";
  WriteLongWav(sound);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    double ms = TimeOneStart(program, sound);
    if (ms < 0) {
      std::fprintf(stderr, "run %d: the main screen was not drawn\n", i + 1);
      fs::remove_all(soundDir);
      return 1;
    }
    times.push_back(ms);
  }
  uintmax_t bytes = fs::file_size(sound);
  fs::remove_all(soundDir);
  std::sort(times.begin(), times.end());
  double median = times[times.size() / 2];
  std::printf("start-up to the first drawn main screen, %u-minute WAV of %ju bytes, %d runs:\n", kSeconds / 60, bytes,
              runs);
  std::printf("  min %.1f ms, median %.1f ms, max %.1f ms (target below %.0f ms): %s\n", times.front(), median,
              times.back(), kTargetMs, median < kTargetMs ? "met" : "NOT met");
  return 0;
}
