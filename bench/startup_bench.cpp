// Start-up time: the program started in a pseudo-terminal of 80 x 25 with a 10-minute WAV named
// on its command line, timed from the start of the process to the first drawn main screen (the
// menu bar is painted last). Each run gets a fresh directory with its own copy of the program
// and its own configuration and temp directories, so every start is the same first one.
//
//   startup_bench [path/to/sonitrek] [runs]     (default: the sonitrek beside this program, 10)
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

#include "bench/pty_program.h"

namespace fs = std::filesystem;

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

// One start: milliseconds to the first drawn main screen, or a negative value on failure.
double TimeOneStart(const fs::path& program, const fs::path& sound) {
  fs::path dir = fs::temp_directory_path() / ("sonitrek-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(program, dir / "sonitrek");
  bench::PtyProgram started = bench::StartInPty(
      (dir / "sonitrek").string(), dir.string(),
      {{"XDG_CONFIG_HOME", (dir / "config").string()}, {"XDG_CACHE_HOME", (dir / "cache").string()}},
      {sound.string()});
  if (started.child < 0) return -1;
  double ms = bench::MillisecondsToMainScreen(started, std::chrono::seconds(10));
  bench::EndProgram(started);
  fs::remove_all(dir);
  return ms;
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
