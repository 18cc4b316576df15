// The driver's conversions between 8-bit samples and a device that moves 16-bit ones.
#include "platform/sound/sample_widths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The index counts samples, not bytes, and the low byte comes first. The cast through uint16_t
// brings back the sign: bytes 0x00, 0x80 give -32768.
int16_t Sample16(const std::vector<uint8_t>& bytes, size_t i) {
  return int16_t(uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
}

// The inverse of Sample16. Splitting the unsigned bit pattern keeps negative values right: -129 is
// 0xFF7F and is stored as 0x7F, 0xFF.
std::vector<uint8_t> Bytes16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes;
  for (int16_t s : samples) {
    bytes.push_back(uint8_t(uint16_t(s) & 0xFF));
    bytes.push_back(uint8_t(uint16_t(s) >> 8));
  }
  return bytes;
}

TEST(SampleWidthsTest, EightBitSamplesBecomeSixteenBitOnesExactly) {
  std::vector<uint8_t> all(256);
  for (int v = 0; v < 256; ++v) all[size_t(v)] = uint8_t(v);
  // A sample left unwritten would read as 0xEEEE, which is no multiple of 256 and so fails the
  // comparison below.
  std::vector<uint8_t> wide(512, 0xEE);
  WidenSamples8To16(all.data(), all.size(), wide.data());
  for (int v = 0; v < 256; ++v) EXPECT_EQ(Sample16(wide, size_t(v)), (v - 128) * 256) << v;
  // The ends and the middle as bytes: silence is zero, the high byte is the 8-bit sample's.
  EXPECT_EQ(std::vector<uint8_t>(wide.begin(), wide.begin() + 2), (std::vector<uint8_t>{0x00, 0x80}));
  // Code 128, the 8-bit zero, is sample 128 and so starts at byte 256.
  EXPECT_EQ(std::vector<uint8_t>(wide.begin() + 256, wide.begin() + 258), (std::vector<uint8_t>{0x00, 0x00}));
  EXPECT_EQ(std::vector<uint8_t>(wide.end() - 2, wide.end()), (std::vector<uint8_t>{0x00, 0x7F}));
}

// Rounding is to the nearest step of 256, with ties going up: -32641 is 127 above the bottom and
// gives 0, -32640 is 128 above it and gives 1. At the top 32767 would round to 256 and is held at
// 0xFF.
TEST(SampleWidthsTest, SixteenBitSamplesBecomeTheNearestEightBitOnes) {
  struct Case {
    int16_t in;
    uint8_t out;
  } cases[] = {
      {-32768, 0x00}, {-32641, 0x00}, {-32640, 0x01}, {-32639, 0x01}, {-129, 0x7F}, {-128, 0x80}, {0, 0x80},
      {127, 0x80},    {128, 0x81},    {256, 0x81},    {32511, 0xFF}, {32767, 0xFF},
  };
  std::vector<int16_t> in;
  for (const Case& c : cases) in.push_back(c.in);
  std::vector<uint8_t> wide = Bytes16(in);
  std::vector<uint8_t> narrow(in.size(), 0xEE);
  NarrowSamples16To8(wide.data(), in.size(), narrow.data());
  for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(narrow[i], cases[i].out) << cases[i].in;
}

// A widened sample is an exact multiple of 256, so the rounding has nothing to move and the round
// trip loses nothing.
TEST(SampleWidthsTest, NarrowingUndoesWideningForEverySample) {
  std::vector<uint8_t> all(256), wide(512), back(256);
  for (int v = 0; v < 256; ++v) all[size_t(v)] = uint8_t(v);
  WidenSamples8To16(all.data(), 256, wide.data());
  NarrowSamples16To8(wide.data(), 256, back.data());
  EXPECT_EQ(back, all);
}

// The result is a length in bytes that ends on a frame boundary. In the 8-bit case silence is
// 0x80, so the 0x00 at index 3 counts as sound and four of the five bytes stay.
TEST(SampleWidthsTest, OnlyWholeSilentFramesAtTheEndAreCut) {
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    int frameBytes;
    uint8_t silence;
    size_t kept;
  } cases[] = {
      {"sound then silence", {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}, 4, 0, 4},
      {"sound to the end", {0, 0, 0, 0, 1, 2, 3, 4}, 4, 0, 8},
      {"a frame with one sound byte stays", {5, 5, 5, 5, 0, 0, 0, 9}, 4, 0, 8},
      {"only silence", {0, 0, 0, 0}, 4, 0, 0},
      {"8-bit silence", {0x10, 0x80, 0x80, 0x00, 0x80}, 1, 0x80, 4},
      {"a partial frame is not kept", {1, 2, 3, 4, 7, 7}, 4, 0, 4},
      {"nothing", {}, 2, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithoutSilentTail(c.block.data(), c.block.size(), c.frameBytes, c.silence), c.kept) << c.name;
  }
}

}  // namespace
