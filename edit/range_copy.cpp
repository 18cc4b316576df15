#include "edit/range_copy.h"

#include <cerrno>

#include "edit/clipboard.h"
#include "edit/new_copy.h"
#include "edit/peak_index.h"
#include "edit/sample_frames.h"
#include "edit/stream_copy.h"
#include "platform/layouts/sound_header.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/copy_buffer.h"
#include "soundfile/file_info.h"
#include "soundfile/temp_files.h"

namespace {

// Deletes the old clipboard file and points ClipboardPath at TempDir. A file of the user's
// already at the new place is removed too, so that the exclusive creation below can succeed
// while never writing through a link planted there; another user's is never removed.
void PrepareClipboardPath() {
  std::string old = Session.ClipboardPath;
  if (!old.empty()) FileDeleteOwn(old);
  Session.ClipboardPath = Session.TempDir + kClipboardFileName;
  if (Session.ClipboardPath != old) FileDeleteOwn(Session.ClipboardPath);
}

OwnedFile OpenNewClipboard(int32_t start, int32_t end) {
  OwnedFile file = FileCreateExclusive(Session.ClipboardPath);
  if (file == kNoFile) {
    // Still there after the removal above: another user's file (a link, a pipe) in a shared
    // temp directory. It is left alone, and the user told where.
    if (errno == EEXIST) SetErrorWithPath(ErrorCode::ClipboardNameTaken, Session.ClipboardPath);
    return OwnedFile();
  }
  if (!WriteClipboardHeader(file, MakeClipboardHeader(start, end))) return OwnedFile();
  return file;
}

OwnedFile OpenNewWorkingCopy() {
  PrepareNewCopy(WorkingDocument().WorkingVocExtended);
  OwnedFile file = CreateNewCopy();
  if (file == kNoFile) return OwnedFile();
  if (WorkingDocument().WorkingHeader != nullptr && !WorkingDocument().WorkingHeader->WriteHeader(file)) return OwnedFile();
  return file;
}

OwnedFile OpenTarget(CopyTarget target, int32_t start, int32_t end) {
  switch (target) {
    case CopyTarget::NewClipboard: return OpenNewClipboard(start, end);
    case CopyTarget::NewWorkingCopy: return OpenNewWorkingCopy();
    case CopyTarget::AppendToWorkingCopy: return OpenNewCopyAtEnd();
  }
  return OwnedFile();
}

const std::string& SourcePath(CopySource source) {
  return source == CopySource::Clipboard ? Session.ClipboardPath : WorkingDocument().WorkingFilePath;
}

// The source opened read-only and moved to the first byte of frame start.
OwnedFile OpenSourceAt(CopySource source, int32_t start) {
  bool clipboard = source == CopySource::Clipboard;
  OwnedFile file = FileOpenRead(SourcePath(source), LinkRuleFor(SourcePath(source)));
  if (file == kNoFile) return OwnedFile();
  int64_t offset = (clipboard ? kClipboardHeaderBytes : WorkingDataStart()) + FrameBytes(start);
  if (FileSeek(file, offset) != offset) return OwnedFile();
  return file;
}

const std::string& TargetPath(CopyTarget target) {
  return target == CopyTarget::NewClipboard ? Session.ClipboardPath : WorkingDocument().NewCopyPath;
}

// The frames that were copied go into the target's peak index.
void IndexCopiedFrames(CopyTarget target, CopySource source, int32_t start, int32_t frames) {
  if (target == CopyTarget::NewClipboard) {
    IndexNewClipboard(start, frames);
  } else if (source == CopySource::WorkingFile) {
    IndexAppendWorkingFrames(start, frames);
  } else {
    IndexAppendClipboardFrames(start, frames);
  }
}

bool CopyThrough(uint8_t* buffer, uint32_t size, CopyTarget target, CopySource source,
                 int32_t start, int32_t end) {
  OwnedFile out = OpenTarget(target, start, end);
  if (out == kNoFile) return false;
  OwnedFile in = OpenSourceAt(source, start);
  bool ok = in != kNoFile;
  int64_t copied = 0;
  if (ok) {
    bool inKernel = OnSameFileSystem(SourcePath(source), TargetPath(target));
    ok = CopyFileSpan(in, out, FrameBytes(int64_t(end) - start), buffer, size, inKernel, &copied);
    in.Close();
  }
  if (!CloseWrittenFile(out, ok)) return false;
  // A range that runs past the source's end copied fewer frames.
  IndexCopiedFrames(target, source, start, int32_t(copied / FrameSize()));
  return true;
}

}  // namespace

bool CopyRange(CopyTarget target, CopySource source, int32_t start, int32_t end) {
  Session.LastError = ErrorCode::System;
  if (target == CopyTarget::NewClipboard) {
    PrepareClipboardPath();
  } else if (source == CopySource::Clipboard) {
    EnsureClipboardPath();
  }
  if (end < start) {
    Session.LastError = ErrorCode::RangeNotValid;
    return false;
  }
  uint8_t* buffer = nullptr;
  uint32_t size = AcquireCopyBuffer(buffer);
  if (size == 0) {
    Session.LastError = ErrorCode::NoMemory;
    return false;
  }
  bool ok = CopyThrough(buffer, size, target, source, start, end);
  ReleaseCopyBuffer();
  if (ok) Session.LastError = ErrorCode::None;
  return ok;
}
