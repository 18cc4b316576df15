#pragma once
// Test library: makes one chosen file call fail, to show how each caller copes, and counts the
// file calls of each kind.
#include "platform/files.h"

// The (skip+1)-th file call of the given kind from now fails with error, once; with persistent
// every later call of that kind fails too, until ClearFileFailure (a disk that stays full).
void InjectFileFailure(int error, FileCallKind kind = FileCallKind::Any, int skip = 0, bool persistent = false);
void ClearFileFailure();
// Called at the moment the injected failure fires (to look at the files then); null for none.
void SetFileFailureHook(void (*hook)(void* context), void* context);
// Counts the file calls of each kind from now on, from any thread, until ClearFileFailure (an
// injected failure goes on as before).
void CountFileCalls();
int CountedFileCalls(FileCallKind kind);
