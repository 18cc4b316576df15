#pragma once
// The Edit menu's edits, each whole: its checks, the copy steps into a new working copy (or a
// new clipboard), the finish, the clean-up after a failure (the partial working copy, and the
// clipboard file when the edit had begun to rewrite it), and the selection afterwards. Each
// returns ErrorCode::None when the change was made, otherwise the ErrorCode to report (also in
// LastError); nothing is shown. The edits work on the SelectionRange and the clipboard file.
#include <cstdint>
#include <functional>

#include "session/error_codes.h"

// Called by an edit once its checks have passed, right before the work that takes a while: the
// command's handler puts up its please-wait box there. An edit that a check refuses returns
// without calling it; an empty one is not called.
using BeforeWork = std::function<void()>;
inline void StartWork(const BeforeWork& started) {
  if (started) started();
}

// Cut: the frames before the selection, the selection onto a new clipboard, the frames after
// it; an empty selection is left at its start. Copy: the selection onto a new clipboard, the
// file as it is. Both refuse what CheckEditableSelection refuses; a failure after the clipboard
// was begun leaves no clipboard.
ErrorCode CutSelection();
ErrorCode CopySelection();

// Paste inserts the clipboard's frames at the selection start; Mix Paste mixes them in from
// there (past the end the rest of the clipboard follows unmixed). The selection stays. First
// the clipboard is checked (ErrorCode::System when it cannot be read, ErrorCode::ClipboardEmpty
// when there is none or it holds no frames, ErrorCode::IncompatibleClipboard when its bits or
// channels differ from a non-empty working file); then started is called. An empty working file
// first becomes a new empty file in the clipboard's format, which is the format for new files
// too (put back when that file cannot be made). An empty selection only marks the place.
ErrorCode PasteClipboard(const BeforeWork& started = {});
ErrorCode MixPasteClipboard(const BeforeWork& started = {});

// Select All: the whole file.
void SelectWholeFile();

// Delete: the selection out of the file, an empty selection left at its start; the clipboard
// stays.
ErrorCode DeleteSelectedFrames();
// Erase: the selection onto a new clipboard and silence of its length in its place; the
// selection stays on the silence.
ErrorCode EraseSelection();
// Trim: only the selection is kept; it becomes the whole file and the position goes to 0.
ErrorCode TrimToSelection();

// What Insert Silence refuses before it asks for a length: a file too long to edit, a
// compressed file, an unconverted multi-chunk VOC file, a header rate the program cannot
// describe. ErrorCode::None when the length may be asked for.
ErrorCode CheckSilenceInsertable();
// Insert Silence of hundredths of a second at the working file's rate, at the selection start
// as it stands (not put in order); the selection moves behind the silence. A file too long to
// edit is refused before started; then the transport stops (StopAndRewind).
ErrorCode InsertSilenceAtSelection(int32_t hundredths, const BeforeWork& started = {});
