/*
 * Turns a menu command code into work and a matching screen update. The wrapper templates and
 * small functions give every handler one signature, returning a Redraw, so that the table can hold
 * them as plain function pointers. RunCommand looks the code up in that table and hands back the
 * Redraw, which ApplyRedraw then carries out; BeforeCommand belongs ahead of both, so that a
 * command starts with the transport stopped.
 */
#include "ui/commands.h"

#include <array>

#include "audio/transport.h"
#include "edit/new_file.h"
#include "edit/undo.h"
#include "session/session_state.h"
#include "ui/clipboard_info.h"
#include "ui/edit_commands.h"
#include "ui/file_commands.h"
#include "ui/main_screen.h"
#include "ui/messages.h"
#include "ui/save.h"
#include "ui/setup_dialog.h"
#include "ui/main_screen_windows.h"
#include "ui/transform_commands.h"
#include "ui/transport_bar.h"
#include "ui/wave_view.h"

namespace {

// The edits that change the working file go back to its start afterwards. Every edit and
// transform offers a PCM copy of a compressed working file when it is refused for that.
template <auto Command>
Redraw ThenRewind() {
  OfferingPcmCopy(Command);
  RewindToStart();
  return Redraw::Full;
}

// The command's own result is dropped: ClipboardInfoCommand returns false for an empty clipboard,
// and the screen is rebuilt all the same.
template <auto Command>
Redraw Plain() {
  Command();
  return Redraw::Full;
}

// Unlike ThenRewind, adds no rewind of its own after the command.
template <auto Command>
Redraw Editing() {
  OfferingPcmCopy(Command);
  return Redraw::Full;
}

template <auto Command>
Redraw WithClipboard() {
  // Tested first, so that with nothing to paste neither the command nor the rewind runs.
  if (Session.PasteAvailable == 0) {
    ShowMessage(" Nothing to paste. ");
  } else {
    OfferingPcmCopy(Command);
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
  // The screen is closed before the dialog, hence Rebuild below: Full would close it a second
  // time.
  CloseMainScreen();
  SetupDialog();
  return Redraw::Rebuild;
}

Redraw Exit() {
  // A nonzero answer abandons the command while the main screen is still up, so there is nothing
  // to redraw.
  if (SaveChangesPrompt() != 0) return Redraw::None;
  CloseMainScreen();
  return Redraw::Exit;
}

Redraw Undo() {
  if (WorkingDocument().UndoAvailable == 0) {
    ShowMessage(" Nothing to undo. ");
  } else {
    UndoLastChange();
    RewindToStart();
  }
  return Redraw::Full;
}

Redraw New() {
  if (SaveChangesPrompt() != 0) return Redraw::None;
  if (ErrorCode failure = NewWorkingFile(); failure != ErrorCode::None) ReportError(failure);
  return Redraw::Full;
}

Redraw AutoRewind() {
  ReportError(ToggleAutoRewind());
  return Redraw::Full;
}

bool AuditionOn() { return Session.Audition != 0; }
bool AutoRewindOn() { return Session.AutoRewind != 0; }

// Shorthands for the table's rows.
constexpr CommandEntry Item(int16_t code, PullDown menu, const char* label, int hotKey, Redraw (*handler)()) {
  // The redraw field keeps its default, which RunCommand ignores when there is a handler.
  return {code, menu, label, hotKey, nullptr, nullptr, 0, nullptr, handler};
}

constexpr PullDown kFile = PullDown::File;
constexpr PullDown kEdit = PullDown::Edit;
constexpr PullDown kTransforms = PullDown::Transforms;
constexpr PullDown kOptions = PullDown::Options;

// Hot keys count characters from 0, not bytes: in " √ Auto Rewind " the R is at 8, two further
// than in the unchecked label, though √ takes several bytes in UTF-8.
const std::array kCommands = {
    Item(CmdNew, kFile, " New       ", 1, New),
    Item(CmdOpen, kFile, " Open      ", 1, OpenFile),
    CommandEntry{CmdSave, kFile, " Save      ", 1, nullptr, nullptr, 0, SaveAction, nullptr, Redraw::Light},
    CommandEntry{CmdSaveAs, kFile, " Save As   ", 6, nullptr, nullptr, 0, SaveAsAction, nullptr, Redraw::Full},
    Item(CmdDeleteFile, kFile, " Delete    ", 1, DeleteFile),
    Item(CmdExit, kFile, " Exit      ", 2, Exit),

    Item(CmdUndo, kEdit, " Undo            ", 1, Undo),
    Item(CmdCut, kEdit, " Cut             ", 3, ThenRewind<Cut>),
    Item(CmdCopy, kEdit, " Copy            ", 1, Editing<Copy>),
    Item(CmdPaste, kEdit, " Paste           ", 1, WithClipboard<Paste>),
    Item(CmdMixPaste, kEdit, " Mix Paste       ", 1, WithClipboard<MixPaste>),
    Item(CmdSelectAll, kEdit, " Select All      ", 1, Plain<SelectAll>),
    Item(CmdDelete, kEdit, " Delete          ", 1, ThenRewind<DeleteSelection>),
    Item(CmdErase, kEdit, " Erase           ", 1, ThenRewind<Erase>),
    Item(CmdTrim, kEdit, " Trim            ", 2, ThenRewind<Trim>),
    Item(CmdInsertSilence, kEdit, " Insert Silence  ", 1, ThenRewind<InsertSilence>),
    Item(CmdClipboardInfo, kEdit, " Clipboard Info  ", 2, Plain<ClipboardInfoCommand>),
    Item(CmdWaveView, kEdit, " Waveform View   ", 1, WaveViewCommand),

    Item(CmdFindPeak, kTransforms, " Find Peak   ", 1, Editing<FindPeakCommand>),
    Item(CmdNormalize, kTransforms, " Normalize   ", 1, Editing<NormalizeCommand>),
    Item(CmdScale, kTransforms, " Scale       ", 1, Editing<ScaleCommand>),

    CommandEntry{CmdAudition, kOptions, " Audition      ", 1, AuditionOn, " √ Audition    ", 3, nullptr,
                 Plain<ToggleAudition>},
    CommandEntry{CmdAutoRewind, kOptions, " Auto Rewind   ", 6, AutoRewindOn, " √ Auto Rewind ", 8, nullptr,
                 AutoRewind},
    Item(CmdSetUp, kOptions, " Set up        ", 1, SetUp),
};

}  // namespace

std::span<const CommandEntry> CommandTable() { return kCommands; }

// The pointer leads into the constant table, so it stays valid and the caller must not free it.
const CommandEntry* FindCommand(int16_t code) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

Redraw RunCommand(int16_t code) {
  const CommandEntry* entry = FindCommand(code);
  if (entry == nullptr) return Redraw::Light;  // no command
  // Save and Save As have no handler, since their pull-down action does the work; they yield the
  // table's redraw, Light and Full.
  return entry->handler != nullptr ? entry->handler() : entry->redraw;
}

void BeforeCommand() {
  StopTransport();
  // Comes after the stop and before the bar is drawn, so that the bar shows the final state.
  RewindAfterStop();
  ShowTransportState();  // the bar says Stopped while the command runs
}

void ApplyRedraw(Redraw redraw) {
  // The cases fall through on purpose: Full closes, builds and paints, Rebuild skips the closing,
  // and Light only refreshes the panel and paints.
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
