// Start-up with many dead runs in the temp directory (each a run file and an empty working
// file, as an idle run that was hung up or killed leaves them): the program is started in a
// pseudo-terminal of 80 x 25 and timed to its first drawn main screen. Cleaning them up must
// cost in proportion to what is found. Two measures:
//   - started without a file, as a user starts it (the splash box then waits a second): the
//     start with 3,000 dead runs takes less than 3 times the start with 300;
//   - started with a short WAV named, so that no pause hides the cost: what each dead run adds
//     between 300 and 3,000 is no more than 1.5 times what each adds between 0 and 300.
// Each start gets a fresh directory, which is both the start directory and the temp directory,
// with its own copy of the program.
//
//   dead_runs_bench [path/to/sonitrek] [runs]     (default: the sonitrek beside this program, 5)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/pty_program.h"

namespace fs = std::filesystem;

namespace {

constexpr int kUserFiles = 100;
constexpr double kBound = 3;
constexpr double kSlopeBound = 1.5;

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The runs' files in dir, among the user's own.
void PlantDeadRuns(const fs::path& dir, int count) {
  for (int i = 0; i < kUserFiles; ++i) Put(dir / ("take" + std::to_string(i) + ".txt"), "the user's");
  char id[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(id, sizeof id, "%06d", i);
    Put(dir / (std::string(".stk") + id + ".run"),
        std::string("sonitrek run 1\nworking stk") + id + "-work01\nmodified 1\nend\n");
    Put(dir / (std::string("stk") + id + "-work01"), "");
  }
}

// A WAV of 100 frames of 8-bit mono at 11025 Hz.
std::string ShortWav() {
  auto le = [](std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
  };
  std::string wav = "RIFF";
  le(wav, 36 + 100, 4);
  wav += "WAVEfmt ";
  for (uint32_t v : {16u, 1u, 1u, 11025u, 11025u, 1u, 8u}) le(wav, v, v == 16 || v >= 11025 ? 4 : 2);
  wav += "data";
  le(wav, 100, 4);
  return wav + std::string(100, char(0x90));
}

// One start with count dead runs: milliseconds to the first drawn main screen, or a negative
// value when it was not drawn or the dead runs were not all removed.
double TimeOneStart(const fs::path& program, int count, bool named) {
  std::string base = MakeBenchDirectory(nullptr);
  if (base.empty()) return -1;
  // "sonitrek" below the cache directory it is given: the temp directory whether the default
  // is the start directory or the user's cache directory.
  fs::path dir = fs::path(base) / "sonitrek";
  fs::create_directories(dir);
  fs::copy_file(program, dir / "sonitrek");
  PlantDeadRuns(dir, count);
  Put(dir / "short.wav", ShortWav());
  std::vector<std::string> arguments;
  if (named) arguments.push_back("short.wav");
  bench::PtyProgram started = bench::StartInPty((dir / "sonitrek").string(), dir.string(),
                                                {{"XDG_CACHE_HOME", base}, {"XDG_CONFIG_HOME", base + "config"}},
                                                arguments);
  if (started.child < 0) return -1;
  double ms = bench::MillisecondsToMainScreen(started, std::chrono::seconds(60));
  bench::EndProgram(started);
  int left = 0;
  for (const auto& entry : fs::directory_iterator(dir)) left += entry.path().filename().string().rfind("stk", 0) == 0 ||
                                                                 entry.path().filename().string().rfind(".stk", 0) == 0;
  fs::remove_all(base);
  if (left != 0) std::fprintf(stderr, "%d dead runs: %d of their files were left\n", count, left);
  return left == 0 ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path program = argc > 1 ? fs::path(argv[1]) : fs::read_symlink("/proc/self/exe").parent_path() / "sonitrek";
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (!fs::exists(program)) {
    std::fprintf(stderr, "no program at %s\n", program.c_str());
    return 2;
  }
  // Medians of the starts of each kind.
  struct Kind {
    int count;
    bool named;
    std::vector<double> times;
  } kinds[] = {{300, false, {}}, {3000, false, {}}, {0, true, {}}, {300, true, {}}, {3000, true, {}}};
  for (int i = 0; i < runs; ++i) {
    for (Kind& kind : kinds) {
      double ms = TimeOneStart(program, kind.count, kind.named);
      if (ms < 0) {
        std::fprintf(stderr, "run %d: the main screen was not drawn, or dead runs were left\n", i + 1);
        return 1;
      }
      kind.times.push_back(ms);
    }
  }
  double plain300 = Median(kinds[0].times), plain3000 = Median(kinds[1].times);
  double none = Median(kinds[2].times), few = Median(kinds[3].times), many = Median(kinds[4].times);
  double ratio = plain3000 / plain300;
  double slopeFew = (few - none) / 300, slopeMany = (many - few) / 2700;
  double slopes = slopeMany / std::max(slopeFew, 1e-6);
  std::printf("start-up to the first drawn main screen with dead runs in the temp directory, median of %d:\n", runs);
  std::printf("  no file named:    300 dead runs %.1f ms, 3000 dead runs %.1f ms, ratio %.2f (bound below %.0f): %s\n",
              plain300, plain3000, ratio, kBound, ratio < kBound ? "met" : "NOT met");
  std::printf("  short WAV named:  0 / 300 / 3000 dead runs %.1f / %.1f / %.1f ms; each dead run adds %.1f us up to\n"
              "                    300 and %.1f us from 300 to 3000, %.2f times as much (bound %.1f): %s\n",
              none, few, many, slopeFew * 1000, slopeMany * 1000, slopes, kSlopeBound,
              slopes <= kSlopeBound ? "met" : "NOT met");
  return ratio < kBound && slopes <= kSlopeBound ? 0 : 1;
}
