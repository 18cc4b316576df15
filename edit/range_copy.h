#pragma once
// The range copy: frames of the working file or of the clipboard file copied to a new
// clipboard file, into a new working copy, or onto the end of the new working copy.
#include <cstdint>

enum class CopyTarget {
  NewClipboard,         // replace the clipboard file
  NewWorkingCopy,       // create a new working copy: the working file's header, then the range
  AppendToWorkingCopy,  // add the range at the end of the new working copy
};

enum class CopySource {
  Clipboard,    // sample data start at byte 42 of the clipboard file
  WorkingFile,  // sample data start at the working file's header size
};

// Copies frames start..end (end exclusive) in the working file's layout. A range that runs past
// the end of the source stops there. LastError: 0 on success, else 1, 3 (end before start) or
// 5 (no copy buffer). The caller deletes a partial working copy or clipboard file.
bool CopyRange(CopyTarget target, CopySource source, int32_t start, int32_t end);
