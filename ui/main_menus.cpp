// The menu bar and its four pull-downs (File, Edit, Transforms, Options), their items taken
// from the command table.
#include <iterator>
#include <string>
#include <utility>

#include "session/session_state.h"
#include "ui/commands.h"
#include "ui/help.h"
#include "ui/main_screen_windows.h"

namespace {

constexpr int kBarRow = 3;
constexpr int kBarCol = 4;
constexpr int kBarCols = 71;
constexpr uint8_t kPullDownAttr = 0x07;
constexpr uint8_t kSelectedAttr = 0x70;

int16_t gChosenCommand = kNoMenuCommand;

// The common action of the ordinary items: the value is the command the main loop runs.
int ChooseItsCommand(int value) {
  ChooseCommand(int16_t(value));
  return value;
}

constexpr MenuTitle kMenus[] = {
    {PullDown::File, "File", kKeyAltF, "@p[0,6]@f{c1}b[ File ]", 6, 12, 0x08},
    {PullDown::Edit, "Edit", kKeyAltE, "@p[0,22]@f{c2}b[ Edit ]", 22, 18, 0x08},
    {PullDown::Transforms, "Transforms", kKeyAltT, "@p[0,37]@fb[ Transforms ]", 37, 15, 0x70},
    {PullDown::Options, "Options", kKeyAltO, "@p[0,54]@fb[ Options ]", 54, 16, 0x70},
};

// The item's markup at its row: its label with the hot key, the checked ones as they stand.
std::string ItemMarkup(const CommandEntry& entry, int row) {
  bool checked = entry.checked != nullptr && entry.checked();
  const char* label = checked ? entry.checkedLabel : entry.label;
  int hotKey = checked ? entry.checkedHotKey : entry.hotKey;
  return "@p[" + std::to_string(row) + ",0]@fbh" + std::to_string(hotKey) + "[" + label + "]";
}

KitWindow* CreatePullDown(const MenuTitle& menu) {
  int rows = 0;
  for (const CommandEntry& entry : CommandTable()) rows += entry.menu == menu.which ? 1 : 0;
  KitWindow* w = KitCreateWindow(1, kBarCol + menu.col, rows, menu.cols, kPullDownAttr, kSelectedAttr,
                                 KitBorder::Double);
  KitSetBorderAttr(w, menu.frameAttr);
  int row = 0;
  for (const CommandEntry& entry : CommandTable()) {
    if (entry.menu != menu.which) continue;
    int (*action)(int) = entry.pullDownAction != nullptr ? entry.pullDownAction : ChooseItsCommand;
    KitPrint(w, ItemMarkup(entry, row++), {KitWithPrompt(KitAction(action, entry.code), kPullDownHint)});
  }
  return w;
}

}  // namespace

std::span<const MenuTitle> MenuTitles() { return kMenus; }

void ChooseCommand(int16_t code) { gChosenCommand = code; }

int16_t TakeChosenCommand() { return std::exchange(gChosenCommand, kNoMenuCommand); }

MenuBarWindows CreateMenuBarWindows() {
  MenuBarWindows m;
  for (size_t i = 0; i < std::size(kMenus); ++i) m.pullDowns[i] = CreatePullDown(kMenus[i]);
  m.bar = KitCreateWindow(kBarRow, kBarCol, 1, kBarCols, Session.MenuAttr, kSelectedAttr, KitBorder::Double);
  for (size_t i = 0; i < std::size(kMenus); ++i) KitPrint(m.bar, kMenus[i].markup, {KitWithPrompt(KitPullDown(m.pullDowns[i]), kMenuBarHint)});
  return m;
}

void CreateMenuBar() {
  MenuBarWindows m = CreateMenuBarWindows();
  MainWindows.menuBar = m.bar;
  MainWindows.pullDowns = m.pullDowns;
}
