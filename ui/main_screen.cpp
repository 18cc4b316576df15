// The main screen as a whole: building, painting and closing its windows, the input loop that
// runs on it, the keys that move between its windows, and the handlers of the screen events.
#include "ui/main_screen.h"

#include "session/screen_events.h"
#include "session/session_state.h"
#include "ui/main_screen_windows.h"
#include "ui/messages.h"
#include "ui/sound_view.h"
#include "ui/transport_bar.h"
#include "ui/value_entry.h"

namespace {

bool MainScreenExists() { return MainWindows.panel != nullptr; }

void DestroyMainWindows() {
  MainScreenWindows& m = MainWindows;
  KitDestroyWindow(m.transportBar);
  KitDestroyWindow(m.menuBar);
  for (KitWindow* pullDown : m.pullDowns) KitDestroyWindow(pullDown);
  KitDestroyWindow(m.panel);
  KitDestroyWindow(m.counter);
  KitDestroyWindow(m.rangeForm);
  m = MainScreenWindows{};
}

// The windows Tab visits in turn.
KitWindow* NextInCycle(KitWindow* w, bool forward) {
  const MainScreenWindows& m = MainWindows;
  if (w == m.menuBar) return forward ? m.transportBar : m.rangeForm;
  if (w == m.transportBar) return forward ? m.rangeForm : m.menuBar;
  return forward ? m.menuBar : m.transportBar;
}

constexpr char32_t kCtrlC = 0x03;

// Alt+F, Alt+E, Alt+T, Alt+O: the index of the menu title, or -1.
int MenuTitleOfKey(int key) {
  switch (key) {
    case kKeyAltF: return 0;
    case kKeyAltE: return 1;
    case kKeyAltT: return 2;
    case kKeyAltO: return 3;
    default: return -1;
  }
}

constexpr const char* kDiskWarning =
    " Warning - disk could not keep up with sample\n rate or disk is full.  Press any key.";

void ShowChangedFile() {
  UpdateStatusPanel();
  if (Session.MainScreenUp) PaintMainScreen();
}

void ShowProgress(bool running) { ShowPleaseWait(running); }

void WarnRecordingCutShort() {
  ShowPleaseWait(true, kDiskWarning);
  KitReadKey();
  ShowPleaseWait(false);
}

void ReportNotice(int16_t code) { ReportError(code); }

}  // namespace

void InstallMainScreenEvents() {
  ScreenEvents events;
  events.positionMoved = UpdateCounter;
  events.transportChanged = RedrawTransportBar;
  events.fileChanged = ShowChangedFile;
  events.progress = ShowProgress;
  events.recordingCutShort = WarnRecordingCutShort;
  events.notice = ReportNotice;
  InstallScreenEvents(events);
}

void BuildMainScreen() {
  if (MainScreenExists()) DestroyMainWindows();
  Session.MainScreenUp = 1;
  if (Session.WorkingMultiChunk) Session.SelectionRange = SelectionFrames{};
  CreateStatusPanel();
  CreateCounter();
  CreateTransportBar();
  CreateMenuBar();
  CreateRangeForm();
  KitSetKeyHandler(MainWindows.transportBar, MainKeyHook);
  KitSetKeyHandler(MainWindows.menuBar, MainKeyHook);
  KitSetKeyHandler(MainWindows.rangeForm, MainKeyHook);
  KitSetMouseHandler(MainWindows.transportBar, SoundViewMouse);
}

void PaintMainScreen() {
  const MainScreenWindows& m = MainWindows;
  for (KitWindow* w : {m.panel, m.rangeForm, m.transportBar, m.counter, m.menuBar}) KitPaint(w);
}

void CloseMainScreen() {
  StopButton(3);
  Session.MainScreenUp = 0;
  DestroyMainWindows();
}

int RunMainScreen() {
  Session.MainScreenUp = 1;
  int result = KitRun(MainWindows.transportBar);
  Session.MainScreenUp = 0;
  return result;
}

int MainKeyHook(KitWindow* w, int key) {
  const MainScreenWindows& m = MainWindows;
  // A pull-down hands its keys to the bar's handler; there only the Alt keys are ours.
  bool inPullDown = w == m.menuBar && KitCurrentWindow() != m.menuBar;
  if (key == KitCharKey(kCtrlC)) {  // as File > Exit, with its question
    if (w != m.menuBar) KitMoveTo(m.menuBar);
    KitSetCurrentItem(m.menuBar, 0);
    KitFeedKey(kKeyEnter);
    KitFeedKey(KitCharKey(U'x'));
    return 1;
  }
  int title = MenuTitleOfKey(key);
  if (title >= 0) {
    if (w != m.menuBar) KitMoveTo(m.menuBar);
    KitSetCurrentItem(m.menuBar, title);
    KitFeedKey(kKeyEnter);  // opens the pull-down under the title
    return 0;
  }
  if (inPullDown) return 0;
  if (key == kKeyTab || key == kKeyShiftTab) {
    KitMoveTo(NextInCycle(w, key == kKeyTab));
    return 1;
  }
  if (w == m.rangeForm) return RangeFormKey(key, KitCurrentItem(w) == 0);
  return 0;
}

