#include "platform/file_failure.h"

#include <cerrno>

namespace {

struct Injection {
  bool armed = false;
  int error = 0;
  FileCallKind kind = FileCallKind::Any;
  int skip = 0;
  bool persistent = false;
} gInjection;

bool FailsNow(FileCallKind kind) {
  if (!gInjection.armed) return false;
  if (gInjection.kind != FileCallKind::Any && gInjection.kind != kind) return false;
  if (gInjection.skip > 0) {
    --gInjection.skip;
    return false;
  }
  gInjection.armed = gInjection.persistent;
  errno = gInjection.error;
  return true;
}

}  // namespace

void InjectFileFailure(int error, FileCallKind kind, int skip, bool persistent) {
  gInjection = {true, error, kind, skip, persistent};
  FileFailureSeam = FailsNow;
}

void ClearFileFailure() {
  gInjection = {};
  FileFailureSeam = nullptr;
}
