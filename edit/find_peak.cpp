#include "edit/find_peak.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "edit/peak_index.h"
#include "edit/sample_frames.h"
#include "platform/samples.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/copy_buffer.h"

namespace {

constexpr int kSilence8 = 128;

// Magnitudes as Find Peak counts them: |b - 128| (0 to 128), and |s| with -32768 counted as
// 32767, so that the peak stays a positive 16-bit number.
int32_t Magnitude8(uint8_t b) { return b >= kSilence8 ? b - kSilence8 : kSilence8 - b; }
int32_t Magnitude16(int16_t s) { return std::min(s < 0 ? -int32_t(s) : int32_t(s), 32767); }

// The index of the first sample of the block whose magnitude is peak (the block has one).
size_t FirstAtPeak(const uint8_t* block, bool wide, int32_t peak) {
  size_t i = 0;
  if (wide) {
    while (Magnitude16(LoadSample16(block + 2 * i)) != peak) ++i;
  } else {
    while (Magnitude8(block[i]) != peak) ++i;
  }
  return i;
}

// The scan in file order, one piece of the selection at a time, strictly greater magnitudes
// winning so that the earliest of equal peaks does. A piece is looked into only when its
// largest magnitude beats the best found; a run whose extremes the index gave (no bytes) is
// read only when it holds the peak of the whole selection, once the walk is over.
struct PeakScan {
  bool wide = false;
  int channels = 1;
  int32_t max = 0;
  int64_t maxAt = 0;  // the sample (counted one per channel from the file's start) of max
  int32_t unreadStart = -1, unreadFrames = 0;  // the run holding max, when not read yet

  int32_t MagnitudeOf(const SampleExtremes& e) const {
    int32_t m = int32_t(e.Magnitude());
    return wide ? std::min(m, 32767) : m;  // -32768 counts as 32767
  }
  void Take(const FramePiece& piece) {
    int32_t m = MagnitudeOf(piece.extremes);
    if (m <= max) return;
    max = m;
    unreadStart = piece.bytes != nullptr ? -1 : piece.start;
    unreadFrames = piece.frames;
    if (piece.bytes != nullptr) maxAt = int64_t(piece.start) * channels + int64_t(FirstAtPeak(piece.bytes, wide, m));
  }
  // Finds the first sample of max in the run the index gave it for, a buffer at a time.
  bool Locate(uint8_t* buffer, int64_t bufferFrames) {
    if (unreadStart < 0) return true;
    for (int32_t at = unreadStart, end = unreadStart + unreadFrames; at < end;) {
      int64_t got = ReadWorkingFrames(at, int32_t(std::min<int64_t>(bufferFrames, end - at)), buffer);
      if (got < 0) return false;
      if (got == 0) break;
      if (MagnitudeOf(MeasureFrames(buffer, got, wide ? 16 : 8, channels)) == max) {
        maxAt = int64_t(at) * channels + int64_t(FirstAtPeak(buffer, wide, max));
        return true;
      }
      at += int32_t(got);
    }
    errno = EIO;  // the run does not hold what its entry says
    return false;
  }
};

}  // namespace

bool FindPeak(PeakResult& result) {
  const Selection range = Session.SelectionRange;
  PeakScan scan;
  scan.wide = Session.CurrentFormat.bitsPerSample == 16;
  scan.channels = WorkingChannels();
  Session.LastError = ErrorCode::System;
  uint8_t* buffer = nullptr;
  uint32_t size = AcquireCopyBuffer(buffer);
  if (size == 0) {
    Session.LastError = ErrorCode::NoMemory;
    return false;
  }
  int64_t frameBytes = FrameSize();
  bool ok = VisitWorkingFrames(range.start, range.end, buffer, size, [&](const FramePiece& piece) { scan.Take(piece); }) &&
            scan.Locate(buffer, size / frameBytes);
  ReleaseCopyBuffer();
  if (!ok) return false;
  result.location = int32_t(scan.maxAt / scan.channels);
  result.peak = int16_t(scan.wide ? scan.max : scan.max + kSilence8);
  Session.LastError = ErrorCode::None;
  return true;
}
