// The transport bar and its six buttons. Each button returns 0 so that the bar's input loop
// goes on.
#include "ui/transport_bar.h"

#include <algorithm>
#include <string>
#include <utility>

#include "audio/transport.h"
#include "edit/play_range.h"
#include "edit/recording.h"
#include "platform/kit/kit_keys.h"
#include "session/session_state.h"
#include "ui/main_screen_windows.h"
#include "ui/messages.h"
#include "ui/save.h"
#include "ui/sound_view.h"
#include "ui/status_panel.h"
#include "ui/value_entry.h"
#include "ui/wave_view.h"

namespace {

constexpr uint8_t kSelectedAttr = 0x70;
constexpr uint8_t kArmedAttr = 0x70;

// The six buttons, in the order of the bar: the bar is built from this table and the help
// reads it.
struct TransportButton {
  const char* markup;
  int (*press)(int value);
  const char* name;
  const char* what;
};
constexpr TransportButton kButtons[] = {
    {"@p[1,2]@fb[ << ]", RewindButton, "<< Rewind", "back a tenth of the file (at most 1 s)"},
    {"@p[1,16]@fb{c2}[ >> ]", FastForwardButton, ">> Fast Forward", "on a tenth of the file (at most 1 s)"},
    {"@p[1,29]@fb[ > ]", PlayButton, "> Play", "play from the position; with Record armed: record"},
    {"@p[1,40]@fb[ O ]", RecordButton, "O Record",
     "arm recording (the meter shows the input; Play starts the take); again: disarm"},
    {"@p[1,50]@fb[ ▓▓ ]", StopButton, "▓▓ Stop", "stop playing or recording"},
    {"@p[1,62]@fb[ > ]", PlayRangeButton, "> Play Range", "play the selection of the range form"},
};

bool gClipboardPlaying = false;  // the clipboard plays (Edit > Clipboard Info)
const char* gShownWord = nullptr;  // the state word as the bar shows it

}  // namespace

const char* TransportWord() {
  if (gClipboardPlaying) return "Playing clipboard";
  switch (Session.TransportState) {
    case TransportPlaying: return "Playing";
    case TransportRecording: return "Recording";
    case TransportRecordArmed: return "Armed";
    default: return "Stopped";
  }
}

namespace {

constexpr int kTransportWordCells = 17;  // the longest word

void PrintTransportLabels() {
  uint8_t recordAttr = Session.TransportState == TransportRecordArmed ? kArmedAttr : Session.MenuAttr;
  KitPrint(MainWindows.transportBar,
           "@p[2,1] Rewind    Fast Forward    Play       @a[%d]Record@a[%d]     Stop     Play Range",
           {int(recordAttr), int(Session.MenuAttr)});
  gShownWord = TransportWord();
  std::string word = gShownWord;
  word.resize(kTransportWordCells, ' ');
  KitPrint(MainWindows.transportBar, "@p[0,2]%s", {word});
}

}  // namespace

void CreateTransportBar() {
  KitWindow* bar = KitCreateWindow(11, 4, 4, 71, Session.MenuAttr, kSelectedAttr, KitBorder::Single);
  MainWindows.transportBar = bar;
  PrintTransportLabels();
  constexpr int kButtonValue = 3;  // the handlers ignore it
  for (const TransportButton& button : kButtons) {
    KitPrint(bar, button.markup, {KitWithPrompt(KitAction(button.press, kButtonValue), kTransportBarHint)});
  }
}

HelpSection TransportButtonsHelp() {
  HelpSection section{"The transport bar's buttons (Left / Right to one, Enter presses it)", {}};
  for (const TransportButton& button : kButtons) section.lines.push_back({button.name, button.what, {}});
  return section;
}

// Callers change TransportState first, since the labels are printed from it. Printing only fills
// the window; KitPaint then shows it.
void RedrawTransportBar() {
  if (!Session.MainScreenUp || MainWindows.transportBar == nullptr) return;
  PrintTransportLabels();
  KitPaint(MainWindows.transportBar);
}

void ShowTransportState() {
  if (MainWindows.transportBar == nullptr) return;
  PrintTransportLabels();
  KitPaint(MainWindows.transportBar);
}

void NoteClipboardPlaying(bool playing) {
  gClipboardPlaying = playing;
  ShowTransportState();
}

// The tick runs before the test, so the step is refused or taken by the state the tick leaves
// behind.
int RewindButton(int) {
  TransportTick();
  if (Session.TransportState != TransportRecording) ReportError(RewindStep());
  return 0;
}

int FastForwardButton(int) {
  TransportTick();
  if (Session.TransportState != TransportRecording) ReportError(FastForwardStep());
  return 0;
}

int PlayButton(int) {
  switch (Session.TransportState) {
    case TransportRecordArmed: {
      ErrorCode refused = StartRecording();
      if (refused == ErrorCode::None) {
        UpdateStatusPanel();
      } else {
        ReportError(refused);
      }
      RedrawTransportBar();
      break;
    }
    case TransportRecording:
      // The file is still being written; there is nothing to play yet.
      break;
    default:
      ReportError(StartPlay());  // while playing: a new request from the current position
      break;
  }
  return 0;
}

// Switches between armed and not armed. Arming first asks about unsaved changes, and any answer
// but 0 leaves the state as it was.
int RecordButton(int) {
  SessionState& s = Session;
  if (s.TransportState == TransportPlaying || s.TransportState == TransportRecording) return 0;
  if (s.TransportState == TransportRecordArmed) {
    s.TransportState = TransportStopped;
    ListenToInput(false);
  } else if (SaveChangesPrompt() == 0) {
    s.TransportState = TransportRecordArmed;
    ListenToInput(true);
  }
  RedrawTransportBar();
  return 0;
}

int StopButton(int) {
  StopPressed();
  return 0;
}

int PlayRangeButton(int) {
  SessionState& s = Session;
  const Document& doc = WorkingDocument();
  if (doc.WorkingMultiChunk) return 0;
  // A recording ends as Stop ends it, so that the range is measured against what was recorded.
  if (s.TransportState == TransportRecording) StopPressed();
  Selection& range = s.SelectionRange;
  range.end = std::min(range.end, doc.FileInfo.sampleCount);
  range.start = std::min(range.start, doc.FileInfo.sampleCount);
  if (range.start > range.end) std::swap(range.start, range.end);
  SelectionToSeconds();
  RepaintRangeForm();
  if ((range.start == 0 && range.end == 0) || range.end > range.start) {
    ErrorCode refused = StartPlayRange();
    ReportError(refused);
    if (Session.TransportState != TransportStopped) UpdateCounter();
  }
  return 0;
}

void FollowTransportState() {
  if (TransportWord() != gShownWord) RedrawTransportBar();
}

int TransportWaitHook(int, int) {
  TransportTick();
  FollowTransportState();  // a play started or ended by itself
  // The waveform view's share while it is up (it covers the strip and the meter); otherwise the
  // level meter and the overview's next step.
  if (!WaveViewIdle()) SoundViewIdle();
  return kKeyNone;
}
