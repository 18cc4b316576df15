#pragma once
// The one command table: every MenuCommandCode with its menu item (pull-down, label, hot key),
// its handler and how the main screen is brought up to date afterwards. The menu bar is built
// from it (main_menus.cpp) and the main loop runs its handlers (RunCommand; app/main_loop.cpp).
#include <cstdint>
#include <span>

// How the main screen is brought up to date after a command.
enum class Redraw {
  None,     // back to waiting at once
  Light,    // status panel refreshed, screen repainted
  Full,     // every window destroyed and built again
  Rebuild,  // built again after a command that closed the screen itself
  Exit,     // the program is ending: the screen is closed and the program shuts down
};

enum class PullDown { None, File, Edit, Transforms, Options };

struct CommandEntry {
  int16_t code = 0;              // a MenuCommandCode
  PullDown menu = PullDown::None;  // the pull-down its item stands in
  const char* label = nullptr;   // the item's text
  int hotKey = 0;                // the index in label of the hot key's character
  // An item with a check mark: the label and hot key while checked() is true.
  bool (*checked)() = nullptr;
  const char* checkedLabel = nullptr;
  int checkedHotKey = 0;
  // An item that does its work at once in the pull-down (and stores the code itself), instead
  // of storing the code for the main loop; its value is the code.
  int (*pullDownAction)(int value) = nullptr;
  Redraw (*handler)() = nullptr;  // run by the main loop; null: only the redraw below
  Redraw redraw = Redraw::Light;  // the redraw when there is no handler
};

// The table, in the order of the items in each pull-down.
std::span<const CommandEntry> CommandTable();
// The entry of a code; nullptr for codes that name no command (8 to 11, 24, 29, anything
// outside 1..30).
const CommandEntry* FindCommand(int16_t code);
// Runs the command's handler and says how to redraw: Light for a code without an entry.
// Exit has closed the main screen; the caller then shuts the program down.
Redraw RunCommand(int16_t code);
// What comes before every command chosen from a menu: the transport stopped (and rewound with
// Auto Rewind or a compressed file), and the transport bar saying so while the command runs.
void BeforeCommand();
// Brings the main screen up to date after a command as its Redraw says (Exit: nothing).
void ApplyRedraw(Redraw redraw);
