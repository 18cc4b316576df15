#include "edit/find_peak.h"

#include <algorithm>
#include <cstddef>

#include "edit/sample_frames.h"
#include "platform/files.h"
#include "platform/samples.h"
#include "platform/sound/sample_peaks.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/copy_buffer.h"
#include "soundfile/file_info.h"
#include "soundfile/temp_files.h"

namespace {

constexpr int kSilence8 = 128;

// The running maximum of the scan and the sample count (one per channel) where it was found.
struct PeakScan {
  int32_t max = 0;
  int64_t maxAt = 0;
  int64_t counter = 0;
};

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

// One block in file order. The block's largest magnitude comes from the one block peak scan
// (the level meter's and the overview's too); only when it beats the running maximum is the
// block searched again for the first sample that has it, so that the earliest of equal peaks
// wins.
void ScanBlock(PeakScan& scan, const uint8_t* block, size_t bytes, bool wide) {
  size_t samples = wide ? bytes / 2 : bytes;
  int32_t blockMax = int32_t(BlockPeak(block, bytes, wide ? 16 : 8));
  if (wide) blockMax = std::min(blockMax, 32767);  // -32768 counts as 32767
  if (blockMax > scan.max) {
    scan.max = blockMax;
    scan.maxAt = scan.counter + int64_t(FirstAtPeak(block, wide, blockMax));
  }
  scan.counter += int64_t(samples);
}

bool ScanFile(FileHandle file, uint8_t* buffer, int64_t blockSize, int64_t remaining, bool wide,
              PeakScan& scan) {
  while (remaining > 0) {
    int64_t got = FileRead(file, buffer, std::min(blockSize, remaining));
    if (got < 0) return false;
    if (got == 0) return true;  // the file ended: what was read counts
    remaining -= got;
    ScanBlock(scan, buffer, size_t(got), wide);
    if (got < blockSize) return true;
  }
  return true;
}

}  // namespace

bool FindPeak(PeakResult& result) {
  const SelectionFrames range = Session.SelectionRange;
  const bool wide = Session.CurrentFormat.bitsPerSample == 16;
  PeakScan scan;
  scan.counter = int64_t(range.start) * WorkingChannels();
  Session.LastError = ErrSystem;
  FileHandle file = FileOpenRead(Session.WorkingFilePath, LinkRuleFor(Session.WorkingFilePath));
  if (file == kNoFile) return false;
  int64_t offset = WorkingDataStart() + FrameBytes(range.start);
  bool ok = FileSeek(file, offset) == offset;
  uint8_t* buffer = nullptr;
  uint32_t size = ok ? AcquireCopyBuffer(buffer) : 0;
  if (ok && size == 0) {
    Session.LastError = ErrNoMemory;
    ok = false;
  }
  if (ok) {
    ok = ScanFile(file, buffer, size & ~uint32_t(3), FrameBytes(int64_t(range.end) - range.start),
                  wide, scan);
    ReleaseCopyBuffer();
  }
  FileClose(file);
  if (!ok) return false;
  result.location = int32_t(scan.maxAt / WorkingChannels());
  result.peak = int16_t(wide ? scan.max : scan.max + kSilence8);
  Session.LastError = ErrNone;
  return true;
}
