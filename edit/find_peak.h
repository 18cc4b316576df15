#pragma once
// The loudest sample of the selection: its magnitude and the frame where it first occurs.
#include <cstdint>

// The result of a peak scan. For 8-bit samples the peak is the largest |b - 128| plus 128
// (128 for silence, up to 256 for a byte 0); for 16-bit samples it is the largest |s| (0 for
// silence), where -32768 counts as 32767 so that the peak stays a positive 16-bit number.
// location is the frame of the first sample with that magnitude, 0 when all are silent.
struct PeakResult {
  int16_t peak = 0;
  int32_t location = 0;
};

// Scans the frames of the SelectionRange (put in order by CheckEditableSelection) of the
// working file. LastError: 0 on success, 5 without a copy buffer, 1 for a file error.
bool FindPeak(PeakResult& result);
