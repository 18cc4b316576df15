/*
 * Lengthens the new working copy by a run of silent frames. The copy buffer is filled once with
 * the silent byte and written repeatedly. The peak index learns of the frames only after the file
 * has closed without error.
 */
#include "edit/silence.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "edit/new_copy.h"
#include "edit/peak_index.h"
#include "edit/sample_frames.h"
#include "edit/stream_copy.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/copy_buffer.h"

namespace {

bool WriteSilence(FileHandle file, int64_t bytes) {
  uint8_t* buffer = nullptr;
  uint32_t size = AcquireCopyBuffer(buffer);
  if (size == 0) {
    errno = ENOMEM;
    return false;
  }
  // Rounded down to a multiple of 4, the size of a 16-bit stereo frame: 1023 bytes would give
  // 1020.
  int64_t block = size & ~uint32_t(3);
  std::memset(buffer, SilenceValue(Session.CurrentFormat.bitsPerSample), size_t(std::min(block, bytes)));
  bool ok = true;
  while (ok && bytes > 0) {
    int64_t chunk = std::min(block, bytes);
    ok = FileWrite(file, buffer, chunk) == chunk;
    bytes -= chunk;
  }
  ReleaseCopyBuffer();
  return ok;
}

}  // namespace

uint8_t SilenceValue(int16_t bitsPerSample) { return bitsPerSample <= 8 ? 0x80 : 0x00; }

bool AppendSilence(int32_t count) {
  if (count == 0) return true;
  // Set first, so that each early return below reports it.
  Session.LastError = ErrorCode::System;
  OwnedFile file = OpenNewCopyAtEnd();
  if (file == kNoFile) return false;
  bool ok = true;
  if (FileLength(file) <= 0) {  // not even a header: the copy was never started
    errno = EINVAL;
    ok = false;
  }
  ok = ok && WriteSilence(file, FrameBytes(count));
  if (!CloseWrittenFile(file, ok)) return false;
  IndexAppendSilence(count);
  Session.LastError = ErrorCode::None;
  return true;
}
