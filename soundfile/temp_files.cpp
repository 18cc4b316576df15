#include "soundfile/temp_files.h"

#include <cerrno>
#include <deque>

#include "platform/files.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/run_files.h"

namespace {

// The open handles of files whose names are gone, oldest first.
std::deque<OwnedFile> gDeleting;

}  // namespace

LinkRule LinkRuleFor(const std::string& path) {
  const SessionState& s = Session;
  bool own = !path.empty() &&
             (path == s.ClipboardPath || path == WorkingDocument().NewCopyPath || (path == WorkingDocument().WorkingFilePath && WorkingDocument().KeepWorkingFile == 0) ||
              (path == WorkingDocument().UndoFilePath && WorkingDocument().KeepUndoFile == 0));
  return own ? LinkRule::Refuse : LinkRule::Follow;
}

std::string CreateTempFile() {
  std::string dir = Session.TempDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::string path = CreateUniqueFile(dir, RunFilePrefix(dir));
  // The directory itself is the trouble (gone, not a directory, not writable), not the disk.
  if (path.empty() && !IsWritableDirectory(dir)) {
    int error = errno;
    SetErrorWithPath(ErrorCode::TempDirUnusable, dir);
    errno = error;
  }
  return path;
}

void DeleteFileInSteps(const std::string& path) {
  OwnedFile file = FileUnlinkKeepingData(path);
  if (file.IsOpen()) gDeleting.push_back(std::move(file));
}

bool ContinueDeletingFiles() {
  if (gDeleting.empty()) return false;
  FileHandle file = gDeleting.front();
  int64_t length = FileLength(file);
  if (length > kDeleteStepBytes && FileShortenTo(file, length - kDeleteStepBytes)) return true;
  gDeleting.pop_front();  // closed: the system frees what is left
  return true;
}

void FinishDeletingFiles() {
  gDeleting.clear();
}
