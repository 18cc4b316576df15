#pragma once
// The main screen: status panel, counter, transport bar, menu bar and range form.
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "ui/help.h"

// Puts the main screen's handlers in place of the engine's screen events (session/
// screen_events.h): the counter, the transport bar, the status panel, the please-wait box, the
// disk warning of a recording cut short and the notices. Done once at start-up.
void InstallMainScreenEvents();
void BuildMainScreen();
void PaintMainScreen();
void CloseMainScreen();
// The main screen's input loop, until a menu item chooses a command (returned) or Escape
// (kNoMenuCommand).
int16_t RunMainScreen();
// The first key handler of the transport bar, the menu bar and the range form: Tab and
// Shift+Tab move between the three, Alt+F/E/T/O open a pull-down, and the range form's own
// keys (RangeFormKey). 1 when it has handled the key.
int MainKeyHook(KitWindow* w, int key);
// The keys MainKeyHook takes, for the help (only those that also work in a pull-down).
std::vector<HelpKey> MainScreenKeysHelp(bool inPullDown);
// The parts of the screen that commands update on their own.
#include "ui/status_panel.h"
#include "ui/transport_bar.h"
#include "ui/value_entry.h"
