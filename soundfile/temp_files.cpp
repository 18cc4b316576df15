#include "soundfile/temp_files.h"

#include "platform/files.h"
#include "session/session_state.h"
#include "soundfile/run_files.h"

std::string CreateTempFile() {
  std::string dir = Session.TempDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return CreateUniqueFile(dir, RunFilePrefix(dir));
}
