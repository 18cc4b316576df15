// The status panel (title, duration, size and format of the working file) and the position
// counter beside its " Position: " label.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "soundfile/paths.h"
#include "ui/copy_words.h"
#include "ui/main_screen_windows.h"
#include "ui/screen_refresh.h"
#include "ui/status_panel.h"
#include "ui/unsaved_work.h"

namespace {

constexpr uint8_t kSelectedAttr = 0x70;

// The counter's markup: the current position as seconds and hundredths, rounded to the nearest
// hundredth, and blanks after it. Made by hand into one string that is kept, for it is made on
// every tick of the clock while sound moves.
const std::string& CounterMarkup() {
  static std::string markup;
  uint32_t rate = Session.CurrentFormat.sampleRate;
  if (rate == 0) rate = 11025;
  uint32_t q = uint32_t(GetPlayPosition()) + rate / 200;
  uint16_t seconds = uint16_t(q / rate);
  uint32_t hundredths = uint32_t(uint64_t(q % rate) * 100 / rate);
  char digits[8];
  int n = 0;
  do {
    digits[n++] = char('0' + seconds % 10);
    seconds = uint16_t(seconds / 10);
  } while (seconds > 0);
  markup = "@p[0,0]";
  while (n > 0) markup += digits[--n];
  markup += '.';
  markup += char('0' + hundredths / 10);
  markup += char('0' + hundredths % 10);
  markup += "    ";
  return markup;
}

constexpr int kDurationLineCol = 4;

// The duration line of the panel. Its gaps narrow where the figures of a very long file would
// not fit between the panel's edges with them (every frame is counted, not only those a 32-bit
// count describes).
std::string DurationLine(const FileInfoRecord& info) {
  const long seconds = long(info.seconds), hundredths = long(info.hundredths);
  const long frames = long(info.allFrames), size = long(info.fileSize);
  char text[160];
  std::snprintf(text, sizeof text, " Duration: %ld.%02ld  sec    # Samples: %ld    File Size: %ld ", seconds,
                hundredths, frames, size);
  if (std::strlen(text) > size_t(kPanelCols - kDurationLineCol)) {
    std::snprintf(text, sizeof text, " Duration: %ld.%02ld sec  # Samples: %ld  File Size: %ld ", seconds,
                  hundredths, frames, size);
  }
  return text;
}

void PrintDurationLine(KitWindow* panel, const FileInfoRecord& info) {
  KitPrint(panel, "@p[4,%d]%s░░░░░░░░░░░░░░░░░░░", {kDurationLineCol, DurationLine(info)});
}

// While recording, the Duration line shows the take as it grows on disk, brought up to date
// this often (the recording's header is patched every second; its size grows with every block).
constexpr int64_t kTakeLineMs = 200;

struct TakeLine {
  int64_t shownAtMs = INT64_MIN / 2;
  std::string shown;  // the line as last printed
} gTakeLine;

void ShowTakeSoFar() {
  int64_t now = TickMilliseconds();
  if (now - gTakeLine.shownAtMs < kTakeLineMs) return;
  gTakeLine.shownAtMs = now;
  FileInfoRecord take;
  if (!ComputeFileInfo(WorkingDocument().WorkingFilePath, take)) return;
  std::string line = DurationLine(take);
  if (line == gTakeLine.shown) return;
  gTakeLine.shown = line;
  PrintDurationLine(MainWindows.panel, take);  // the print marks its cells for the next redraw
}

}  // namespace

bool NameShowsInTitle(const std::string& name) {
  return !name.empty() && name.find_first_of("*?") == std::string::npos;
}

void CreateStatusPanel() {
  KitWindow* panel = KitCreateWindow(kPanelRow, kPanelCol, kPanelRows, kPanelCols, Session.PanelAttr,
                                     kSelectedAttr, KitBorder::SingleDouble);
  MainWindows.panel = panel;
  for (int row = 0; row < kPanelRows; ++row) KitPrint(panel, "@[%d,░]\n", {kPanelCols});
  KitPrint(panel, "@p[%d,%d] Position: ", {kPositionLabelRow, kPositionLabelCol});
  UpdateStatusPanel();
}

void CreateCounter() {
  MainWindows.counter = KitCreateWindow(kCounterRow, kCounterCol, 1, kCounterCols, Session.PanelAttr,
                                        kSelectedAttr, KitBorder::Prompt);
  KitPrint(MainWindows.counter, CounterMarkup());
}

void UpdateStatusPanel() {
  SessionState& s = Session;
  const Document& doc = WorkingDocument();
  MeasureWorkingFileForPanel();
  KitWindow* panel = MainWindows.panel;
  if (panel == nullptr) return;
  std::string title = " Korvane Sonitrek";
  if (NameShowsInTitle(doc.DisplayName)) {
    title += " - " + NamePart(doc.DisplayName);
    // A converted copy not yet saved under a name of its own says what it is of its original.
    std::string note = doc.SaveAsFirst != 0 ? CopyNoteWords(doc.ConvertedFrom) : "";
    if (!note.empty()) title += " (" + note + ")";
  } else if (!RecoveredWorkName().empty()) {
    title += " - " + RecoveredWorkName();
  }
  KitSetTitle(panel, title);
  // While recording: the take as far as it has reached the disk.
  PrintDurationLine(panel, doc.FileInfo);
  gTakeLine = TakeLine{};
  const SoundFormat& f = s.CurrentFormat;
  KitPrint(panel, "@p[6,30] Sample Rate: %ld Hz %s  %d bit░░░░░░░░░",
           {long(f.sampleRate), f.stereo == 1 ? "Stereo" : "Mono", int(f.bitsPerSample)});
  RefreshFileShown();
}

void UpdateCounter() {
  if (!Session.MainScreenUp || MainWindows.counter == nullptr) return;
  if (Session.TransportState == TransportRecording && MainWindows.panel != nullptr) ShowTakeSoFar();
  KitPrint(MainWindows.counter, CounterMarkup());
  RefreshPositionShown();  // the strip's position marker, and the meter when it is due
  KitPaint(MainWindows.counter);
}

void RetitleStatusPanel(const std::string& title) {
  if (MainWindows.panel == nullptr) return;
  KitSetTitle(MainWindows.panel, title);
  KitPaint(MainWindows.panel);
}
