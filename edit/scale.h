#pragma once
// Multiplying samples by num / den in integer arithmetic, with the results limited to the
// sample range: the arithmetic of Normalize and Scale.
#include <array>
#include <cstddef>
#include <cstdint>

// The ratio of one pass, worked out once for the working file's sample width.
struct ScaleRatio {
  int16_t bits = 0;
  int32_t num = 0;
  int32_t divisor = 1;
  std::array<uint8_t, 256> byteResult{};  // 8-bit samples: what each byte value becomes
};

// 8-bit samples (unsigned, silence 128): v = (b - 128) x num / d + 128, limited to 0..255,
// where d is den - 128 for Normalize (den is then the peak, 128..256) and den for Scale, and a
// d below 1 counts as 1.
// 16-bit samples (signed): v = s x num / den, limited to -32768..32767; a den of 0 counts as
// num (a ratio of 1).
// Every quotient truncates toward zero. num is taken as 0..32767 so that s x num stays in 32
// bits.
ScaleRatio MakeScaleRatio(int16_t bits, int32_t num, int32_t den, bool normalize);

// Scales the samples of the block in place (16-bit ones little-endian). Blocks hold whole
// samples; samples of any other width are left as they are.
void ScaleBlock(uint8_t* block, size_t length, const ScaleRatio& ratio);
