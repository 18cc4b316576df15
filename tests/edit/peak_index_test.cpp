// The peak index of the working file: after random sequences of edits on 8- and 16-bit mono and
// stereo files every run it holds has the extremes of its frames as the file holds them, the
// edits carry it (nothing is left to measure), Find Peak gives what a scan of every sample
// gives, and files the index cannot trust are measured again.
#include "edit/peak_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "edit/edit_operations.h"
#include "edit/find_peak.h"
#include "edit/overview.h"
#include "edit/transforms.h"
#include "edit/undo.h"
#include "platform/bytes.h"
#include "platform/file_failure.h"
#include "session/error_codes.h"
#include "soundfile/file_info.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/test_document.h"

namespace {

struct Layout {
  const char* name;
  int bits, channels;
};
const Layout kLayouts[] = {{"8-bit mono", 8, 1}, {"8-bit stereo", 8, 2}, {"16-bit mono", 16, 1}, {"16-bit stereo", 16, 2}};

SoundFormat FormatOf(const Layout& l) { return Format(FileKindWav, 11025, int16_t(l.bits), int16_t(l.channels - 1)); }

// Sample c of frame f of the sample bytes, as a value from the format's zero.
int SampleAt(const Bytes& data, const Layout& l, int64_t f, int c) {
  size_t i = size_t(f * l.channels + c);
  return l.bits == 16 ? int(int16_t(GetLE16(&data[2 * i]))) : int(data[i]) - 128;
}

// Random sound with a few loud spots, so that runs differ and peaks repeat.
Bytes RandomSamples(const Layout& l, int32_t frames, std::mt19937& random) {
  Bytes data(size_t(frames) * size_t(l.channels * l.bits / 8));
  std::uniform_int_distribution<int> quiet(-3000, 3000), loud(-32768, 32767), pick(0, 999);
  for (int64_t i = 0; i < int64_t(frames) * l.channels; ++i) {
    int v = pick(random) == 0 ? loud(random) : quiet(random);
    if (l.bits == 16) {
      PutLE16(&data[size_t(2 * i)], uint16_t(int16_t(v)));
    } else {
      data[size_t(i)] = uint8_t((v >> 8) + 128);
    }
  }
  return data;
}

// Find Peak's rule worked out over every sample of [s, e): the largest magnitude (16-bit -32768
// counting as 32767), the first sample that has it, the frame it lies in.
PeakResult ScanEverySample(const Bytes& data, const Layout& l, int32_t s, int32_t e) {
  int best = 0;
  int64_t at = 0;
  for (int64_t i = int64_t(s) * l.channels; i < int64_t(e) * l.channels; ++i) {
    int v = SampleAt(data, l, i / l.channels, int(i % l.channels));
    int m = std::min(v < 0 ? -v : v, l.bits == 16 ? 32767 : 128);
    if (m > best) {
      best = m;
      at = i;
    }
  }
  return {int16_t(l.bits == 16 ? best : best + 128), int32_t(at / l.channels)};
}

class PeakIndexTest : public EditEngineTest {
 protected:
  void Measure() {
    FollowWorkingFileIndex();
    while (MeasureIndexStep(1000)) {
    }
  }
  // The sample bytes of the working file (a WAV pad byte after odd data left out).
  Bytes Samples() const {
    Bytes file = Working();
    size_t bytes = size_t(TestDocument().FileInfo.sampleCount) * size_t(Session.CurrentFormat.bitsPerSample / 8) *
                   (Session.CurrentFormat.stereo == 1 ? 2 : 1);
    return Slice(file, 44, 44 + bytes);
  }
  // Every measured run holds the extremes of its frames in the file; the runs follow one
  // another from frame 0 to the file's last frame; their number stays within the bound that
  // joining short neighbours keeps.
  void ExpectRunsMatchTheFile(const Layout& l) {
    Bytes data = Samples();
    int32_t frames = int32_t(data.size() / size_t(l.channels * l.bits / 8));
    ASSERT_EQ(Working().size() - 44 - data.size(), (data.size() % 2 == 1) ? 1u : 0u) << "only a pad byte after the data";
    ASSERT_EQ(IndexedFrames(), frames);
    std::vector<IndexRun> runs = WorkingIndexRuns();
    int32_t next = 0;
    for (const IndexRun& run : runs) {
      ASSERT_EQ(run.start, next);
      ASSERT_GT(run.frames, 0);
      ASSERT_LE(run.frames, kPeakRunFrames);
      next += run.frames;
      if (!run.measured) continue;
      for (int c = 0; c < 2; ++c) {
        int low = INT16_MAX, high = INT16_MIN;
        for (int64_t f = run.start; c < l.channels && f < run.start + run.frames; ++f) {
          low = std::min(low, SampleAt(data, l, f, c));
          high = std::max(high, SampleAt(data, l, f, c));
        }
        ASSERT_EQ(run.extremes.low[c], low) << "run at " << run.start << ", channel " << c;
        ASSERT_EQ(run.extremes.high[c], high) << "run at " << run.start << ", channel " << c;
      }
    }
    EXPECT_EQ(next, frames);
    EXPECT_LE(int64_t(runs.size()), 2 * (int64_t(frames) / kPeakRunFrames + 1));
  }
};

enum class Edit { Cut, Copy, Paste, MixPaste, Erase, InsertSilence, Trim, Undo, Scale, Normalize, Delete };

TEST_F(PeakIndexTest, RandomEditsKeepEveryRunTrueAndLeaveNothingToMeasure) {
  std::mt19937 random(2024);
  for (const Layout& l : kLayouts) {
    for (int sequence = 0; sequence < 3; ++sequence) {
      SCOPED_TRACE(std::string(l.name) + ", sequence " + std::to_string(sequence));
      StartOver();
      UseSamples(FormatOf(l), RandomSamples(l, 60000, random));
      Measure();
      std::string log;
      for (int step = 0; step < 25; ++step) {
        int32_t count = TestDocument().FileInfo.sampleCount;
        std::uniform_int_distribution<int32_t> at(0, std::max(count - 1, 0));
        int32_t s = at(random), e = at(random);
        if (s > e) std::swap(s, e);
        if (e == s) e = std::min(count, s + 1);
        Edit edit = Edit(std::uniform_int_distribution<int>(0, 10)(random));
        if (count < 20000 && (edit == Edit::Trim || edit == Edit::Cut || edit == Edit::Delete)) edit = Edit::Paste;
        if (count > 200000 && (edit == Edit::Paste || edit == Edit::InsertSilence)) edit = Edit::Delete;
        Select(s, e);
        log += " " + std::to_string(int(edit)) + "@" + std::to_string(s) + ".." + std::to_string(e);
        SCOPED_TRACE("edits (kind@selection):" + log);
        ErrorCode code = ErrorCode::None;
        switch (edit) {
          case Edit::Cut: code = CutSelection(); break;
          case Edit::Copy: code = CopySelection(); break;
          case Edit::Paste: code = PasteClipboard(); break;
          case Edit::MixPaste: code = MixPasteClipboard(); break;
          case Edit::Erase: code = EraseSelection(); break;
          case Edit::InsertSilence: code = InsertSilenceAtSelection(std::uniform_int_distribution<int>(1, 60)(random)); break;
          case Edit::Trim: code = TrimToSelection(); break;
          case Edit::Undo: UndoLastChange(); break;
          case Edit::Scale: code = ScaleSelectionBy(std::uniform_int_distribution<int>(0, 200)(random)); break;
          case Edit::Normalize: code = NormalizeSelection(); break;
          case Edit::Delete: code = DeleteSelectedFrames(); break;
        }
        ASSERT_TRUE(code == ErrorCode::None || code == ErrorCode::ClipboardEmpty || code == ErrorCode::NormalizeSilence) << code;
        RefreshCount();  // as the status panel does after every command
        FollowWorkingFileIndex();
        ASSERT_EQ(MeasuredFrames(), IndexedFrames()) << "the edit carried a measured index";
        ExpectRunsMatchTheFile(l);
        if (HasFailure()) return;
        if (step % 5 == 4 && TestDocument().FileInfo.sampleCount > 0) {
          Bytes data = Samples();
          int32_t a = at(random) % TestDocument().FileInfo.sampleCount, b = at(random) % TestDocument().FileInfo.sampleCount;
          Select(std::min(a, b), std::max(a, b) + 1);
          PeakResult expected = ScanEverySample(data, l, std::min(a, b), std::max(a, b) + 1);
          PeakResult found;
          ASSERT_EQ(FindSelectionPeak(found), ErrorCode::None);
          EXPECT_EQ(found.peak, expected.peak);
          EXPECT_EQ(found.location, expected.location);
          EXPECT_EQ(Session.SelectionRange.start, std::max(0, expected.location - 11025));
          EXPECT_EQ(Session.SelectionRange.end, std::min(TestDocument().FileInfo.sampleCount, expected.location + 11025));
        }
      }
    }
  }
}

// With every run measured, Find Peak reads only the selection's cut ends and the one run that
// holds the peak; the earliest of equal peaks still wins, in whichever run it lies.
TEST_F(PeakIndexTest, FindPeakReadsOnlyTheRunThatHoldsThePeak) {
  const Layout l = kLayouts[3];
  struct Case {
    const char* name;
    int32_t start, end;
    std::vector<std::pair<int32_t, int>> loud;  // frame and left value
    PeakResult expected;
  } cases[] = {
      {"one loud frame", 0, 200000, {{150000, 30000}}, {30000, 150000}},
      {"equal peaks: the earlier", 0, 200000, {{90000, -25000}, {170001, 25000}}, {25000, 90000}},
      {"the louder in a cut end", 100, 199990, {{150, 31000}, {100000, 30000}}, {31000, 150}},
      {"-32768 as 32767, before a later 32767", 0, 200000, {{5000, -32768}, {6000, 32767}}, {32767, 5000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    Bytes data = Silence(FormatOf(l), 200000);
    for (auto [frame, value] : c.loud) PutSample(data, FormatOf(l), size_t(frame), 0, value);
    UseSamples(FormatOf(l), data);
    Measure();
    Select(c.start, c.end);
    CountFileCalls();
    PeakResult found;
    ASSERT_TRUE(FindPeak(found));
    int reads = CountedFileCalls(FileCallKind::Read);
    ClearFileFailure();
    EXPECT_EQ(found.peak, c.expected.peak);
    EXPECT_EQ(found.location, c.expected.location);
    EXPECT_LE(reads, 3) << "both cut ends and the run with the peak, of " << 200000 / kPeakRunFrames << " runs";
  }
}

// The overview after an edit comes from the carried index at once: every column final, each
// holding the largest magnitude of its frames.
TEST_F(PeakIndexTest, TheOverviewOfAnEditedFileIsCompleteAtOnce) {
  std::mt19937 random(7);
  const Layout l = kLayouts[1];
  UseSamples(FormatOf(l), RandomSamples(l, 100000, random));
  Measure();
  Select(30000, 31234);
  ASSERT_EQ(CutSelection(), ErrorCode::None);
  RefreshCount();
  CountFileCalls();
  FollowWorkingFile(72);
  const Overview& o = CurrentOverview();
  int reads = CountedFileCalls(FileCallKind::Read);
  ClearFileFailure();
  ASSERT_TRUE(o.Complete());
  EXPECT_LE(reads, 2 * 72) << "at most the cut runs at the columns' ends";
  Bytes data = Samples();
  for (int c = 0; c < o.columns; ++c) {
    uint32_t peak = 0;
    for (int32_t f = ColumnStart(o, c); f < ColumnStart(o, c + 1); ++f) {
      for (int ch = 0; ch < l.channels; ++ch) peak = std::max<uint32_t>(peak, uint32_t(std::abs(SampleAt(data, l, f, ch))));
    }
    EXPECT_EQ(o.peaks[size_t(c)], peak) << "column " << c;
  }
}

// Columns of 16 runs or more hold the runs they touch, whole: after an edit the overview reads
// nothing at all (on a file system that shares blocks the new file is not in the page cache).
TEST_F(PeakIndexTest, TheOverviewOfALongFileComesFromTheIndexAlone) {
  const Layout l = kLayouts[0];
  const int32_t frames = 72 * 16 * kPeakRunFrames + 12345;
  Bytes data = Silence(FormatOf(l), size_t(frames));
  // Loud samples just inside a column's end, just past one, and in the middle of one.
  for (int32_t frame : {65535 * 5 + 100, 65536 * 11 - 3, 65536 * 40 + 2, 65536 * 60 + 30000}) {
    data[size_t(frame)] = uint8_t(frame % 2 == 0 ? 10 : 250);
  }
  UseSamples(FormatOf(l), data);
  Measure();
  Select(1000000, 1000777);
  ASSERT_EQ(CutSelection(), ErrorCode::None);
  RefreshCount();
  CountFileCalls();
  FollowWorkingFile(72);
  const Overview& o = CurrentOverview();
  int reads = CountedFileCalls(FileCallKind::Read);
  ClearFileFailure();
  ASSERT_TRUE(o.Complete());
  EXPECT_EQ(reads, 0);
  Bytes now = Samples();
  std::vector<IndexRun> runs = WorkingIndexRuns();
  for (int c = 0; c < o.columns; ++c) {
    uint32_t peak = 0;
    for (const IndexRun& run : runs) {
      if (run.start >= ColumnStart(o, c + 1) || run.start + run.frames <= ColumnStart(o, c)) continue;
      for (int32_t f = run.start; f < run.start + run.frames; ++f) peak = std::max<uint32_t>(peak, uint32_t(std::abs(SampleAt(now, l, f, 0))));
    }
    EXPECT_EQ(o.peaks[size_t(c)], peak) << "column " << c;
  }
}

// Files the index cannot vouch for are measured again: the working file changed behind the
// program's back, and a clipboard file it did not write (left by an earlier run).
TEST_F(PeakIndexTest, WhatChangedOnDiskIsMeasuredAgain) {
  std::mt19937 random(11);
  const Layout l = kLayouts[2];
  UseSamples(FormatOf(l), RandomSamples(l, 50000, random));
  Measure();
  // Another length: a file made again within one step of the file system's clock with the
  // same size could not be told from the old one (the inode may be the same too).
  Bytes other = RandomSamples(l, 50001, random);
  WriteFileBytes(TestDocument().WorkingFilePath, PcmWav(1, 11025, 16, other));
  RefreshCount();
  FollowWorkingFileIndex();
  EXPECT_EQ(MeasuredFrames(), 0) << "the same name, other content";
  Measure();
  ExpectRunsMatchTheFile(l);

  Bytes clip = RandomSamples(l, 9000, random);
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 16, 0, 1, clip));
  Select(20000, 20000);
  ASSERT_EQ(PasteClipboard(), ErrorCode::None);
  RefreshCount();
  FollowWorkingFileIndex();
  EXPECT_EQ(MeasuredFrames(), 20000) << "the pasted frames wait to be measured";
  Measure();
  EXPECT_EQ(MeasuredFrames(), IndexedFrames());
  ExpectRunsMatchTheFile(l);
}

TEST(SampleExtremesTest, MeasureFramesGivesEachChannelsSmallestAndLargest) {
  struct Case {
    const char* name;
    Bytes block;
    int bits, channels;
    int64_t frames;
    SampleExtremes expected;
  } cases[] = {
      {"8-bit mono around 128", {128, 0, 255, 130}, 8, 1, 4, {{-128, INT16_MAX}, {127, INT16_MIN}}},
      {"8-bit stereo apart", {100, 200, 90, 210, 128, 128}, 8, 2, 3, {{-38, 0}, {0, 82}}},
      {"16-bit stereo, 40 frames past one step of the loop", {}, 16, 2, 40, {{-32768, -1}, {32767, 1}}},
      {"a partial last frame is no frame", {1, 0, 2}, 16, 1, 1, {{1, INT16_MAX}, {1, INT16_MIN}}},
  };
  for (int i = 0; i < 40; ++i) {  // left -32768 at frame 39 and 32767 at frame 0, right +-1
    Bytes& b = cases[2].block;
    AppendLE16(b, uint16_t(int16_t(i == 0 ? 32767 : i == 39 ? -32768 : i)));
    AppendLE16(b, uint16_t(int16_t(i % 2 == 0 ? 1 : -1)));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MeasureFrames(c.block.data(), c.frames, c.bits, c.channels), c.expected);
  }
}

}  // namespace
