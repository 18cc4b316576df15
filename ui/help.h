#pragma once
// F1 (or "?" where it types nothing): a box, scrolled line by line, that tells the keys that
// work where the user is and the hot letter of every menu item. It is made from the tables the
// program dispatches from: the command table, the key tables of the main screen, the transport
// bar, the range form, Setup and the file browser, and the kit's own (KitKeysHelp), so it says
// what the keys do.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ui/commands.h"

struct KitWindow;

// The key hints of the prompt row, for the items that have no prompt of their own.
inline constexpr const char* kTransportBarHint = "F1 Help  F10 Menus  W Waveform  Tab Next window  Left/Right Buttons  Enter Press";
inline constexpr const char* kMenuBarHint = "F1 Help  Enter Open  Left/Right Menus  Tab Next window";
inline constexpr const char* kPullDownHint = "F1 Help  Up/Down Items  Enter or letter Choose  Left/Right Menus  Esc Close";
inline constexpr const char* kRangeFormHint = "F1 Help  Type seconds  + - [ ] Nudge  Enter Next/Mark while playing  Tab Next";
inline constexpr const char* kMessageHint = "F1 Help  Enter OK";
inline constexpr const char* kChoiceHint = "F1 Help  Up/Down Move  Enter or letter Answer  Esc Cancel";
inline constexpr const char* kValueHint = "F1 Help  Enter OK  Esc Cancel";
inline constexpr const char* kSaveAsHint = "F1 Help  Enter Save under this name  Esc Cancel";

// A line of the help: the keys and what they do there.
struct HelpKey {
  std::string keys;
  std::string what;
  std::vector<int> codes;  // the key codes keys names: a kit line for the same keys is left out
};

// The names of the key codes (0 skipped), joined ("Tab / Shift+Tab"), with the codes.
HelpKey KeysHelp(std::span<const int> codes, std::string what);

struct HelpSection {
  std::string title;
  std::vector<HelpKey> lines;
};

// A place the user can be in: its name and what the program adds to the kit's keys there.
// The sections are made when the help is asked for, so they tell the state as it is.
struct HelpPlace {
  std::string name;
  std::function<std::vector<HelpSection>(KitWindow* w)> sections;
};

// Names the place of a window for as long as the window exists. A window without a place is
// helped as "this box", with the kit's keys only.
void SetHelpPlace(KitWindow* w, HelpPlace place);
// Makes F1 show the help (the kit's help hook); done at start-up once the display is open.
void InstallHelp();

// The help for window w of a place: its lines as the box shows them, width cells each at most.
std::vector<std::string> HelpLines(const HelpPlace& place, KitWindow* w, int width);
// A menu item of the command table as the help names it: its hot letter and its label (a
// checked item as it stands).
HelpKey MenuItemHelp(const CommandEntry& entry);
// The items of a pull-down and their hot letters, from a command table: "New (N), Open (O), ...".
std::string MenuItemsHelp(std::span<const CommandEntry> table, PullDown menu);
// The four menus of the menu bar, one line each, from a command table.
HelpSection MenusHelp(std::span<const CommandEntry> table);
// Shows the help box for window w (what F1 does).
void ShowHelp(KitWindow* w);
