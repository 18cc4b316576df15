#include "edit/scaling_pass.h"

#include <algorithm>

#include "edit/block_stream.h"
#include "edit/new_copy.h"
#include "edit/range_copy.h"
#include "edit/sample_frames.h"
#include "edit/scale.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"

namespace {

constexpr int64_t kStepBytes = 4;  // two 16-bit mono samples, a 16-bit stereo frame, four bytes

// Moves remaining bytes from the reader to the writer a step at a time, scaling each step. A
// reader that ends early ends the pass as done.
bool ScaleStream(BlockStreams& streams, int64_t remaining, const ScaleRatio& ratio) {
  uint8_t step[kStepBytes];
  while (remaining > 0) {
    int64_t wanted = std::min(kStepBytes, remaining);
    int64_t got = ReadBlockBytes(streams.reader, step, wanted);
    if (got < 0) return false;
    if (got == 0) return true;
    ScaleBlock(step, size_t(got), ratio);
    if (WriteBlockBytes(streams.writer, step, got) != got) return false;
    remaining -= got;
    if (got < wanted) return true;  // the last, shorter step
  }
  return true;
}

// Appends the scaled frames start..end of the working file to the new working copy.
bool AppendScaled(int32_t start, int32_t end, const ScaleRatio& ratio) {
  BlockStreams streams;
  Session.LastError =
      int16_t(OpenBlockStreams(streams, Session.WorkingFilePath, Session.NewCopyPath));
  if (Session.LastError != ErrNone) return false;
  Session.LastError = ErrSystem;
  int64_t from = WorkingDataStart() + FrameBytes(start);
  bool ok = PositionWriter(streams.writer, 0, SeekFrom::End) >= 0 &&
            PositionReader(streams.reader, from, SeekFrom::Start) == from &&
            ScaleStream(streams, FrameBytes(int64_t(end) - start), ratio);
  bool closed = CloseBlockStreams(streams);
  return ok && closed;
}

}  // namespace

bool ScaleSelection(int32_t num, int32_t den, bool normalize) {
  const SelectionFrames range = Session.SelectionRange;
  const int32_t count = Session.FileInfo.sampleCount;
  ScaleRatio ratio = MakeScaleRatio(Session.CurrentFormat.bitsPerSample, num, den, normalize);
  if (!CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, range.start)) return false;
  if (!AppendScaled(range.start, range.end, ratio)) return false;
  Session.LastError = ErrNone;
  if (range.end < count &&
      !CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, range.end, count)) {
    return false;
  }
  return FinishWorkingCopy();
}
