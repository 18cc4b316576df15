// The main screen as a whole: building, painting and closing its windows, the input loop that
// runs on it, the keys that move between its windows, and the handlers of the screen events.
#include "ui/main_screen.h"

#include <algorithm>
#include <array>
#include <span>

#include "session/screen_events.h"
#include "session/session_state.h"
#include "ui/commands.h"
#include "ui/help.h"
#include "ui/main_screen_windows.h"
#include "ui/messages.h"
#include "ui/screen_refresh.h"
#include "ui/sound_view.h"
#include "ui/status_panel.h"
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

// The keys of the main screen that the program takes before the kit, in its three windows and
// in the pull-downs of the bar. MainKeyHook dispatches from this table and the help reads it.
struct MainKey {
  std::array<int, 4> keys;  // unused places are 0
  bool inPullDowns;         // also while a pull-down is open
  const char* what;
  int (*act)(KitWindow* w, int key);  // 1: handled; 0: the kit goes on with the key
};

// Goes to the menu bar with the cursor on a title and opens its pull-down (the fed Enter).
void OpenMenu(KitWindow* w, int title) {
  const MainScreenWindows& m = MainWindows;
  if (w != m.menuBar) KitMoveTo(m.menuBar);
  KitSetCurrentItem(m.menuBar, title);
  KitFeedKey(kKeyEnter);
}

int ExitKey(KitWindow* w, int) {  // as File > Exit, with its question
  OpenMenu(w, 0);
  KitFeedKey(KitCharKey(U'x'));
  return 1;
}

int WaveViewKey(KitWindow* w, int) {  // as Edit > Waveform View
  OpenMenu(w, 1);
  KitFeedKey(KitCharKey(U'w'));
  return 1;
}

int MenuKey(KitWindow* w, int key) {
  std::span<const MenuTitle> titles = MenuTitles();
  for (size_t i = 0; i < titles.size(); ++i) {
    if (titles[i].altKey == key) OpenMenu(w, int(i));
  }
  return 0;
}

// F10: the menu bar with its first menu open; in an open pull-down it closes it.
int MenuBarKey(KitWindow* w, int) {
  if (w == MainWindows.menuBar && KitCurrentWindow() != MainWindows.menuBar) {
    KitFeedKey(kKeyEscape);
  } else {
    OpenMenu(w, 0);
  }
  return 1;
}

int CycleKey(KitWindow* w, int key) {
  KitMoveTo(NextInCycle(w, key == kKeyTab));
  return 1;
}

const MainKey kMainKeys[] = {
    {{kKeyF10}, true, "open the menu bar on the File menu; in a menu: close it", MenuBarKey},
    {{kKeyAltF, kKeyAltE, kKeyAltT, kKeyAltO}, true, "open the File, Edit, Transforms or Options menu", MenuKey},
    {{kKeyTab, kKeyShiftTab}, false, "next / previous of the menu bar, the transport bar and the range form",
     CycleKey},
    {{KitCharKey(kCtrlC)}, true, "File > Exit (asks \"Save changes?\" when there are changes)", ExitKey},
    {{KitCharKey(U'w'), KitCharKey(U'W')}, false, "the waveform view (Edit > Waveform View)", WaveViewKey},
};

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

void ReportNotice(ErrorCode code) { ReportError(code); }

// A selection made on the strip: the range form shows it in seconds (and the strip follows).
void ShowChosenSelection() {
  SelectionToSeconds();
  RepaintRangeForm();
}

// The help of the three windows: the main screen's keys, the range form's, the menus and the
// buttons, the section of the window under the cursor first.
std::vector<HelpSection> MainScreenHelp(KitWindow* w) {
  std::vector<HelpKey> keys = MainScreenKeysHelp(false);
  // Escape ends the screen's loop without a command: the screen stays as it is.
  keys.push_back({"Escape", "nothing on the main screen (in a menu it closes the menu)", {kKeyEscape}});
  std::vector<HelpSection> sections = {{"Keys of the main screen", keys},
                                       RangeFormKeysHelp(), MenusHelp(CommandTable()), TransportButtonsHelp()};
  if (w == MainWindows.transportBar) std::rotate(sections.begin() + 1, sections.begin() + 3, sections.end());
  if (w == MainWindows.menuBar) std::rotate(sections.begin() + 1, sections.begin() + 2, sections.end());
  return sections;
}

