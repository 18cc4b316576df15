#include "app/main_loop.h"

#include "app/shutdown.h"
#include "session/session_state.h"
#include "soundfile/run_files.h"
#include "ui/main_screen.h"

Redraw DispatchCommand(int16_t code) {
  Redraw redraw = RunCommand(code);
  if (redraw == Redraw::Exit) Shutdown(0);
  return redraw;
}

bool MainLoopPass() {
  int16_t command = RunMainScreen();
  BeforeCommand();
  Redraw redraw = DispatchCommand(command);
  if (redraw == Redraw::Exit) return false;
  NoteRunState();  // what a later start needs if this run ends without File > Exit
  ApplyRedraw(redraw);
  return true;
}

void RunMainLoop() {
  while (MainLoopPass()) {
  }
}
