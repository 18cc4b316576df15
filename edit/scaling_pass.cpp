#include "edit/scaling_pass.h"

#include <algorithm>

#include "edit/new_copy.h"
#include "edit/peak_index.h"
#include "edit/range_copy.h"
#include "edit/sample_frames.h"
#include "edit/scale.h"
#include "edit/stream_copy.h"
#include "platform/files.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/copy_buffer.h"
#include "soundfile/file_info.h"
#include "soundfile/temp_files.h"

namespace {

// Moves remaining bytes from in to out a block at a time, each block scaled in place in one
// loop. Blocks are a multiple of 4 bytes, so that no sample or frame is split between two; a
// source that ends early ends the pass as done. written counts the bytes written.
bool ScaleStream(FileHandle in, FileHandle out, uint8_t* buffer, int64_t blockSize,
                 int64_t remaining, const ScaleRatio& ratio, int64_t& written) {
  while (remaining > 0) {
    int64_t got = FileRead(in, buffer, std::min(blockSize, remaining));
    if (got < 0) return false;
    if (got == 0) return true;
    ScaleBlock(buffer, size_t(got), ratio);
    if (FileWrite(out, buffer, got) != got) return false;
    written += got;
    remaining -= got;
    if (got < blockSize) return true;  // the last, shorter block
  }
  return true;
}

// Appends the scaled frames start..end of the working file to the new working copy.
bool AppendScaled(int32_t start, int32_t end, const ScaleRatio& ratio) {
  uint8_t* buffer = nullptr;
  uint32_t size = AcquireCopyBuffer(buffer);
  if (size == 0) {
    Session.LastError = ErrorCode::NoMemory;
    return false;
  }
  Session.LastError = ErrorCode::System;
  bool ok = false;
  OwnedFile in = FileOpenRead(WorkingDocument().WorkingFilePath, LinkRuleFor(WorkingDocument().WorkingFilePath));
  if (in != kNoFile) {
    OwnedFile out = OpenNewCopyAtEnd();
    if (out != kNoFile) {
      int64_t from = WorkingDataStart() + FrameBytes(start);
      int64_t written = 0;
      ok = FileSeek(in, from) == from &&
           ScaleStream(in, out, buffer, size & ~uint32_t(3), FrameBytes(int64_t(end) - start),
                       ratio, written);
      ok = CloseWrittenFile(out, ok);
      if (ok) IndexAppendScaledFrames(start, int32_t(written / FrameSize()), ratio);
    }
  }
  ReleaseCopyBuffer();
  return ok;
}

}  // namespace

bool ScaleSelection(int32_t num, int32_t den, bool normalize) {
  const Selection range = Session.SelectionRange;
  const int32_t count = WorkingDocument().FileInfo.sampleCount;
  ScaleRatio ratio = MakeScaleRatio(Session.CurrentFormat.bitsPerSample, num, den, normalize);
  if (!CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, range.start)) return false;
  if (!AppendScaled(range.start, range.end, ratio)) return false;
  Session.LastError = ErrorCode::None;
  if (range.end < count &&
      !CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, range.end, count)) {
    return false;
  }
  return FinishWorkingCopy();
}
