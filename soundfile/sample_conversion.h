#pragma once
// Samples as a decoder delivers them, made into the samples of the program's PCM copy: 8-bit
// copies keep 8-bit sources exactly, 16-bit copies take 16-bit sources exactly and everything
// else rounded to the nearest 16-bit value (halves up) and clipped. Integer sources are worked
// out in integer arithmetic, floating-point ones in double precision; every loop is one that
// the compiler turns into vector code. Any decoder (libsndfile, FFmpeg) hands its blocks here.
#include <cstddef>
#include <cstdint>

enum class DecodedSamples {
  Int16,   // 16-bit signed; for 8-bit sources (u8 - 128) << 8, as libsndfile gives them
  Int32,   // 32-bit signed, the value in the high bits (24-bit sources: v << 8)
  Packed24,  // 24-bit signed in three bytes, little-endian (as WAV files hold them)
  Float,   // -1.0 .. 1.0 (beyond clips, NaN is silence)
  Double,  // the same in double precision
};

constexpr size_t DecodedSampleBytes(DecodedSamples kind) {
  return kind == DecodedSamples::Int16 ? 2 : kind == DecodedSamples::Packed24 ? 3 : kind == DecodedSamples::Double ? 8 : 4;
}

// Stores count samples into out: bytes (value + 128) when copyBits is 8 (the source must be
// 8-bit, given as Int16), otherwise little-endian 16-bit words.
void StoreDecodedSamples(DecodedSamples kind, const void* in, int64_t count, int copyBits, uint8_t* out);

// The same samples as values of full scale 1.0 (where channels are mixed or picked first).
void DecodedToUnit(DecodedSamples kind, const void* in, int64_t count, double* out);
