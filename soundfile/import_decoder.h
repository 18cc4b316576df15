#pragma once
// The decoders an import reads a file's sound through (libsndfile, FFmpeg's libraries, the
// player's own decoding of a compressed working file). All of them feed the one conversion into
// the copy (import.cpp).
#include <cstdint>
#include <vector>

#include "session/import_source.h"

// Where the channels of a file that does not say sound: the usual order for their count
// (WAV, FLAC and most others agree up to 8; beyond, the rest are not placed).
std::vector<ChannelRole> DefaultChannelRoles(int channels);

// Frames come in one of two forms. Narrow: 16-bit values, copied exactly (an 8-bit PCM source
// as (u8 - 128) << 8, a 16-bit source as it is). Wide: values with full scale 1.0, rounded to 16
// bits (every other source).
class ImportDecoder {
 public:
  virtual ~ImportDecoder() = default;
  // Reads up to frames frames of every channel, interleaved, into narrow or wide (whichever
  // the decoder's form is); the count read, 0 at the end, -1 when decoding failed.
  virtual int64_t Read(int16_t* narrow, double* wide, int64_t frames) = 0;
  // Why the last Read failed, or why the end came early: ErrSystem when a read of the file
  // failed (errno says how), ErrCorruptFile when its content does not decode, ErrNone at a
  // clean end.
  virtual int16_t Failure() const = 0;
  // How far the decoding is after frames frames, 0..100.
  virtual int Percent(int64_t frames) const {
    if (expectedFrames <= 0) return 0;
    return frames >= expectedFrames ? 100 : int(frames * 100 / expectedFrames);
  }

  int channels = 0;
  uint32_t rate = 0;
  bool narrow = false;
  bool eightBit = false;        // narrow frames of an 8-bit PCM source
  int64_t expectedFrames = -1;  // what the file states, for the percentage; -1 unknown
};
