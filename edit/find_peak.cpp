#include "edit/find_peak.h"

#include <algorithm>
#include <cstddef>

#include "edit/sample_frames.h"
#include "platform/files.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/copy_buffer.h"
#include "soundfile/file_info.h"

namespace {

constexpr int kSilence8 = 128;

// The running maximum of the scan and the sample count (one per channel) where it was found.
struct PeakScan {
  int32_t max = 0;
  int64_t maxAt = 0;
  int64_t counter = 0;
};

int Magnitude8(const uint8_t* p) { return *p >= kSilence8 ? *p - kSilence8 : kSilence8 - *p; }

// |s| of a little-endian 16-bit sample; -32768 counts as 32767, its nearest positive value.
int Magnitude16(const uint8_t* p) {
  int s = int16_t(uint16_t(p[0] | (p[1] << 8)));
  return s < 0 ? std::min(-s, 32767) : s;
}

// One block in file order. The largest magnitude of the block is found first (a loop without
// branches); only when it beats the running maximum is the block searched again for the first
// sample that has it, so that the earliest of equal peaks wins.
template <int (*Magnitude)(const uint8_t*), size_t kSampleBytes>
void ScanBlock(PeakScan& scan, const uint8_t* block, size_t bytes) {
  size_t samples = bytes / kSampleBytes;
  int blockMax = 0;
  for (size_t i = 0; i < samples; ++i) {
    blockMax = std::max(blockMax, Magnitude(block + i * kSampleBytes));
  }
  if (blockMax > scan.max) {
    size_t first = 0;
    while (Magnitude(block + first * kSampleBytes) != blockMax) ++first;
    scan.max = blockMax;
    scan.maxAt = scan.counter + int64_t(first);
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
    if (wide) {
      ScanBlock<Magnitude16, 2>(scan, buffer, size_t(got));
    } else {
      ScanBlock<Magnitude8, 1>(scan, buffer, size_t(got));
    }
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
  FileHandle file = FileOpenRead(Session.WorkingFilePath);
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
