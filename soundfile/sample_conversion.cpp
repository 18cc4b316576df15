#include "soundfile/sample_conversion.h"

#include <algorithm>

#include "platform/samples.h"

namespace {

// 8-bit sources: (u8 - 128) << 8 exactly; back to unsigned bytes.
SONITREK_BLOCK_LOOP void StoreEightBit(const int16_t* in, uint8_t* out, int64_t count) {
  for (int64_t i = 0; i < count; ++i) out[i] = uint8_t((in[i] >> 8) + 128);
}

SONITREK_BLOCK_LOOP void StoreSixteenBit(const int16_t* in, uint8_t* out, int64_t count) {
  for (int64_t i = 0; i < count; ++i) StoreSample16(out + 2 * i, in[i]);
}

// v / 2^16 rounded to nearest with halves up: the whole part (an arithmetic shift floors) plus
// the bit below it; only the largest values round up to 32768, which clips.
SONITREK_BLOCK_LOOP void StoreFromInt32(const int32_t* in, uint8_t* out, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    int32_t v = (in[i] >> 16) + ((in[i] >> 15) & 1);
    StoreSample16(out + 2 * i, int16_t(v < 32767 ? v : 32767));
  }
}

// The same for 24-bit samples as three bytes b0 b1 b2: the word b1 b2 plus the top bit of b0.
SONITREK_BLOCK_LOOP void StoreFromPacked24(const uint8_t* __restrict in, uint8_t* __restrict out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    int32_t v = int16_t(in[3 * i + 1] | in[3 * i + 2] << 8) + (in[3 * i] >> 7);
    StoreSample16(out + 2 * i, int16_t(v < 32767 ? v : 32767));
  }
}

// v x 2^15 rounded to nearest (halves up) and clipped: with an offset of 32768.5 truncation
// rounds down; NaN is silence. Doubles hold every float and every step here exactly as far as
// the rounding goes, so float sources come out as they would through doubles.
inline int16_t FromUnit(double v) {
  v = v * 32768.0 + 32768.5;
  v = v == v ? v : 32768.0;
  v = v >= 0.0 ? v : 0.0;
  v = v <= 65535.0 ? v : 65535.0;
  return int16_t(int32_t(v) - 32768);
}

SONITREK_BLOCK_LOOP void StoreFromFloat(const float* in, uint8_t* out, int64_t count) {
  for (int64_t i = 0; i < count; ++i) StoreSample16(out + 2 * i, FromUnit(double(in[i])));
}

SONITREK_BLOCK_LOOP void StoreFromDouble(const double* in, uint8_t* out, int64_t count) {
  for (int64_t i = 0; i < count; ++i) StoreSample16(out + 2 * i, FromUnit(in[i]));
}

SONITREK_BLOCK_LOOP void Int16ToUnit(const int16_t* in, double* out, int64_t count) {
  for (int64_t i = 0; i < count; ++i) out[i] = double(in[i]) * (1.0 / 32768.0);
}

SONITREK_BLOCK_LOOP void Int32ToUnit(const int32_t* in, double* out, int64_t count) {
  for (int64_t i = 0; i < count; ++i) out[i] = double(in[i]) * (1.0 / 2147483648.0);
}

SONITREK_BLOCK_LOOP void FloatToUnit(const float* in, double* out, int64_t count) {
  for (int64_t i = 0; i < count; ++i) out[i] = double(in[i]);
}

SONITREK_BLOCK_LOOP void Packed24ToUnit(const uint8_t* __restrict in, double* __restrict out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    int32_t v = int32_t(uint32_t(in[3 * i]) << 8 | uint32_t(in[3 * i + 1]) << 16 | uint32_t(in[3 * i + 2]) << 24);
    out[i] = double(v) * (1.0 / 2147483648.0);
  }
}

}  // namespace

void StoreDecodedSamples(DecodedSamples kind, const void* in, int64_t count, int copyBits, uint8_t* out) {
  switch (kind) {
    case DecodedSamples::Int16:
      if (copyBits == 8) {
        StoreEightBit(static_cast<const int16_t*>(in), out, count);
      } else {
        StoreSixteenBit(static_cast<const int16_t*>(in), out, count);
      }
      break;
    case DecodedSamples::Int32: StoreFromInt32(static_cast<const int32_t*>(in), out, count); break;
    case DecodedSamples::Packed24: StoreFromPacked24(static_cast<const uint8_t*>(in), out, size_t(count)); break;
    case DecodedSamples::Float: StoreFromFloat(static_cast<const float*>(in), out, count); break;
    case DecodedSamples::Double: StoreFromDouble(static_cast<const double*>(in), out, count); break;
  }
}

void DecodedToUnit(DecodedSamples kind, const void* in, int64_t count, double* out) {
  switch (kind) {
    case DecodedSamples::Int16: Int16ToUnit(static_cast<const int16_t*>(in), out, count); break;
    case DecodedSamples::Int32: Int32ToUnit(static_cast<const int32_t*>(in), out, count); break;
    case DecodedSamples::Packed24: Packed24ToUnit(static_cast<const uint8_t*>(in), out, size_t(count)); break;
    case DecodedSamples::Float: FloatToUnit(static_cast<const float*>(in), out, count); break;
    case DecodedSamples::Double:
      std::copy(static_cast<const double*>(in), static_cast<const double*>(in) + count, out);
      break;
  }
}
