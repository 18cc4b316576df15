#pragma once
// The waveform view: the working file drawn over the whole terminal, one lane per channel, each
// column the smallest and largest sample of its frames in Braille dots (ASCII on a terminal
// that is not UTF-8), with a time ruler, the selection, the play position, the cursor and a
// status row that says every figure in words. Keys and the mouse move the cursor, zoom, scroll,
// select and play; the menus work from it with their usual boxes. Opened by Edit > Waveform View
// (and W on the main screen); Enter or Escape go back with the selection kept.
#include <vector>

#include "platform/kit/kit.h"
#include "ui/commands.h"
#include "ui/help.h"

// The command: runs the view until the user goes back (Redraw::Full) or File > Exit ends the
// program from it (Redraw::Exit).
Redraw WaveViewCommand();
// The key wait's share while the view is up: the next step of its columns, the play position
// followed, the view redrawn where it changed. False (and nothing done) while the view is down.
bool WaveViewIdle();
// The view's keys, for the help (from the table its key handler dispatches from).
std::vector<HelpKey> WaveViewKeysHelp();
