#pragma once
// The main command loop: the input loop on the main screen, then the chosen MenuCommand's
// handler from the dispatch table, then the redraw that the command needs.
#include <cstdint>

// How the main screen is brought up to date after a command.
enum class Redraw {
  None,     // back to waiting at once
  Light,    // status panel refreshed, screen repainted
  Full,     // every window destroyed and built again
  Rebuild,  // built again after a command that closed the screen itself
  Exit,     // the program is ending: the screen is closed and Shutdown has run
};

// Runs the command with the given MenuCommand code (29 or any unknown code: no command) and
// says how to redraw.
Redraw DispatchCommand(int16_t code);
void ApplyRedraw(Redraw redraw);
// One pass: the input loop on the main screen until a command (or Escape), the transport
// stopped (and rewound with Auto Rewind or a compressed file), the command, the redraw. False
// when the command was File > Exit and the program has shut down.
bool MainLoopPass();
// Passes until File > Exit.
void RunMainLoop();
