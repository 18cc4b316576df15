#pragma once
// The main command loop: the input loop on the main screen, then the chosen command's
// handler from the command table (ui/commands.h), then the redraw that the command needs.
#include <cstdint>

#include "ui/commands.h"

// Runs the command with the given MenuCommandCode from the command table (29 or any unknown
// code: no command) and says how to redraw; after File > Exit the program has shut down.
Redraw DispatchCommand(int16_t code);
// One pass: the input loop on the main screen until a command (or Escape), the transport
// stopped (and rewound with Auto Rewind or a compressed file), the command, the redraw. False
// when the command was File > Exit and the program has shut down.
bool MainLoopPass();
// Passes until File > Exit.
void RunMainLoop();
