#pragma once
// The main screen: status panel, counter, transport bar, menu bar and range form.
#include <string>

#include "platform/kit/kit.h"

// Puts the main screen's handlers in place of the engine's screen events (session/
// screen_events.h): the counter, the transport bar, the status panel, the please-wait box, the
// disk warning of a recording cut short and the notices. Done once at start-up.
void InstallMainScreenEvents();
void BuildMainScreen();
void PaintMainScreen();
void CloseMainScreen();
void UpdateStatusPanel();
void UpdateCounter();
int RunMainScreen();
// The first key handler of the transport bar, the menu bar and the range form: Tab and
// Shift+Tab move between the three, Alt+F/E/T/O open a pull-down, and the range form's own
// keys (RangeFormKey). 1 when it has handled the key.
int MainKeyHook(KitWindow* w, int key);
// Rewrite and repaint the transport bar (its Record label follows RecordArmed) and the range
// form (its fields follow RangeSeconds); both do nothing while the main screen is down.
void RedrawTransportBar();
void RepaintRangeForm();
// Whether a DisplayName appears in the title: not when empty or a wildcard pattern.
bool NameShowsInTitle(const std::string& name);
// Puts another title in the status panel's border and repaints the panel (Save As shows the
// saved name there until the next redraw).
void RetitleStatusPanel(const std::string& title);
