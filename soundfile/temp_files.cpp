#include "soundfile/temp_files.h"

#include <cerrno>

#include "platform/files.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/run_files.h"

std::string CreateTempFile() {
  std::string dir = Session.TempDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::string path = CreateUniqueFile(dir, RunFilePrefix(dir));
  // The directory itself is the trouble (gone, not a directory, not writable), not the disk.
  if (path.empty() && !IsWritableDirectory(dir)) {
    int error = errno;
    SetErrorWithPath(ErrTempDirUnusable, dir);
    errno = error;
  }
  return path;
}
