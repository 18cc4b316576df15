// Decoded samples into the copy's samples: integers rounded in integer arithmetic, floating
// point through doubles, each to the nearest 16-bit value with halves up, clipped, NaN silent;
// 8- and 16-bit sources exactly. The integer loop gives what the rule over values in -1..1 gives
// for every 32-bit input (24-bit sources are such inputs with the low byte 0).
#include "soundfile/sample_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/bytes.h"

namespace {

template <typename T>
std::vector<int> Stored(DecodedSamples kind, const std::vector<T>& in, int copyBits = 16) {
  std::vector<uint8_t> out(in.size() * 2 + 3, 0xEE);
  StoreDecodedSamples(kind, in.data(), int64_t(in.size()), copyBits, out.data());
  std::vector<int> values;
  for (size_t i = 0; i < in.size(); ++i) values.push_back(copyBits == 8 ? out[i] : int16_t(GetLE16(&out[2 * i])));
  EXPECT_EQ(out[copyBits == 8 ? in.size() : 2 * in.size()], 0xEE) << "nothing written past the samples";
  return values;
}

TEST(SampleConversionTest, IntegersRoundToNearestWithHalvesUp) {
  const std::vector<int32_t> in = {0,          32767,      32768,     -32768,     -32769,   0x12345678,
                                   0x1234C000, INT32_MAX,  INT32_MIN, 0x7FFF7FFF, 0x7FFFFF00, 128 << 8,
                                   -129 * 256, -0x40000000};
  const std::vector<int> expected = {0,      0,      1,      0, -1, 0x1234, 0x1235, 32767, -32768, 32767,
                                     32767,  1,      -1,     -16384};
  EXPECT_EQ(Stored(DecodedSamples::Int32, in), expected);
}

// 24-bit samples as WAV files store them (three bytes, little-endian) round as their 32-bit
// words (the value shifted up by 8) do.
TEST(SampleConversionTest, PackedTwentyFourBitSamplesRoundAsTheirWordsDo) {
  const std::vector<int32_t> values = {0, 127, 128, -128, -129, 0x7FFF7F, 0x7FFF80, 0x7FFFFF, -0x800000, 0x123456, -0x123456};
  const std::vector<int> expected = {0, 0, 1, 0, -1, 32767, 32767, 32767, -32768, 0x1234, -0x1234};  // 0x56 / 256 rounds down
  std::vector<uint8_t> packed;
  std::vector<int32_t> words;
  for (int32_t v : values) {
    for (int k = 0; k < 3; ++k) packed.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    words.push_back(int32_t(uint32_t(v) << 8));
  }
  std::vector<uint8_t> out(values.size() * 2);
  StoreDecodedSamples(DecodedSamples::Packed24, packed.data(), int64_t(values.size()), 16, out.data());
  std::vector<int> stored;
  for (size_t i = 0; i < values.size(); ++i) stored.push_back(int16_t(GetLE16(&out[2 * i])));
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(stored, Stored(DecodedSamples::Int32, words));
}

TEST(SampleConversionTest, FloatsAndDoublesRoundClipAndSilenceNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::vector<float> in = {0.0f, 1.0f, -1.0f, 0.5f / 32768, -0.5f / 32768, -1.5f / 32768, nan, inf, -inf, 2.0f,
                                 1e-30f, 0.25f};
  const std::vector<int> expected = {0, 32767, -32768, 1, 0, -1, 0, 32767, -32768, 32767, 0, 8192};
  EXPECT_EQ(Stored(DecodedSamples::Float, in), expected);
  EXPECT_EQ(Stored(DecodedSamples::Double, std::vector<double>(in.begin(), in.end())), expected);
}

TEST(SampleConversionTest, EightAndSixteenBitSourcesStayExact) {
  const std::vector<int16_t> eight = {-32768, 0, 127 << 8, -1 << 8};  // bytes 0, 128, 255, 127
  EXPECT_EQ(Stored(DecodedSamples::Int16, eight, 8), (std::vector<int>{0, 128, 255, 127}));
  const std::vector<int16_t> sixteen = {-32768, -2, 0, 1, 32767};
  EXPECT_EQ(Stored(DecodedSamples::Int16, sixteen), (std::vector<int>{-32768, -2, 0, 1, 32767}));
}

// The same inputs as values in -1..1 (how a decoder hands them as floating point): the integer
// loop and the floating-point one agree on every one, and on the odd lengths that leave the
// vector loops a remainder.
TEST(SampleConversionTest, IntegerLoopGivesWhatTheFloatingPointRuleGives) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  for (size_t length : {size_t(1), size_t(7), size_t(33), size_t(100003)}) {
    std::vector<int32_t> in(length);
    for (int32_t& v : in) v = any(random);
    in[0] = int32_t(uint32_t(any(random)) & 0xFFFF8000u);  // a half exactly
    std::vector<double> unit;
    for (int32_t v : in) unit.push_back(double(v) / 2147483648.0);
    EXPECT_EQ(Stored(DecodedSamples::Int32, in), Stored(DecodedSamples::Double, unit)) << length;
  }
}

}  // namespace

// Where channels are mixed or picked, each kind becomes values of full scale 1.0: the integer's
// value over 2^15, 2^31 or (three bytes) 2^23.
TEST(SampleConversionTest, EveryKindBecomesValuesOfFullScaleOne) {
  auto unit = [](DecodedSamples kind, const void* in, size_t count) {
    std::vector<double> out(count + 1, 99.0);
    DecodedToUnit(kind, in, int64_t(count), out.data());
    EXPECT_EQ(out[count], 99.0) << "nothing written past the samples";
    out.pop_back();
    return out;
  };
  const int16_t shorts[] = {0, 16384, -32768, 32767};
  EXPECT_EQ(unit(DecodedSamples::Int16, shorts, 4), (std::vector<double>{0.0, 0.5, -1.0, 32767.0 / 32768.0}));
  const int32_t words[] = {0, 0x40000000, INT32_MIN, -0x20000000};
  EXPECT_EQ(unit(DecodedSamples::Int32, words, 4), (std::vector<double>{0.0, 0.5, -1.0, -0.25}));
  const uint8_t packed[] = {0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(unit(DecodedSamples::Packed24, packed, 4),
            (std::vector<double>{0.5, -1.0, 1.0 / 8388608.0, -1.0 / 8388608.0}));
  const float floats[] = {0.25f, -0.75f, 1.5f};
  EXPECT_EQ(unit(DecodedSamples::Float, floats, 3), (std::vector<double>{0.25, -0.75, 1.5}));
  const double doubles[] = {0.125, -1.0};
  EXPECT_EQ(unit(DecodedSamples::Double, doubles, 2), (std::vector<double>{0.125, -1.0}));
}
