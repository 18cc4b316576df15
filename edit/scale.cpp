#include "edit/scale.h"

#include <algorithm>

namespace {

constexpr int32_t kSilence8 = 128;

}  // namespace

ScaleRatio MakeScaleRatio(int16_t bits, int32_t num, int32_t den, bool normalize) {
  ScaleRatio ratio;
  ratio.bits = bits;
  ratio.num = std::clamp<int32_t>(num, 0, 32767);
  if (bits == 8) {
    ratio.divisor = std::max<int32_t>(normalize ? den - kSilence8 : den, 1);
    for (int32_t b = 0; b < 256; ++b) {
      int32_t v = (b - kSilence8) * ratio.num / ratio.divisor + kSilence8;
      ratio.byteResult[size_t(b)] = uint8_t(std::clamp<int32_t>(v, 0, 255));
    }
  } else {
    ratio.divisor = den > 0 ? den : (ratio.num != 0 ? ratio.num : 1);
    int log2 = 0;
    while ((int64_t(1) << log2) < ratio.divisor) ++log2;
    ratio.shift = 31 + log2;
    ratio.reciprocal = uint32_t((uint64_t(1) << ratio.shift) / uint64_t(ratio.divisor) + 1);
  }
  return ratio;
}

void ScaleSamples(uint8_t* block, size_t length, const ScaleRatio& ratio) {
  if (ratio.bits == 8) {
    for (size_t i = 0; i < length; ++i) block[i] = ratio.byteResult[block[i]];
  } else if (ratio.bits == 16) {
    for (size_t i = 0; i + 1 < length; i += 2) {
      PutLE16(block + i, uint16_t(ScaleSample16(int16_t(GetLE16(block + i)), ratio)));
    }
  }
}
