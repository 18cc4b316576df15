/*
 * Plugs FailsNow into the seam that the file calls ask before they run, where it counts the call
 * and decides whether the armed injection fires. Injecting and counting share that one seam, so
 * clearing ends both.
 */
#include "platform/file_failure.h"

#include <atomic>
#include <cerrno>

namespace {

struct Injection {
  bool armed = false;
  int error = 0;
  FileCallKind kind = FileCallKind::Any;
  int skip = 0;
  bool persistent = false;
} gInjection;

constexpr int kKinds = int(FileCallKind::Sync) + 1;
std::atomic<bool> gCounting{false};
std::atomic<int> gCounts[kKinds];

void (*gFailureHook)(void*) = nullptr;
void* gFailureContext = nullptr;

bool FailsNow(FileCallKind kind) {
  // Counted before the injection is looked at, so calls that are made to fail are counted too.
  if (gCounting && int(kind) < kKinds) ++gCounts[int(kind)];
  if (!gInjection.armed) return false;
  if (gInjection.kind != FileCallKind::Any && gInjection.kind != kind) return false;
  if (gInjection.skip > 0) {
    --gInjection.skip;
    return false;
  }
  // Disarmed before the hook runs, so that a one-time failure cannot hit file calls the hook
  // makes.
  gInjection.armed = gInjection.persistent;
  if (gFailureHook != nullptr) gFailureHook(gFailureContext);
  // Set last, because the hook may change errno.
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
  gCounting = false;
  FileFailureSeam = nullptr;
}

void CountFileCalls() {
  for (std::atomic<int>& count : gCounts) count = 0;
  gCounting = true;
  FileFailureSeam = FailsNow;
}

int CountedFileCalls(FileCallKind kind) { return int(kind) < kKinds ? gCounts[int(kind)].load() : 0; }

void SetFileFailureHook(void (*hook)(void* context), void* context) {
  gFailureHook = hook;
  gFailureContext = context;
}
