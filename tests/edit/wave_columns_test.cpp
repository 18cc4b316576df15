// The waveform view's columns: the zoom's limits, the scroll kept on the file, and each
// column's extremes per channel from a file of known shape at zooms from one frame a column to
// the whole file (whole runs of the index, frames read, a column past the end).
#include "edit/wave_columns.h"

#include <gtest/gtest.h>

#include "support/edit_fixture.h"
#include "support/fake_driver.h"

namespace {

TEST(WaveZoomTest, ZoomStaysBetweenOneFrameAndTheWholeFileAndTheScrollOnTheFile) {
  EXPECT_EQ(WholeFileZoom(1000, 80), 13);  // 80 x 13 = 1040 >= 1000 > 80 x 12
  EXPECT_EQ(WholeFileZoom(80, 80), 1);
  EXPECT_EQ(WholeFileZoom(0, 80), 1);
  EXPECT_EQ(ZoomIn(13), 6);
  EXPECT_EQ(ZoomIn(1), 1);
  EXPECT_EQ(ZoomOut(4, 1000, 80), 8);
  EXPECT_EQ(ZoomOut(8, 1000, 80), 13);  // not 16: the whole file is the coarsest
  EXPECT_EQ(ZoomOut(13, 1000, 80), 13);
  struct Case {
    int64_t first;
    int32_t perColumn, frames;
    int columns;
    int32_t clamped;
  };
  for (const Case& c : {Case{-5, 10, 1000, 80, 0}, Case{990, 10, 1000, 80, 200}, Case{150, 10, 1000, 80, 150},
                        Case{7, 13, 1000, 80, 0}, Case{3'000'000'000LL, 1, 2'000'000'000, 100, 1'999'999'900}}) {
    EXPECT_EQ(ClampFirst(c.first, c.perColumn, c.frames, c.columns), c.clamped) << c.first;
  }
  // Frame 500 stays at column 40: 40 columns of 10 frames before it.
  EXPECT_EQ(FirstAround(500, 40, 10, 1000, 80), 100);
  EXPECT_EQ(FirstAround(500, 40, 1, 1000, 80), 460);
}

class WaveColumnsTest : public EditTest {
 protected:
  void TearDown() override {
    ForgetWaveColumns();
    EditTest::TearDown();
  }
  static const WaveColumns& Built(int32_t first, int32_t perColumn, int columns) {
    FollowWaveColumns(first, perColumn, columns);
    while (WaveColumnsStep(1000)) {
    }
    return CurrentWaveColumns();
  }
  static void ExpectColumn(const WaveColumns& w, int c, int low, int high, int channel = 0) {
    EXPECT_EQ(w.extremes[size_t(c)].low[channel], low) << "column " << c;
    EXPECT_EQ(w.extremes[size_t(c)].high[channel], high) << "column " << c;
  }
  FakeClock clock;
};

// 16-bit stereo, 100,000 frames: the left channel silent up to frame 40,000, a square tone of
// +-1000 from there to 80,000, silent again with a full-scale click at frame 90,000; the right
// channel -7 throughout.
constexpr int32_t kFrames = 100'000;
constexpr int32_t kClick = 90'000;

Bytes KnownShape(const SoundFormat& format) {
  Bytes data = Silence(format, kFrames);
  for (int32_t f = 0; f < kFrames; ++f) {
    int left = f >= 40'000 && f < 80'000 ? (f % 2 ? -1000 : 1000) : 0;
    if (f == kClick) left = 32767;
    PutSample(data, format, size_t(f), 0, left);
    PutSample(data, format, size_t(f), 1, -7);
  }
  return data;
}

TEST_F(WaveColumnsTest, EachColumnHoldsItsFramesExtremesPerChannelAtEveryZoom) {
  SoundFormat format = Format(FileKindWav, 8000, 16, 1);
  UseSamples(format, KnownShape(format));
  // One frame a column, around the click.
  const WaveColumns& fine = Built(kClick - 2, 1, 5);
  ASSERT_TRUE(fine.Complete());
  EXPECT_EQ(fine.channels, 2);
  for (int c : {0, 1, 3, 4}) ExpectColumn(fine, c, 0, 0);
  ExpectColumn(fine, 2, 32767, 32767);
  ExpectColumn(fine, 2, -7, -7, 1);
  // 1000 frames a column (finer than 16 runs of the index: read), the whole file in 100.
  const WaveColumns& middle = Built(0, 1000, 100);
  ASSERT_TRUE(middle.Complete());
  for (int c = 0; c < 100; ++c) {
    if (c >= 40 && c < 80) ExpectColumn(middle, c, -1000, 1000);
    else if (c == 90) ExpectColumn(middle, c, 0, 32767);
    else ExpectColumn(middle, c, 0, 0);
    ExpectColumn(middle, c, -7, -7, 1);
  }
  // The whole file in one column (whole runs of the index).
  const WaveColumns& whole = Built(0, WholeFileZoom(kFrames, 1), 1);
  ExpectColumn(whole, 0, -1000, 32767);
  // The last frames and columns past the end, which hold nothing.
  const WaveColumns& end = Built(kFrames - 2, 1, 4);
  ExpectColumn(end, 1, 0, 0);
  EXPECT_GT(end.extremes[2].low[0], end.extremes[2].high[0]);
  EXPECT_EQ(WaveColumnStart(end, 3), kFrames);
}

TEST_F(WaveColumnsTest, AnEditStartsTheColumnsAgain) {
  SoundFormat format = Format(FileKindWav, 8000, 8, 0);
  UseSamples(format, Repeated(5000, 128));
  const WaveColumns& before = Built(0, 100, 50);
  ExpectColumn(before, 10, 0, 0);
  Bytes loud = Repeated(5000, 128);
  loud[1050] = 255;  // 127 from the zero, in column 10
  UseSamples(format, loud);
  const WaveColumns& after = Built(0, 100, 50);
  ExpectColumn(after, 10, 0, 127);
}

}  // namespace
