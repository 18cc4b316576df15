#pragma once
// Multiplying samples by num / den in integer arithmetic, with the results limited to the
// sample range: the arithmetic of Normalize and Scale.
//
// A sample's magnitude m (|b - 128| or |s|) becomes floor(m x num / divisor), the truncated
// quotient, worked out without a division as m x whole + m x fraction, where whole = num /
// divisor and fraction is num % divisor / divisor rounded up to a fixed-point number. The
// rounding adds less than m / 2^k to the product (k the fraction's bits), which stays below the
// distance 1 / divisor from any inexact quotient to the next whole number, so the result is the
// exact truncated quotient:
// - 16-bit samples, m <= 32768: k = 31, the fraction in two 16-bit halves, every product one of
//   16 by 16 bits; exact for divisors up to 65536.
// - 8-bit samples, m <= 128: k = 16, all in 16-bit numbers (whole is capped at 255, which
//   already takes any m above 0 past the limit); exact for divisors up to 512.
// The sign goes back on afterwards, and the result is limited to the sample range.
#include <cstddef>
#include <cstdint>

struct ScaleRatio {
  int16_t bits = 0;
  int32_t num = 0;
  int32_t divisor = 1;
  uint16_t whole = 0;         // num / divisor (8-bit samples: at most 255)
  uint16_t fractionHigh = 0;  // 16-bit samples: ceil(2^31 x (num % divisor) / divisor) >> 16
  uint16_t fractionLow = 0;   // 16-bit samples: its low 16 bits
  uint16_t fraction8 = 0;     // 8-bit samples: ceil(2^16 x (num % divisor) / divisor)
};

// 8-bit samples (unsigned, silence 128): v = (b - 128) x num / d + 128, limited to 0..255,
// where d is den - 128 for Normalize (den is then the peak, 128..256) and den for Scale, and a
// d below 1 counts as 1 (above 512 as 512).
// 16-bit samples (signed): v = s x num / den, limited to -32768..32767; a den of 0 (or below)
// counts as num, a ratio of 1 (above 65535 as 65535).
// Every quotient truncates toward zero. num is taken as 0..32767.
ScaleRatio MakeScaleRatio(int16_t bits, int32_t num, int32_t den, bool normalize);

// One 16-bit sample scaled, truncated toward zero and limited.
inline int16_t ScaleSample16(int16_t s, const ScaleRatio& ratio) {
  bool negative = s < 0;
  uint16_t m = uint16_t(negative ? -int32_t(s) : int32_t(s));
  uint32_t q = uint32_t(m) * ratio.whole +
               ((uint32_t(m) * ratio.fractionHigh + ((uint32_t(m) * ratio.fractionLow) >> 16)) >> 15);
  uint32_t limit = negative ? 32768u : 32767u;
  q = q < limit ? q : limit;
  return negative ? int16_t(-int32_t(q)) : int16_t(q);
}

// One 8-bit sample scaled around 128, truncated toward zero and limited to 0..255.
inline uint8_t ScaleSample8(uint8_t b, const ScaleRatio& ratio) {
  bool low = b < 128;
  uint16_t m = low ? uint16_t(128 - b) : uint16_t(b - 128);
  uint16_t q = uint16_t(m * ratio.whole + ((uint32_t(m) * ratio.fraction8) >> 16));
  uint16_t limit = low ? 128 : 127;
  q = q < limit ? q : limit;
  return uint8_t(low ? 128 - q : 128 + q);
}

// Scales the samples of a block of any length in place (16-bit ones little-endian), in one loop
// over the block. A last byte that is only half a 16-bit sample, and samples of any other width,
// are left as they are.
void ScaleBlock(uint8_t* block, size_t length, const ScaleRatio& ratio);
