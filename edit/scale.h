#pragma once
// Multiplying samples by num / den in integer arithmetic, with the results limited to the
// sample range: the arithmetic of Normalize and Scale.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"

// The ratio of one pass, worked out once for the working file's sample width.
struct ScaleRatio {
  int16_t bits = 0;
  int32_t num = 0;
  int32_t divisor = 1;
  // 16-bit samples: a quotient q = x / divisor of 0 <= x < 2^31 is (x * reciprocal) >> shift,
  // exactly, with reciprocal = floor(2^shift / divisor) + 1 and shift = 31 + ceil(log2 divisor).
  uint32_t reciprocal = 0;
  int shift = 0;
  std::array<uint8_t, 256> byteResult{};  // 8-bit samples: what each byte value becomes
};

// 8-bit samples (unsigned, silence 128): v = (b - 128) x num / d + 128, limited to 0..255,
// where d is den - 128 for Normalize (den is then the peak, 128..256) and den for Scale, and a
// d below 1 counts as 1.
// 16-bit samples (signed): v = s x num / den, limited to -32768..32767; a den of 0 (or below)
// counts as num, a ratio of 1.
// Every quotient truncates toward zero. num is taken as 0..32767 so that s x num stays in 32
// bits.
ScaleRatio MakeScaleRatio(int16_t bits, int32_t num, int32_t den, bool normalize);

// One 16-bit sample scaled and limited: s x num / divisor, truncated toward zero, with the
// division done as a multiplication by the reciprocal.
inline int32_t ScaleSample16(int32_t s, const ScaleRatio& ratio) {
  int32_t x = s * ratio.num;
  uint32_t magnitude = x < 0 ? uint32_t(-int64_t(x)) : uint32_t(x);
  int32_t q = int32_t((uint64_t(magnitude) * ratio.reciprocal) >> ratio.shift);
  int32_t v = x < 0 ? -q : q;
  return v < -32768 ? -32768 : v > 32767 ? 32767 : v;
}

// Four bytes of samples (four 8-bit ones or two 16-bit ones) held as one little-endian word.
inline uint32_t ScaleWord(uint32_t word, const ScaleRatio& ratio) {
  if (ratio.bits == 8) {
    const uint8_t* to = ratio.byteResult.data();
    return uint32_t(to[word & 0xFF]) | uint32_t(to[(word >> 8) & 0xFF]) << 8 |
           uint32_t(to[(word >> 16) & 0xFF]) << 16 | uint32_t(to[word >> 24]) << 24;
  }
  if (ratio.bits == 16) {
    uint32_t low = uint16_t(ScaleSample16(int16_t(word & 0xFFFF), ratio));
    uint32_t high = uint16_t(ScaleSample16(int16_t(word >> 16), ratio));
    return low | high << 16;
  }
  return word;
}

// Scales the samples of a block of any length in place (16-bit ones little-endian). Blocks hold
// whole samples; samples of any other width are left as they are.
void ScaleSamples(uint8_t* block, size_t length, const ScaleRatio& ratio);

// The same for the blocks of the scaling pass, which calls it for every 4 bytes: inline, and a
// block of 4 bytes handled as one word.
inline void ScaleBlock(uint8_t* block, size_t length, const ScaleRatio& ratio) {
  if (length == 4) {
    PutLE32(block, ScaleWord(GetLE32(block), ratio));
  } else {
    ScaleSamples(block, length, ratio);
  }
}
