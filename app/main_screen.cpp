// The main screen as a whole: building, painting and closing its windows, the input loop that
// runs on it, the keys that move between its windows, the transport bar and the range form.
#include "app/main_screen.h"

#include "app/main_screen_windows.h"
#include "app/session_state.h"
#include "app/value_entry.h"
#include "audio/transport.h"

MainScreenWindows MainWindows;

namespace {

constexpr uint8_t kSelectedAttr = 0x70;
constexpr uint8_t kArmedAttr = 0x70;

void PrintTransportLabels() {
  uint8_t recordAttr = Session.TransportState == TransportRecordArmed ? kArmedAttr : Session.MenuAttr;
  KitPrint(MainWindows.transportBar,
           "@p[2,1] Rewind    Fast Forward    Play       @a[%d]Record@a[%d]     Stop     Play Range",
           {int(recordAttr), int(Session.MenuAttr)});
}

void CreateTransportBar() {
  KitWindow* bar = KitCreateWindow(11, 4, 4, 71, Session.MenuAttr, kSelectedAttr, KitBorder::Single);
  MainWindows.transportBar = bar;
  PrintTransportLabels();
  constexpr int kButtonValue = 3;  // the handlers ignore it
  KitPrint(bar, "@p[1,2]@fb[ << ]", {KitAction(RewindButton, kButtonValue)});
  KitPrint(bar, "@p[1,16]@fb{c2}[ >> ]", {KitAction(FastForwardButton, kButtonValue)});
  KitPrint(bar, "@p[1,29]@fb[ > ]", {KitAction(PlayButton, kButtonValue)});
  KitPrint(bar, "@p[1,40]@fb[ O ]", {KitAction(RecordButton, kButtonValue)});
  KitPrint(bar, "@p[1,50]@fb[ ▓▓ ]", {KitAction(StopButton, kButtonValue)});
  KitPrint(bar, "@p[1,62]@fb[ > ]", {KitAction(PlayRangeButton, kButtonValue)});
}

// A range field: the seconds are turned into the selection whenever the cursor leaves it.
KitBinding RangeField(float* seconds) {
  return KitWithLeaveHook(KitFloatField(seconds, 2), [] {
    SecondsToSelection();
    return 0;
  });
}

void CreateRangeForm() {
  SelectionToSeconds();
  KitWindow* form = KitCreateWindow(18, 23, 2, 30, Session.MenuAttr, kSelectedAttr, KitBorder::Double);
  MainWindows.rangeForm = form;
  KitPrint(form, "@p[0,1]  Start range: @f[######]", {RangeField(&Session.RangeSeconds.start)});
  KitPrint(form, "@p[1,1]  End range:   @f[######]", {RangeField(&Session.RangeSeconds.end)});
}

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

}  // namespace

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

void RedrawTransportBar() {
  if (!Session.MainScreenUp || MainWindows.transportBar == nullptr) return;
  PrintTransportLabels();
  KitPaint(MainWindows.transportBar);
}

void RepaintRangeForm() {
  if (!Session.MainScreenUp || MainWindows.rangeForm == nullptr) return;
  KitPaint(MainWindows.rangeForm);
}
