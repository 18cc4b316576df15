// The overview strip of a 10-minute 44.1 kHz 16-bit stereo WAV (about 106 MB), against
// `cat FILE > /dev/null` of the same file in the same run (target: at most 2 x), and the time
// until the strip is complete when its steps run as the program runs them, one step of at most
// 15 ms in each round of the key wait, a round taking 10 ms more while no key comes (target:
// 0.3 s). The file is read once beforehand so that every run finds it in the page cache, as
// the program does after the recording or edit that made it.
// Run: build/overview_bench [temp-dir]
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "edit/overview.h"
#include "platform/files.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "soundfile/sound_header.h"
#include "ui/sound_view.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr int32_t kFrames = 600 * kRate;
constexpr int kRepeats = 5;

// A tone whose level rises over the file, written a block at a time.
bool WriteSourceFile(const std::string& path) {
  FileHandle file = FileCreate(path);
  if (file == kNoFile) return false;
  SoundHeader* header = CreateSoundHeader(FileKindWav, 0, false, kRate, 16, 1);
  bool ok = header->WriteHeader(file);
  DestroySoundHeader(header);
  std::vector<uint8_t> block;
  for (int32_t frame = 0; ok && frame < kFrames;) {
    block.clear();
    for (int32_t i = 0; i < 8192 && frame < kFrames; ++i, ++frame) {
      double v = double(frame) / kFrames * std::sin(2 * M_PI * 440 * frame / kRate);
      auto s = uint16_t(int16_t(32767 * v));
      for (int c = 0; c < 2; ++c) {
        block.push_back(uint8_t(s));
        block.push_back(uint8_t(s >> 8));
      }
    }
    ok = FileWrite(file, block.data(), int64_t(block.size())) == int64_t(block.size());
  }
  ok = ok && FinishWavPcmHeader(file);
  return FileClose(file) && ok;
}

bool RunCat(const std::string& path) {
  std::string command = "cat '" + path + "' > /dev/null";
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Steps back to back: the reading and scanning alone.
void BuildAtOnce() {
  ForgetOverview();
  FollowWorkingFile(kSoundViewCells);
  while (OverviewStep(1000)) {
  }
}

// Steps as the key wait runs them; returns the rounds taken.
int BuildInKeyWaits() {
  ForgetOverview();
  FollowWorkingFile(kSoundViewCells);
  int rounds = 0;
  while (OverviewStep(kOverviewStepMs)) {
    ++rounds;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return rounds;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = MakeBenchDirectory(argc > 1 ? argv[1] : nullptr);
  if (dir.empty()) return 1;
  std::string path = dir + "ten-minutes.wav";
  if (!WriteSourceFile(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  ResetSessionState();
  Session.WorkingFilePath = path;
  Session.CurrentFormat.fileKind = FileKindWav;
  Session.CurrentFormat.sampleRate = kRate;
  Session.CurrentFormat.bitsPerSample = 16;
  Session.CurrentFormat.stereo = 1;
  ComputeFileInfo(path, Session.FileInfo);
  RunCat(path);  // into the page cache

  std::vector<double> cat, atOnce, inWaits;
  int rounds = 0;
  for (int i = 0; i < kRepeats; ++i) {
    cat.push_back(Seconds([&] { RunCat(path); }));
    atOnce.push_back(Seconds(BuildAtOnce));
    inWaits.push_back(Seconds([&] { rounds = BuildInKeyWaits(); }));
  }
  const Overview& o = CurrentOverview();
  bool complete = o.Complete() && o.frames == kFrames && o.peaks[71] > 32000;
  std::printf("overview of %d frames (%.1f MB), 44.1 kHz 16-bit stereo, medians of %d interleaved runs\n", kFrames,
              double(FindFileSize(path)) / 1e6, kRepeats);
  std::printf("  cat FILE > /dev/null          %7.3f s\n", Median(cat));
  std::printf("  overview, steps back to back  %7.3f s  %.2f x cat (target <= 2)\n", Median(atOnce),
              Median(atOnce) / Median(cat));
  std::printf("  overview in the key wait      %7.3f s  in %d rounds (target <= 0.3 s)\n", Median(inWaits), rounds);
  std::printf("  result %s\n", complete ? "complete" : "INCOMPLETE");
  FileDelete(path);
  rmdir(dir.c_str());
  return complete ? 0 : 1;
}
