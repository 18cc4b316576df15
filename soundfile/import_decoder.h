#pragma once
// The decoders an import reads a file's sound through (libsndfile, FFmpeg's libraries, the
// player's own decoding of a compressed working file). All of them feed the one conversion into
// the copy (import.cpp).
#include <cstdint>
#include <vector>

#include "session/error_codes.h"
#include "session/import_source.h"
#include "soundfile/sample_conversion.h"

// Where the channels of a file that does not say sound: the usual order for their count
// (WAV, FLAC and most others agree up to 8; beyond, the rest are not placed).
std::vector<ChannelRole> DefaultChannelRoles(int channels);

// Frames come in the decoder's kind of samples (sample_conversion.h): 16-bit values are copied
// exactly (an 8-bit PCM source as (u8 - 128) << 8, a 16-bit source as it is); wider integers and
// floating point are rounded to 16 bits.
class ImportDecoder {
 public:
  virtual ~ImportDecoder() = default;
  // Reads up to frames frames of every channel, interleaved, into a block of samples of the
  // decoder's kind; the count read, 0 at the end, -1 when decoding failed.
  virtual int64_t Read(void* into, int64_t frames) = 0;
  // Why the last Read failed, or why the end came early: ErrorCode::System when a read of the
  // file failed (errno says how), ErrorCode::CorruptFile when its content does not decode,
  // ErrorCode::None at a clean end.
  virtual ErrorCode Failure() const = 0;
  // How far the decoding is after frames frames, 0..100.
  virtual int Percent(int64_t frames) const {
    if (expectedFrames <= 0) return 0;
    return frames >= expectedFrames ? 100 : int(frames * 100 / expectedFrames);
  }

  int channels = 0;
  uint32_t rate = 0;
  DecodedSamples kind = DecodedSamples::Double;
  bool eightBit = false;        // Int16 frames of an 8-bit PCM source
  int64_t expectedFrames = -1;  // what the file states, for the percentage; -1 unknown
};
