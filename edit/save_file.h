#pragma once
// The file work of Save, Save As and File > Delete: the rename, sync, copy across file systems,
// mode, and what it leaves of Undo. Nothing here shows anything: the one question the work may
// need is asked through SaveQuestions, and the caller reports the returned code once (after a
// disk prompt the user aborted there is nothing more to tell).
#include <cstdint>
#include <functional>
#include <string>

#include "session/error_codes.h"

struct SaveQuestions {
  // The directory of path does not allow a new file beside it, while path itself may be
  // written: true to write over it in place (a write that fails part way damages it).
  std::function<bool(const std::string& path)> writeInPlace;
};

// Makes the working file's contents the file at path (a full path). A temporary working file is
// moved there (synced, renamed, or across file systems copied beside it and renamed over it)
// and becomes the user's own file with the mode of the file it replaced; the user's own working
// file is copied. The file at path is replaced only by a complete file, so a failed save leaves
// it as it was (the in-place write asked about excepted). A save over the undo file leaves
// nothing to undo. ErrorCode::None (Modified is then 0, and path is noted as seen); otherwise
// ErrorCode::Cancelled (the user would not have the file written over in place: nothing was
// written), or the code to report: ErrorCode::System (errno says why), ErrorCode::ForeignLink
// or ErrorCode::ReadOnlyFile (LastErrorPath names the file).
ErrorCode SaveWorkingFile(const std::string& path, const SaveQuestions& questions);

// True when path is the file the working file was converted from: replacing it with the copy
// loses what the copy did not keep.
bool ReplacesConvertedOriginal(const std::string& path);

// After a Save As under name: the document takes the name; the undo file, when it is an earlier
// state of the same file (not a file opened before it), follows it to the new name; the copy
// that has replaced its original holds nothing more to lose.
void NoteSavedUnderNewName(const std::string& name);

// File > Delete: deletes the file the user chose. ErrorCode::None, or ErrorCode::System (errno
// says why).
ErrorCode DeleteUserFile(const std::string& path);
