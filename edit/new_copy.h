#pragma once
// The new working copy an edit builds in TempDir (NewCopyPath): appending to it, finishing
// it into the working file, and throwing it away when the edit fails.

#include "platform/files.h"

// Makes the new working copy: a new, empty, uniquely named file in TempDir, named by
// NewCopyPath and opened for reading and writing; kNoFile (with the reason in errno) when it
// cannot be made.
OwnedFile CreateNewCopy();
// The new copy's layout: the extended VOC layout or not, one chunk.
void PrepareNewCopy(int16_t vocExtended);
// Forgets the new copy's name (a conversion that made none).
void ForgetNewCopy();
// The working file becomes a new, empty file with the layout given (a recording's).
void CommitEmptyWorkingFile(int16_t vocExtended);
// Opens the new working copy for reading and writing at its end; kNoFile on failure.
OwnedFile OpenNewCopyAtEnd();

// Patches the lengths in the new copy's header for the working file's kind (VOC sound block
// length and terminator, or the two PCM WAV sizes), then makes it the working file
// (CommitWorkingCopy) and reads its format back (CheckSampleRate). On failure (LastError 1) the
// copy stays on disk for the caller to delete.
bool FinishWorkingCopy();

// Deletes the file at NewCopyPath, if any, and empties the path; errno is left as it was so
// that the failure can still be reported.
void DiscardNewWorkingCopy();
