#include "edit/save_file.h"

#include <cerrno>

#include "platform/files.h"
#include "session/document_rules.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/copy_file.h"
#include "soundfile/paths.h"
#include "soundfile/seen_files.h"
#include "soundfile/temp_files.h"

namespace {

// Refuses a save that would write through another user's link in a shared directory (the
// kernel itself would not follow it) or replace a file the user may not write.
ErrorCode SaveTargetRefusal(const std::string& path) {
  std::string target = ReplacedPath(path);
  std::string foreign = ForeignSharedLink(path);
  if (!foreign.empty()) {
    SetErrorWithPath(ErrorCode::ForeignLink, foreign);
  } else if (IsReadOnlyFile(target)) {
    SetErrorWithPath(ErrorCode::ReadOnlyFile, target);
  } else {
    return ErrorCode::None;
  }
  return Session.LastError;
}

// True when a save to target failed (errno says why) only because its directory refuses a new
// file, while the file itself may be written.
bool OnlyTheDirectoryRefuses(const std::string& target) {
  int error = errno;
  bool refused = (error == EACCES || error == EPERM) && StatPath(target).isRegular && !IsReadOnlyFile(target) &&
                 !IsWritableDirectory(DirectoryPart(target));
  errno = error;
  return refused;
}

// Writes over the file itself once the user agrees: for a directory that refuses a new file
// beside it.
ErrorCode WriteInPlaceIfAllowed(const std::string& path, const SaveQuestions& questions) {
  if (!questions.writeInPlace || !questions.writeInPlace(path)) return ErrorCode::Cancelled;
  return CopyFileInPlace(path, DocumentForRules().WorkingFilePath) ? ErrorCode::None : ErrorCode::System;
}

// Moves the temporary working file to path. The rename replaces an existing file at once;
// across file systems the contents are copied beside the target and renamed over it.
ErrorCode MoveWorkingFileTo(const std::string& path, const SaveQuestions& questions) {
  SessionState& s = Session;
  Document& doc = DocumentForRules();
  std::string target = ReplacedPath(path);
  uint32_t mode = SavedFileMode(target);
  // The rename would move whatever stands at the temporary file's name, a link or a pipe put
  // there included, into the user's place: only the program's own file goes.
  OwnedFile own = FileOpenRead(doc.WorkingFilePath, LinkRuleFor(doc.WorkingFilePath));
  if (own == kNoFile) return ErrorCode::System;
  FileSync(own);  // on the disk before it replaces the old file
  own.Close();
  if (FileRename(doc.WorkingFilePath, target)) {
    FileSetMode(target, mode);  // a temporary file is private; the saved one is the user's
  } else {
    if (OnlyTheDirectoryRefuses(target)) {
      if (ErrorCode written = WriteInPlaceIfAllowed(target, questions); written != ErrorCode::None) return written;
    } else if (errno != EXDEV || !CopyFile(target, doc.WorkingFilePath)) {
      return ErrorCode::System;
    }
    FileDelete(doc.WorkingFilePath);
    if (s.CriticalAbort != 0) return ErrorCode::System;
  }
  doc.WorkingFilePath = path;
  doc.KeepWorkingFile = 1;
  return ErrorCode::None;
}

// The file at path now holds the working file's state: an undo state under the same name is no
// longer what the disk holds.
void Saved(const std::string& path) {
  Document& doc = DocumentForRules();
  doc.Modified = 0;
  if (doc.UndoDisplayName == path) doc.UndoModified = 1;
}

}  // namespace

ErrorCode SaveWorkingFile(const std::string& path, const SaveQuestions& questions) {
  Document& doc = DocumentForRules();
  if (path == doc.WorkingFilePath || SameFile(path, doc.WorkingFilePath)) {
    Saved(path);
    return ErrorCode::None;
  }
  if (ErrorCode refusal = SaveTargetRefusal(path); refusal != ErrorCode::None) return refusal;
  bool overUndoFile = !doc.UndoFilePath.empty() && (path == doc.UndoFilePath || SameFile(path, doc.UndoFilePath));
  if (doc.KeepWorkingFile) {
    if (!CopyFile(path, doc.WorkingFilePath)) {
      if (!OnlyTheDirectoryRefuses(ReplacedPath(path))) return ErrorCode::System;
      if (ErrorCode written = WriteInPlaceIfAllowed(path, questions); written != ErrorCode::None) return written;
    }
  } else if (ErrorCode moved = MoveWorkingFileTo(path, questions); moved != ErrorCode::None) {
    return moved;
  }
  NoteFileSeen(path);
  if (overUndoFile) {
    // The undo file now holds what was just saved: there is nothing left to go back to.
    doc.UndoFilePath.clear();
    doc.KeepUndoFile = 0;
    doc.UndoAvailable = 0;
  }
  Saved(path);
  return ErrorCode::None;
}

bool ReplacesConvertedOriginal(const std::string& path) {
  const std::string& original = DocumentForRules().ConvertedFrom.path;
  return !original.empty() && (path == original || SameFile(path, original));
}

void NoteSavedUnderNewName(const std::string& name) {
  Document& doc = DocumentForRules();
  std::string previousName = doc.DisplayName;
  doc.DisplayName = name;
  if (doc.UndoDisplayName == previousName && doc.UndoSaveAsFirst == doc.SaveAsFirst) {
    doc.UndoDisplayName = doc.DisplayName;
    doc.UndoSaveAsFirst = 0;
    doc.UndoModified = 1;  // the new name holds the saved state, not this earlier one
  }
  doc.SaveAsFirst = 0;
  if (ReplacesConvertedOriginal(doc.DisplayName)) doc.ConvertedFrom = {};
}

ErrorCode DeleteUserFile(const std::string& path) { return FileDelete(path) ? ErrorCode::None : ErrorCode::System; }
