// The overview of the working file: each column's peak, worked out in steps from the start,
// made again when the working file changes, and empty for files that cannot be read whole.
#include "edit/overview.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "support/edit_fixture.h"
#include "support/fake_driver.h"
#include "support/test_document.h"

namespace {

constexpr int kColumns = 72;

class OverviewTest : public EditTest {
 protected:
  void TearDown() override {
    ForgetOverview();
    EditTest::TearDown();
  }
  void Use(const Bytes& data, const SoundFormat& format, int32_t frames) {
    UseWorkingFile(SoundFile(format, data, false), format, frames, false);
  }
  const Overview& Built() {
    FollowWorkingFile(kColumns);
    while (OverviewStep(1000)) {
    }
    return CurrentOverview();
  }
  FakeClock clock;  // a step's budget never runs out before its first block
};

// 7200 frames of 16-bit mono at 100 frames a column: the first half at full scale, the rest
// silent.
TEST_F(OverviewTest, SecondHalfSilentGivesFullColumnsThenEmptyOnes) {
  Bytes data = SquareFrames16(3600, 1, 32767);
  Bytes silence = SquareFrames16(3600, 1, 0);
  data.insert(data.end(), silence.begin(), silence.end());
  Use(data, Format(FileKindWav, 44100, 16, 0), 7200);
  const Overview& o = Built();
  ASSERT_TRUE(o.Complete());
  EXPECT_EQ(o.frames, 7200);
  EXPECT_EQ(o.bits, 16);
  for (int c = 0; c < kColumns; ++c) EXPECT_EQ(o.peaks[size_t(c)], c < 36 ? 32767u : 0u) << "column " << c;
}

// 8-bit stereo: the louder channel counts; a column's share that starts mid-block counts whole.
TEST_F(OverviewTest, EachColumnHoldsTheLouderChannelOfItsShare) {
  Bytes data;
  for (int i = 0; i < 720; ++i) {
    bool loud = i == 15 || i == 719;        // columns 1 and 71 (10 frames a column)
    data.push_back(0x80);                   // left: silent
    data.push_back(loud ? 0x40 : 0x7C);     // right: 64 at the loud frames, 4 elsewhere
  }
  Use(data, Format(FileKindWav, 11025, 8, 1), 720);
  const Overview& o = Built();
  ASSERT_TRUE(o.Complete());
  EXPECT_EQ(o.bits, 8);
  EXPECT_EQ(o.peaks[0], 4u);
  EXPECT_EQ(o.peaks[1], 64u);
  EXPECT_EQ(o.peaks[2], 4u);
  EXPECT_EQ(o.peaks[71], 64u);
}

// The VOC terminator byte (0, full scale as a sample) is not a frame.
TEST_F(OverviewTest, AVocFileEndsBeforeItsTerminator) {
  Use(Repeated(1440, 0x80), Format(FileKindVoc, 11025, 8, 0), 1440);
  const Overview& o = Built();
  ASSERT_EQ(o.frames, 1440);
  EXPECT_EQ(o.peaks[71], 0u);
}

// 3 MiB of 16-bit stereo: the first step reads one block of 1 MiB, a third of the columns.
TEST_F(OverviewTest, ALongFileFillsInFromTheLeft) {
  Use(SquareFrames16(786432, 2, 1000, 2000), Format(FileKindWav, 44100, 16, 1), 786432);
  FollowWorkingFile(kColumns);
  EXPECT_EQ(CurrentOverview().filled, 0);
  EXPECT_TRUE(OverviewStep(0));
  EXPECT_EQ(CurrentOverview().filled, 24);  // 262144 frames of 10922.67 a column
  EXPECT_EQ(CurrentOverview().peaks[23], 2000u);
  EXPECT_TRUE(OverviewStep(0));
  EXPECT_TRUE(OverviewStep(0));
  EXPECT_TRUE(CurrentOverview().Complete());
  EXPECT_FALSE(OverviewStep(0)) << "nothing left to do";
  EXPECT_EQ(CurrentOverview().peaks[71], 2000u);
}

TEST_F(OverviewTest, AChangedWorkingFileStartsAgainAndAnUnchangedOneDoesNot) {
  Use(SquareFrames16(720, 1, 100), Format(FileKindWav, 11025, 16, 0), 720);
  ASSERT_EQ(Built().peaks[0], 100u);
  FollowWorkingFile(kColumns);
  EXPECT_TRUE(CurrentOverview().Complete()) << "the same file: nothing to do again";
  // The same name with other content and length.
  WriteFileBytes(TestDocument().WorkingFilePath, SoundFile(Format(FileKindWav, 11025, 16, 0), SquareFrames16(1440, 1, 300), false));
  TestDocument().FileInfo.sampleCount = 1440;
  FollowWorkingFile(kColumns);
  EXPECT_EQ(CurrentOverview().filled, 0);
  EXPECT_EQ(Built().peaks[0], 300u);
  EXPECT_EQ(Built().frames, 1440);
}

TEST_F(OverviewTest, FilesThatCannotBeReadWholeGiveAnEmptyOverview) {
  struct Case {
    const char* name;
    int16_t compression;
    int16_t multiChunk;
    const char* path;
  };
  for (Case c : {Case{"compressed", Compression4Bit, 0, nullptr}, Case{"multi-chunk", CompressionNone, 1, nullptr},
                 Case{"missing", CompressionNone, 0, "/nonexistent/take.wav"}}) {
    Use(SquareFrames16(720, 1, 100), Format(FileKindWav, 11025, 16, 0), 720);
    Session.CurrentFormat.compression = c.compression;
    TestDocument().WorkingMultiChunk = c.multiChunk;
    if (c.path) TestDocument().WorkingFilePath = c.path;
    const Overview& o = Built();
    EXPECT_TRUE(o.Complete()) << c.name;
    EXPECT_EQ(o.frames, 0) << c.name;
    TestDocument().WorkingMultiChunk = 0;
  }
}

// A link at the name of the program's own working copy is never read through: the overview
// stays empty. The user's own file opened in place may be a link of the user's, and is read.
TEST_F(OverviewTest, ALinkIsReadOnlyWhereTheWorkingFileIsTheUsersOwn) {
  for (bool usersOwn : {false, true}) {
    SCOPED_TRACE(usersOwn ? "the user's own link" : "a link at the working copy's name");
    StartOver();
    Bytes loud = PcmWav(1, 11025, 16, SquareFrames16(720, 1, 300));
    WriteFileBytes(home / "loud.wav", loud);
    UseWorkingFile(loud, Format(FileKindWav, 11025, 16, 0), 720, false, usersOwn);
    std::string working = TestDocument().WorkingFilePath;
    ASSERT_EQ(std::remove(working.c_str()), 0);
    ASSERT_EQ(symlink((home / "loud.wav").c_str(), working.c_str()), 0);
    ForgetOverview();
    const Overview& o = Built();
    ASSERT_TRUE(o.Complete());
    ASSERT_EQ(o.peaks.size(), size_t(kColumns));
    for (int c = 0; c < kColumns; ++c) EXPECT_EQ(o.peaks[size_t(c)], usersOwn ? 300u : 0u) << "column " << c;
  }
}

TEST(OverviewColumnsTest, ColumnsShareTheFramesInOrder) {
  Overview o;
  o.columns = 72;
  o.frames = 1000;  // 13.89 frames a column
  EXPECT_EQ(ColumnStart(o, 0), 0);
  EXPECT_EQ(ColumnStart(o, 1), 13);
  EXPECT_EQ(ColumnStart(o, 36), 500);
  EXPECT_EQ(ColumnStart(o, 72), 1000);
  EXPECT_EQ(ColumnOfFrame(o, 12), 0);
  EXPECT_EQ(ColumnOfFrame(o, 13), 1);
  EXPECT_EQ(ColumnOfFrame(o, 500), 36);
  EXPECT_EQ(ColumnOfFrame(o, 499), 35);
  EXPECT_EQ(ColumnOfFrame(o, 999), 71);
  EXPECT_EQ(ColumnOfFrame(o, 5000), 71);
  EXPECT_EQ(ColumnOfFrame(o, -5), 0);
}

}  // namespace
