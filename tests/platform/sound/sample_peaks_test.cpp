// The block peak scan: magnitudes from the format's zero, per channel, over blocks whose
// lengths do not fall on the scan's lanes.
#include "platform/sound/sample_peaks.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Samples16(const std::vector<int>& values) {
  Bytes out;
  for (int v : values) {
    out.push_back(uint8_t(uint16_t(v) & 0xFF));
    out.push_back(uint8_t(uint16_t(v) >> 8));
  }
  return out;
}

TEST(SamplePeaksTest, MagnitudesOfTheExtremeCodesAndOfSilence) {
  struct Case {
    const char* name;
    Bytes block;
    int bits;
    uint32_t peak;
    bool fullScale;
  };
  const Case cases[] = {
      {"8-bit silence", Bytes(100, 0x80), 8, 0, false},
      {"8-bit lowest code", {0x80, 0x00, 0x80}, 8, 128, true},
      {"8-bit highest code", {0x80, 0xFF}, 8, 127, true},
      {"8-bit one step", {0x81, 0x7F}, 8, 1, false},
      {"16-bit silence", Samples16(std::vector<int>(77, 0)), 16, 0, false},
      {"16-bit lowest code", Samples16({0, -32768, 5}), 16, 32768, true},
      {"16-bit highest code", Samples16({32767}), 16, 32767, true},
      {"16-bit just below", Samples16({-32766, 32766}), 16, 32766, false},
      {"16-bit half scale", Samples16({16384, -100}), 16, 16384, false},
  };
  for (const Case& c : cases) {
    uint32_t peak = 0;
    ChannelPeaks(c.block.data(), c.block.size(), c.bits, 1, &peak);
    EXPECT_EQ(peak, c.peak) << c.name;
    EXPECT_EQ(ReachesFullScale(c.peak, c.bits), c.fullScale) << c.name;
  }
  EXPECT_EQ(FullScaleOf(8), 128u);
  EXPECT_EQ(FullScaleOf(16), 32768u);
}

// 16-bit stereo, 37 frames: the left channel's peak in the last frame (past the last whole
// run of lanes), the right channel's in the first; a stray byte after the frames is ignored.
TEST(SamplePeaksTest, StereoChannelsKeepTheirOwnPeaks) {
  std::vector<int> values(74, 0);
  values[0] = 10;       // left
  values[1] = -20000;   // right
  values[72] = -12000;  // left, frame 36
  values[73] = 300;     // right
  Bytes block = Samples16(values);
  block.push_back(0x7F);
  uint32_t peaks[2] = {99, 99};
  ChannelPeaks(block.data(), block.size(), 16, 2, peaks);
  EXPECT_EQ(peaks[0], 12000u);
  EXPECT_EQ(peaks[1], 20000u);

  Bytes bytes8 = {0x80, 0x10, 0x90, 0x80, 0x80};  // 8-bit stereo: L 0x80, 0x90; R 0x10, 0x80
  ChannelPeaks(bytes8.data(), bytes8.size(), 8, 2, peaks);
  EXPECT_EQ(peaks[0], 16u);
  EXPECT_EQ(peaks[1], 112u);
}

// Random blocks of every format and of lengths around the lanes, against a plain loop.
TEST(SamplePeaksTest, RandomBlocksAgreeWithASampleBySampleScan) {
  std::mt19937 random(7);
  for (int bits : {8, 16}) {
    for (int channels : {1, 2}) {
      for (size_t frames : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(33), size_t(1000)}) {
        int sampleBytes = bits / 8;
        Bytes block(frames * size_t(channels * sampleBytes));
        for (uint8_t& b : block) b = uint8_t(random());
        uint32_t expected[2] = {0, 0};
        for (size_t i = 0; i < frames * size_t(channels); ++i) {
          int v = bits == 8 ? int(block[i]) - 128 : int(int16_t(uint16_t(block[2 * i] | block[2 * i + 1] << 8)));
          uint32_t m = uint32_t(v < 0 ? -v : v);
          expected[i % size_t(channels)] = std::max(expected[i % size_t(channels)], m);
        }
        uint32_t peaks[2] = {};
        ChannelPeaks(block.data(), block.size(), bits, channels, peaks);
        for (int c = 0; c < channels; ++c) EXPECT_EQ(peaks[c], expected[c]) << bits << " bits, " << frames << " frames";
      }
    }
  }
}

}  // namespace
