/*
 * Sums the clipboard's samples onto the working file's and appends the result to the new copy. The
 * copy must already exist with its header, because it is opened at its end. MixClipboardInto
 * borrows the copy buffer, and MixThrough fills one half from each file and writes back the mixed
 * half. Once the working samples run out, the rest of the clipboard is copied straight across.
 * Whatever is appended is also passed to the peak index, so file and index grow together.
 */
#include "edit/mix.h"

#include <algorithm>

#include "edit/clipboard.h"
#include "edit/new_copy.h"
#include "edit/peak_index.h"
#include "edit/sample_frames.h"
#include "edit/stream_copy.h"
#include "platform/samples.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/copy_buffer.h"
#include "soundfile/file_info.h"
#include "soundfile/temp_files.h"

namespace {

struct MixFiles {
  OwnedFile target;
  OwnedFile clipboard;
  OwnedFile working;
  int64_t workingAt = 0;    // the working file's read position
  int64_t workingEnd = 0;   // where its sample data end (a VOC file's terminator excluded)
};

OwnedFile OpenReadAt(const std::string& path, int64_t offset, LinkRule links) {
  OwnedFile file = FileOpenRead(path, links);
  if (file != kNoFile && FileSeek(file, offset) != offset) return OwnedFile();
  return file;
}

bool OpenMixFiles(MixFiles& files, int32_t position) {
  files.target = OpenNewCopyAtEnd();
  if (files.target == kNoFile) return false;
  files.clipboard = OpenReadAt(Session.ClipboardPath, kClipboardHeaderBytes, LinkRuleFor(Session.ClipboardPath));
  if (files.clipboard == kNoFile) return false;
  files.workingAt = WorkingDataStart() + FrameBytes(position);
  files.working = OpenReadAt(WorkingDocument().WorkingFilePath, files.workingAt, LinkRuleFor(WorkingDocument().WorkingFilePath));
  if (files.working == kNoFile) return false;
  int64_t length = FileLength(files.working);
  // The frames the file holds: neither a VOC terminator nor a WAV pad byte is a sample.
  files.workingEnd = std::min(length - (WorkingFileIsVoc() ? 1 : 0),
                              WorkingDataStart() + FrameBytes(WorkingDocument().FileInfo.sampleCount));
  // A negative length has already gone into workingEnd, but returning false keeps MixThrough from
  // using it.
  return length >= 0;
}

// Also runs after a failed open, when some handles may be closed already; a target that never
// opened makes the result false.
bool CloseMixFiles(MixFiles& files, bool ok) {
  files.clipboard.Close();
  files.working.Close();
  return files.target.IsOpen() ? CloseWrittenFile(files.target, ok) : false;
}

void MixHalves(const uint8_t* clip, uint8_t* work, int64_t bytes) {
  if (Session.CurrentFormat.bitsPerSample == 16) {
    MixSamples16(clip, work, bytes);
  } else {
    MixSamples8(clip, work, bytes);
  }
}

// The transfer with the buffer split in two halves of h bytes: clipboard first, working after.
bool MixThrough(MixFiles& files, uint8_t* buffer, int64_t h, int64_t remaining) {
  // Kept so that total - remaining later gives the clipboard bytes already used.
  const int64_t total = remaining;
  uint8_t* clipHalf = buffer;
  uint8_t* workHalf = buffer + h;
  int64_t mixed = 0, leftover = 0;
  while (remaining > 0) {
    int64_t want = std::min(h, remaining);
    int64_t c = FileRead(files.clipboard, clipHalf, want);
    // The clamp stops the read before a terminator or pad byte, and gives 0 when the position lies
    // at or past the end, so the whole pass becomes leftover.
    int64_t workingWant = std::clamp<int64_t>(files.workingEnd - files.workingAt, 0, want);
    int64_t w = workingWant > 0 ? FileRead(files.working, workHalf, workingWant) : 0;
    if (c < 0 || w < 0) return false;
    files.workingAt += w;
    // With 2-byte frames, c = 4000 and w = 1001 give w = 1000, 1000 bytes to mix and a leftover of
    // 3000. As c is now below h, this is the last pass.
    if (c > w) {  // the working data end in this pass: the rest of it stays unmixed
      w -= w % FrameSize();
      leftover = c - w;
      c = w;
    }
    remaining -= c;
    mixed = c;
    if (c == 0) break;
    MixHalves(clipHalf, workHalf, c);
    if (FileWrite(files.target, workHalf, c) != c) return false;
    IndexAppendWrittenBytes(workHalf, c);
    if (c < h) break;
  }
  // These clipboard bytes were read but not mixed; they must go out before the bulk copy, which
  // continues from the clipboard's read position behind them.
  if (leftover > 0) {
    if (FileWrite(files.target, clipHalf + mixed, leftover) != leftover) return false;
    IndexAppendWrittenBytes(clipHalf + mixed, leftover);
    remaining -= leftover;
  }
  if (remaining <= 0) return true;
  // The clipboard runs past the working file's end: the rest of it follows as it stands.
  bool inKernel = OnSameFileSystem(Session.ClipboardPath, WorkingDocument().NewCopyPath);
  int64_t copied = 0;
  if (!CopyFileSpan(files.clipboard, files.target, remaining, buffer, 2 * h, inKernel, &copied)) return false;
  // The first argument is the clipboard frame where the bulk copy began: 10000 bytes in total with
  // 6000 remaining and 2-byte frames give frame 2000.
  IndexAppendClipboardFrames(int32_t((total - remaining) / FrameSize()), int32_t(copied / FrameSize()));
  return true;
}

}  // namespace

// Silence is 128, so one bias is taken off the sum: 128 + 128 gives 128, while 200 + 200 gives 272
// and is limited to 255.
void MixSamples8(const uint8_t* clip, uint8_t* work, int64_t bytes) {
  for (int64_t i = 0; i < bytes; ++i) {
    int sum = int(work[i]) + int(clip[i]) - 128;
    work[i] = uint8_t(sum < 0 ? 0 : sum > 255 ? 255 : sum);
  }
}

void MixSamples16(const uint8_t* clip, uint8_t* work, int64_t bytes) {
  int64_t samples = bytes / 2;
  for (int64_t k = 0; k < samples; ++k) {
    // The sum is formed in 32 bits so that 30000 + 10000 reaches the limit of 32767 instead of
    // wrapping.
    int32_t sum = LoadSample16(work + 2 * k) + LoadSample16(clip + 2 * k);
    StoreSample16(work + 2 * k, int16_t(sum < -32767 ? -32767 : sum > 32767 ? 32767 : sum));
  }
}

bool MixClipboardInto(int32_t position, int32_t count) {
  Session.LastError = ErrorCode::System;
  EnsureClipboardPath();
  uint8_t* buffer = nullptr;
  uint32_t size = AcquireCopyBuffer(buffer);
  if (size == 0) {
    Session.LastError = ErrorCode::NoMemory;
    return false;
  }
  // Rounding down to a multiple of 4 keeps a 16-bit stereo frame from being split between passes:
  // a size of 65535 gives 32764.
  int64_t h = (size / 2) & ~int64_t(3);
  MixFiles files;
  bool ok = OpenMixFiles(files, position) && MixThrough(files, buffer, h, FrameBytes(count));
  // Closing comes before the verdict, since a failed close turns a finished mix into a failure.
  ok = CloseMixFiles(files, ok);
  ReleaseCopyBuffer();
  if (ok) Session.LastError = ErrorCode::None;
  return ok;
}
