#include "app/main_loop.h"

#include "app/shutdown.h"
#include "audio/transport.h"
#include "session/session_state.h"
#include "soundfile/run_files.h"
#include "ui/main_screen.h"
#include "ui/transport_bar.h"

Redraw DispatchCommand(int16_t code) {
  Redraw redraw = RunCommand(code);
  if (redraw == Redraw::Exit) Shutdown(0);
  return redraw;
}

void ApplyRedraw(Redraw redraw) {
  switch (redraw) {
    case Redraw::Full:
      CloseMainScreen();
      [[fallthrough]];
    case Redraw::Rebuild:
      BuildMainScreen();
      [[fallthrough]];
    case Redraw::Light:
      UpdateStatusPanel();
      PaintMainScreen();
      break;
    case Redraw::None:
    case Redraw::Exit:
      break;
  }
}

bool MainLoopPass() {
  int16_t command = RunMainScreen();
  StopTransport();
  RewindAfterStop();
  ShowTransportState();  // the bar says Stopped while the command runs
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
