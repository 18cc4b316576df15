#include "app/main_loop.h"

#include <array>

#include "app/file_commands.h"
#include "app/main_screen.h"
#include "app/messages.h"
#include "app/save.h"
#include "app/session_state.h"
#include "app/shutdown.h"
#include "audio/setup_dialog.h"
#include "audio/transport.h"
#include "edit/clipboard_info.h"
#include "edit/edit_commands.h"
#include "edit/new_file.h"
#include "edit/transform_commands.h"
#include "edit/undo.h"
#include "soundfile/run_files.h"

namespace {

using Handler = Redraw (*)();

Redraw Light() { return Redraw::Light; }
Redraw Full() { return Redraw::Full; }

// The commands that change the working file go back to its start afterwards.
template <auto Command>
Redraw ThenRewind() {
  Command();
  RewindToStart();
  return Redraw::Full;
}

template <auto Command>
Redraw Plain() {
  Command();
  return Redraw::Full;
}

template <auto Command>
Redraw WithClipboard() {
  if (Session.PasteAvailable == 0) {
    ShowMessage(" Nothing to paste. ");
  } else {
    Command();
    RewindToStart();
  }
  return Redraw::Full;
}

// Open and Delete close and rebuild the main screen themselves.
Redraw OpenFile() {
  OpenFileCommand();
  return Redraw::None;
}

Redraw DeleteFile() {
  DeleteFileCommand();
  return Redraw::None;
}

Redraw SetUp() {
  CloseMainScreen();
  SetupDialog();
  return Redraw::Rebuild;
}

Redraw Exit() {
  if (SaveChangesPrompt() != 0) return Redraw::None;
  CloseMainScreen();
  Shutdown(0);
  return Redraw::Exit;
}

Redraw Undo() {
  if (Session.UndoAvailable == 0) {
    ShowMessage(" Nothing to undo. ");
  } else {
    UndoLastChange();
    RewindToStart();
  }
  return Redraw::Full;
}

Redraw New() {
  if (SaveChangesPrompt() != 0) return Redraw::None;
  NewWorkingFile();
  return Redraw::Full;
}

// Indexed by MenuCommand 1 to 28.
constexpr std::array<Handler, 29> kDispatchTable = {
    nullptr,
    OpenFile,                      // 1 File > Open
    SetUp,                         // 2 Options > Set up
    Light,                         // 3 File > Save has saved
    Full,                          // 4 File > Save As has run
    Exit,                          // 5 File > Exit
    Plain<ToggleAudition>,         // 6 Options > Audition
    Plain<ToggleAutoRewind>,       // 7 Options > Auto Rewind
    Light,                         // 8 no menu item stores it
    Full,                          // 9 no menu item stores it
    Light,                         // 10 no menu item stores it
    Light,                         // 11 no menu item stores it
    Undo,                          // 12 Edit > Undo
    ThenRewind<Cut>,               // 13 Edit > Cut
    Plain<Copy>,                   // 14 Edit > Copy
    WithClipboard<Paste>,          // 15 Edit > Paste
    WithClipboard<MixPaste>,       // 16 Edit > Mix Paste
    Plain<SelectAll>,              // 17 Edit > Select All
    ThenRewind<DeleteSelection>,   // 18 Edit > Delete
    ThenRewind<Erase>,             // 19 Edit > Erase
    ThenRewind<Trim>,              // 20 Edit > Trim
    ThenRewind<InsertSilence>,     // 21 Edit > Insert Silence
    Plain<NormalizeCommand>,       // 22 Transforms > Normalize
    Plain<FindPeakCommand>,        // 23 Transforms > Find Peak
    Plain<RewindToStart>,          // 24 no menu item stores it
    New,                           // 25 File > New
    Plain<ScaleCommand>,           // 26 Transforms > Scale
    Plain<ClipboardInfoCommand>,   // 27 Edit > Clipboard Info
    DeleteFile,                    // 28 File > Delete
};

}  // namespace

Redraw DispatchCommand(int16_t code) {
  if (code < 1 || code >= int16_t(kDispatchTable.size())) return Redraw::Light;  // no command
  return kDispatchTable[size_t(code)]();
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
  SessionState& s = Session;
  RunMainScreen();
  StopTransport();
  RewindAfterStop();
  Redraw redraw = DispatchCommand(s.MenuCommand);
  s.MenuCommand = kNoMenuCommand;
  if (redraw == Redraw::Exit) return false;
  NoteRunState();  // what a later start needs if this run ends without File > Exit
  ApplyRedraw(redraw);
  return true;
}

void RunMainLoop() {
  while (MainLoopPass()) {
  }
}
