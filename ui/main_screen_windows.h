#pragma once
// The windows of the main screen and their places on the 80 x 25 screen, shared by the files
// that build them (main_screen.cpp, status_panel.cpp, main_menus.cpp).
#include <array>
#include <cstdint>
#include <span>

#include "platform/kit/kit.h"
#include "ui/commands.h"

struct MainScreenWindows {
  KitWindow* panel = nullptr;
  KitWindow* counter = nullptr;
  KitWindow* transportBar = nullptr;
  KitWindow* menuBar = nullptr;
  std::array<KitWindow*, 4> pullDowns{};  // File, Edit, Transforms, Options
  KitWindow* rangeForm = nullptr;
};
extern MainScreenWindows MainWindows;

// The status panel fills the screen with its frame on the screen's edges, so its text area
// starts at row 1, column 1.
constexpr int kPanelRow = 1;
constexpr int kPanelCol = 1;
constexpr int kPanelRows = 21;
constexpr int kPanelCols = 76;
// " Position: " stands at row 6, column 4 of the panel; the counter follows it on that row.
constexpr int kPositionLabelRow = 6;
constexpr int kPositionLabelCol = 4;
constexpr int kPositionLabelCells = 11;
constexpr int kCounterRow = kPanelRow + kPositionLabelRow;
constexpr int kCounterCol = kPanelCol + kPositionLabelCol + kPositionLabelCells;
// Wide enough for any position of a 16-bit count of seconds ("65535.99").
constexpr int kCounterCols = 8;

// The four menus of the bar, in the order of their titles.
struct MenuTitle {
  PullDown which;
  const char* name;
  int altKey;          // the key that opens it from anywhere on the main screen
  const char* markup;  // of the title on the bar
  int col;             // of the title on the bar; the pull-down hangs under it
  int cols;            // of the pull-down; its rows are its items in the command table
  uint8_t frameAttr;   // of the pull-down's frame
};
std::span<const MenuTitle> MenuTitles();

void CreateStatusPanel();  // the panel with its shading, label and status lines
void CreateCounter();
void CreateMenuBar();      // the bar and its four pull-downs, check marks as they stand
// The command a pull-down item chose for the main loop to run (a MenuCommandCode): its action
// chooses it (an item that runs in the pull-down chooses its own code), RunMainScreen takes it.
void ChooseCommand(int16_t code);
int16_t TakeChosenCommand();  // kNoMenuCommand when none was chosen; cleared by taking it
// A menu bar with its four pull-downs as CreateMenuBar makes them, for another screen.
struct MenuBarWindows {
  KitWindow* bar = nullptr;
  std::array<KitWindow*, 4> pullDowns{};
};
MenuBarWindows CreateMenuBarWindows();
