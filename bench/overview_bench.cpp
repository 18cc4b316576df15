// The overview strip of a 10-minute 44.1 kHz 16-bit stereo WAV (about 106 MB), against
// `cat FILE > /dev/null` of the same file in the same run (target: at most 2 x), and the time
// until the strip is complete when its steps run as the program runs them: the main screen's
// input loop on the kit's headless backend with the program's key-wait hook, each round of the
// key wait lasting as long as the kit waits for a key that does not come (target: 0.3 s). The
// file is read once beforehand so that every run finds it in the page cache, as the program
// does after the recording or edit that made it. Prints whether each target is met.
// Run: build/overview_bench [temp-dir]
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/sound_files.h"
#include "edit/overview.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_headless.h"
#include "platform/layouts/sound_header.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/test_document.h"
#include "ui/main_screen.h"
#include "ui/sound_view.h"
#include "ui/transport_bar.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr int32_t kFrames = 600 * kRate;
constexpr int kRepeats = 5;
constexpr double kMostTimesCat = 2.0;
constexpr double kMostSecondsInKeyWaits = 0.3;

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

// Steps as the program's key wait runs them: the main screen is built (which starts the
// overview of the working file) and its input loop waits for a key until the strip is
// complete, each round sleeping the kit's own wait. Returns the rounds taken.
int BuildInKeyWaits() {
  ForgetOverview();
  int rounds = 0;
  KitHeadlessSetIdleWaitListener([&](int ms) {
    ++rounds;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  });
  KitHeadlessSetOutOfKeys([] { return CurrentOverview().Complete() ? kKeyEscape : kKeyNone; });
  BuildMainScreen();
  RunMainScreen();
  CloseMainScreen();
  return rounds;
}

const char* Verdict(bool met) { return met ? "target met" : "target NOT met"; }

}  // namespace

int main(int argc, char** argv) {
  std::string dir = MakeBenchDirectory(argc > 1 ? argv[1] : nullptr);
  if (dir.empty()) return 1;
  std::string path = dir + "ten-minutes.wav";
  if (!bench::WriteRisingTone(path, kRate, kFrames)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  ResetSessionState();
  bench::UseStereoWavAsWorkingFile(path, kRate);
  KitOpenHeadless();
  KitSetWaitHook(TransportWaitHook);
  RunCat(path);  // into the page cache

  std::vector<double> cat, atOnce, inWaits;
  int rounds = 0;
  bool complete = true;  // every overview built back to back, checked before the next starts
  for (int i = 0; i < kRepeats; ++i) {
    cat.push_back(Seconds([&] { RunCat(path); }));
    atOnce.push_back(Seconds(BuildAtOnce));
    // The tone rises to full scale: the last column holds the loudest samples.
    const Overview& o = CurrentOverview();
    complete = complete && o.Complete() && o.frames == kFrames && o.peaks.size() == size_t(kSoundViewCells) &&
               o.peaks.back() > 32000;
    inWaits.push_back(Seconds([&] { rounds = BuildInKeyWaits(); }));
  }
  double timesCat = Median(atOnce) / Median(cat);
  double inKeyWaits = Median(inWaits);
  std::printf("overview of %d frames (%.1f MB), 44.1 kHz 16-bit stereo, medians of %d interleaved runs\n", kFrames,
              double(FindFileSize(path)) / 1e6, kRepeats);
  std::printf("  cat FILE > /dev/null          %7.3f s\n", Median(cat));
  std::printf("  overview, steps back to back  %7.3f s  %.2f x cat (target <= %.0f x): %s\n", Median(atOnce), timesCat,
              kMostTimesCat, Verdict(timesCat <= kMostTimesCat));
  std::printf("  overview in the key wait      %7.3f s  in %d rounds (target <= %.1f s): %s\n", inKeyWaits, rounds,
              kMostSecondsInKeyWaits, Verdict(inKeyWaits <= kMostSecondsInKeyWaits));
  std::printf("  result %s\n", complete ? "complete" : "INCOMPLETE");
  KitSetWaitHook({});
  KitCloseDisplay();
  FileDelete(path);
  rmdir(dir.c_str());
  return complete ? 0 : 1;
}
