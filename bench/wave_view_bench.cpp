// The waveform view on a 60-minute 44.1 kHz 16-bit stereo WAV (about 635 MB) on a 200 x 60
// terminal (the kit's headless backend), run as the program runs it: the command, the keys and
// the program's key-wait hook. Once the peak index is built: opening the view, zooming in and
// out and scrolling by screens each draw the full screen within 50 ms (from the key to the
// moment every column is drawn and the kit waits for the next key). While the index builds
// (forgotten first, the file in the page cache): each key is answered, and the next one read,
// within 20 ms. Prints whether each target is met.
// Run: build/wave_view_bench [temp-dir]
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/sound_files.h"
#include "edit/overview.h"
#include "edit/peak_index.h"
#include "edit/wave_columns.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_headless.h"
#include "platform/layouts/sound_header.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/test_document.h"
#include "ui/commands.h"
#include "ui/main_screen.h"
#include "ui/transport_bar.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr int32_t kFrames = 3600 * int32_t(kRate);
constexpr double kMostDrawMs = 50;
constexpr double kMostKeyMs = 20;

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the view with keys from next(): each time the kit asks for a key, ready() says whether
// the last key's work is done (else the kit waits another round); the time from each key to
// that moment goes to times. Ends with Escape when next() gives 0.
void RunView(const std::function<int()>& next, const std::function<bool()>& ready, std::vector<double>& times) {
  double since = NowMs();
  bool waiting = true;  // the opening counts as the first key
  KitHeadlessSetOutOfKeys([&]() {
    if (waiting && !ready()) return kKeyNone;
    if (waiting) times.push_back(NowMs() - since);
    int key = next();
    if (key == 0) {
      waiting = false;
      return kKeyEscape;
    }
    since = NowMs();
    waiting = true;
    return key;
  });
  RunCommand(CmdWaveView);
  KitHeadlessSetOutOfKeys({});
}

double Largest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
const char* Verdict(bool met) { return met ? "target met" : "target NOT met"; }

}  // namespace

int main(int argc, char** argv) {
  std::string dir = MakeBenchDirectory(argc > 1 ? argv[1] : nullptr);
  if (dir.empty()) return 1;
  std::string path = dir + "sixty-minutes.wav";
  if (!bench::WriteRisingTone(path, kRate, kFrames)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    FileDelete(path);
    rmdir(dir.c_str());
    return 1;
  }
  ResetSessionState();
  bench::UseStereoWavAsWorkingFile(path, kRate);
  KitOpenHeadless();
  KitHeadlessResize(60, 200);
  KitSetWaitHook(TransportWaitHook);
  BuildMainScreen();

  // The index built beforehand, as after the recording or edit that made the file.
  FollowWorkingFileIndex();
  while (MeasureIndexStep(1000)) {
  }
  auto complete = [] { return CurrentWaveColumns().Complete(); };
  std::vector<int> keys;
  for (int i = 0; i < 8; ++i) keys.push_back(KitCharKey(U'+'));
  for (int i = 0; i < 10; ++i) keys.push_back(kKeyCtrlRight);
  for (int i = 0; i < 10; ++i) keys.push_back(kKeyPageDown);
  for (int i = 0; i < 8; ++i) keys.push_back(KitCharKey(U'-'));
  size_t at = 0;
  std::vector<double> draws;
  RunView([&] { return at < keys.size() ? keys[at++] : 0; }, complete, draws);
  double open = draws.empty() ? 0 : draws.front();

  // The index forgotten: keys while it is measured again.
  ForgetOverview();
  std::vector<double> answers;
  int rounds = 0;
  RunView([&] { return MeasuredFrames() < IndexedFrames() && ++rounds < 5000 ? kKeyRight : 0; },
          [] { return true; }, answers);
  bool built = MeasuredFrames() == IndexedFrames();
  if (!answers.empty()) answers.erase(answers.begin());  // the opening

  std::printf("waveform view of %d frames (%.0f MB), 44.1 kHz 16-bit stereo, 200 x 60 terminal\n", kFrames,
              double(FindFileSize(path)) / 1e6);
  std::printf("  open, index built               %7.1f ms (target <= %.0f ms): %s\n", open, kMostDrawMs,
              Verdict(open <= kMostDrawMs));
  std::printf("  zoom / scroll, slowest of %zu    %7.1f ms, median %.1f ms (target <= %.0f ms): %s\n", draws.size() - 1,
              Largest(draws), Median(draws), kMostDrawMs, Verdict(Largest(draws) <= kMostDrawMs));
  std::printf("  keys while the index builds     %7.1f ms slowest of %zu, median %.1f ms (target <= %.0f ms): %s\n",
              Largest(answers), answers.size(), answers.empty() ? 0.0 : Median(answers), kMostKeyMs,
              Verdict(Largest(answers) <= kMostKeyMs));
  std::printf("  index %s\n", built ? "built again" : "NOT built");
  KitSetWaitHook({});
  CloseMainScreen();
  KitCloseDisplay();
  FileDelete(path);
  rmdir(dir.c_str());
  return built ? 0 : 1;
}
