#pragma once
// The pass of Normalize and Scale: a new working copy in which the frames of the selection are
// multiplied by num / den and every other frame is copied unchanged.
#include <cstdint>

// Builds the new working copy from the working file (the frames before the SelectionRange, the
// selection scaled 4 bytes at a time through the buffered streams, the frames after it) and
// makes it the working file with FinishWorkingCopy. The selection must have passed
// CheckEditableSelection. LastError: 0 on success, else 1 or 5; a new working copy left behind
// by a failure is the caller's to delete.
bool ScaleSelection(int32_t num, int32_t den, bool normalize);
