/*
 * Turns a ratio into a whole part and a rounded-up binary fraction once, then scales blocks in
 * place without dividing per sample. The ratio carries the sample width it was made for, and that
 * width picks the loop.
 */
#include "edit/scale.h"

#include <algorithm>

#include "platform/samples.h"

namespace {

constexpr int32_t kSilence8 = 128;

// ceil(2^bits x remainder / divisor)
uint64_t Fraction(uint32_t remainder, uint32_t divisor, int bits) {
  // Adding divisor - 1 rounds up: 1/3 at 16 bits is 21846. With 21845, a magnitude of 3 would
  // scale to 0 instead of 1.
  return ((uint64_t(remainder) << bits) + divisor - 1) / divisor;
}

// The ratio is taken by value: a local copy that the block's bytes cannot alias, so that the
// loops need no check for it.
SONITREK_BLOCK_LOOP void ScaleBlock8(uint8_t* block, size_t length, const ScaleRatio ratio) {
  for (size_t i = 0; i < length; ++i) block[i] = ScaleSample8(block[i], ratio);
}

SONITREK_BLOCK_LOOP void ScaleBlock16(uint8_t* block, size_t samples, const ScaleRatio ratio) {
  for (size_t i = 0; i < samples; ++i) {
    uint8_t* p = block + 2 * i;
    StoreSample16(p, ScaleSample16(LoadSample16(p), ratio));
  }
}

}  // namespace

ScaleRatio MakeScaleRatio(int16_t bits, int32_t num, int32_t den, bool normalize) {
  ScaleRatio ratio;
  ratio.bits = bits;
  ratio.num = std::clamp<int32_t>(num, 0, 32767);
  uint32_t n = uint32_t(ratio.num);
  if (bits == 8) {
    // For Normalize a peak of 192 gives the divisor 64, so with num 127 a magnitude of 64 becomes
    // 127.
    ratio.divisor = std::clamp<int32_t>(normalize ? den - kSilence8 : den, 1, 512);
    uint32_t d = uint32_t(ratio.divisor);
    // The cap keeps 128 x 255 = 32640 within 16 bits.
    ratio.whole = uint16_t(std::min<uint32_t>(n / d, 255));
    ratio.fraction8 = uint16_t(Fraction(n % d, d, 16));
  } else {
    ratio.divisor = std::clamp<int32_t>(den > 0 ? den : ratio.num, 1, 65535);
    uint32_t d = uint32_t(ratio.divisor);
    ratio.whole = uint16_t(n / d);
    uint64_t fraction = Fraction(n % d, d, 31);
    ratio.fractionHigh = uint16_t(fraction >> 16);
    ratio.fractionLow = uint16_t(fraction & 0xFFFF);
  }
  return ratio;
}

void ScaleBlock(uint8_t* block, size_t length, const ScaleRatio& ratio) {
  if (ratio.bits == 8) {
    ScaleBlock8(block, length, ratio);
  } else if (ratio.bits == 16) {
    ScaleBlock16(block, length / 2, ratio);
  }
}