// The help of a pull-down: its items with their letters, then the keys that also work there.
std::vector<HelpSection> PullDownHelp(const MenuTitle& title) {
  HelpSection items{std::string("The items of the ") + title.name + " menu (the underlined letter chooses one at once)",
                    {}};
  for (const CommandEntry& entry : CommandTable()) {
    if (entry.menu == title.which) items.lines.push_back(MenuItemHelp(entry));
  }
  return {items, {"Keys of the main screen that work in a menu", MainScreenKeysHelp(true)}, MenusHelp(CommandTable())};
}

void SetMainScreenHelp() {
  const MainScreenWindows& m = MainWindows;
  SetHelpPlace(m.transportBar, {"Main screen: the transport bar", MainScreenHelp});
  SetHelpPlace(m.menuBar, {"Main screen: the menu bar", MainScreenHelp});
  SetHelpPlace(m.rangeForm, {"Main screen: the range form", MainScreenHelp});
  std::span<const MenuTitle> titles = MenuTitles();
  for (size_t i = 0; i < titles.size() && i < m.pullDowns.size(); ++i) {
    const MenuTitle& title = titles[i];
    SetHelpPlace(m.pullDowns[i], {std::string("The ") + title.name + " menu",
                                  [&title](KitWindow*) { return PullDownHelp(title); }});
  }
}

}  // namespace

void InstallMainScreenEvents() {
  ScreenRefresh refresh;
  refresh.positionShown = SoundViewPositionMoved;
  refresh.fileShown = FollowFileInSoundView;
  refresh.selectionShown = RefreshSoundView;
  refresh.positionChosen = UpdateCounter;
  refresh.selectionChosen = ShowChosenSelection;
  InstallScreenRefresh(refresh);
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
  if (WorkingDocument().WorkingMultiChunk) Session.SelectionRange = Selection{};
  CreateStatusPanel();
  CreateCounter();
  CreateTransportBar();
  CreateMenuBar();
  CreateRangeForm();
  KitSetKeyHandler(MainWindows.transportBar, MainKeyHook);
  KitSetKeyHandler(MainWindows.menuBar, MainKeyHook);
  KitSetKeyHandler(MainWindows.rangeForm, MainKeyHook);
  KitSetMouseHandler(MainWindows.transportBar, SoundViewMouse);
  SetMainScreenHelp();
}

void PaintMainScreen() {
  const MainScreenWindows& m = MainWindows;
  if (m.transportBar != nullptr) ShowTransportState();  // the state may have changed behind it
  for (KitWindow* w : {m.panel, m.rangeForm, m.transportBar, m.counter, m.menuBar}) KitPaint(w);
}

void CloseMainScreen() {
  StopButton(3);
  Session.MainScreenUp = 0;
  DestroyMainWindows();
}

int16_t RunMainScreen() {
  Session.MainScreenUp = 1;
  KitRun(MainWindows.transportBar);
  Session.MainScreenUp = 0;
  return TakeChosenCommand();
}

int MainKeyHook(KitWindow* w, int key) {
  const MainScreenWindows& m = MainWindows;
  // A pull-down hands its keys to the bar's handler; there only some keys are ours.
  bool inPullDown = w == m.menuBar && KitCurrentWindow() != m.menuBar;
  for (const MainKey& row : kMainKeys) {
    if (key == 0 || std::find(row.keys.begin(), row.keys.end(), key) == row.keys.end()) continue;
    if (inPullDown && !row.inPullDowns) break;
    return row.act(w, key);
  }
  if (inPullDown) return 0;
  if (w == m.rangeForm) return RangeFormKey(key, KitCurrentItem(w) == 0);
  return 0;
}

std::vector<HelpKey> MainScreenKeysHelp(bool inPullDown) {
  std::vector<HelpKey> lines;
  for (const MainKey& row : kMainKeys) {
    if (!inPullDown || row.inPullDowns) lines.push_back(KeysHelp(row.keys, row.what));
  }
  return lines;
}

