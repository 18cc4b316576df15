// Find Peak, Normalize and Scale on small WAV and VOC files, byte for byte, with the reports and
// dialogs on the headless kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "edit/scale.h"
#include "edit/undo.h"
#include "platform/file_failure.h"
#include "platform/kit/kit_headless.h"
#include "session/error_codes.h"
#include "soundfile/copy_buffer.h"
#include "soundfile/file_info.h"
#include "support/kit_edit_fixture.h"
#include "ui/transform_commands.h"

namespace {

const SoundFormat kWav8Mono = Format(FileKindWav, 11025, 8, 0);
const SoundFormat kWav8Stereo = Format(FileKindWav, 11025, 8, 1);
const SoundFormat kWav16Mono = Format(FileKindWav, 11025, 16, 0);
const SoundFormat kWav16Stereo = Format(FileKindWav, 11025, 16, 1);
const SoundFormat kVoc8Mono = Format(FileKindVoc, 11025, 8, 0);

// Where a sample sits: frame, channel (0 left or mono, 1 right) and its value.
struct Placed {
  size_t frame;
  int channel;
  int value;
};

Bytes SilenceWith(const SoundFormat& format, size_t frames, const std::vector<Placed>& samples) {
  Bytes data = Silence(format, frames);
  for (const Placed& p : samples) PutSample(data, format, p.frame, p.channel, p.value);
  return data;
}

class TransformsTest : public KitEditTest {
 protected:
  // The state a refused or failed command must leave.
  void Snapshot() {
    workingPath = Session.WorkingFilePath;
    working = Working();
    selection = Session.SelectionRange;
  }
  void ExpectUnchanged() {
    EXPECT_EQ(Session.WorkingFilePath, workingPath);
    EXPECT_EQ(Working(), working);
    EXPECT_EQ(Session.NewCopyPath, "");
    EXPECT_EQ(Session.Modified, 0);
    EXPECT_EQ(Session.UndoAvailable, 0);
    EXPECT_EQ(Session.SelectionRange.start, selection.start);
    EXPECT_EQ(Session.SelectionRange.end, selection.end);
    ExpectOnlySessionFiles();
  }
  // Scale with the factor typed into its dialog.
  bool ScaleBy(const std::string& typed) {
    KitHeadlessPushText(typed);
    KitHeadlessPushKey(kKeyEnter);
    return ScaleCommand();
  }

  std::string workingPath;
  Bytes working;
  SelectionFrames selection;
};

// ---------------------------------------------------------------------------------------------
// Find Peak

struct PeakCase {
  const char* name;
  SoundFormat format;
  size_t frames;
  std::vector<Placed> samples;
  SelectionFrames select;
  const char* value;     // the report's three rows
  const char* percent;
  const char* location;
  SelectionFrames selectedAfter;
  int32_t positionAfter;
  size_t memoryLimit = SIZE_MAX;
};

const PeakCase kPeakCases[] = {
    {"8-bit bytes 0 and 255: 128 beats 127", kWav8Mono, 30000, {{14000, 0, 255}, {15000, 0, 0}},
     {0, 30000}, "128", "100", "0:01.36 ", {3975, 26025}, 15000},
    {"8-bit deviation 64 above silence; a louder byte outside the selection", kWav8Mono, 30000,
     {{50, 0, 0}, {500, 0, 192}}, {100, 1000}, "64", "50", "0:00.05 ", {0, 11525}, 500},
    {"8-bit deviation 64 below silence", kWav8Mono, 30000, {{500, 0, 64}}, {100, 1000}, "64", "50",
     "0:00.05 ", {0, 11525}, 500},
    {"16-bit peak 16384", kWav16Mono, 30000, {{20000, 0, 16384}}, {0, 30000}, "16384", "50",
     "0:01.81 ", {8975, 30000}, 20000},
    {"16-bit peak -16384", kWav16Mono, 30000, {{20000, 0, -16384}}, {0, 30000}, "16384", "50",
     "0:01.81 ", {8975, 30000}, 20000},
    {"16-bit stereo: right channel of frame 1000", kWav16Stereo, 5000,
     {{999, 0, 100}, {1000, 1, 12000}}, {500, 5000}, "12000", "36", "0:00.09 ", {0, 5000}, 1000},
    {"8-bit stereo: right channel of frame 1000", kWav8Stereo, 5000, {{1000, 1, 20}}, {500, 5000},
     "108", "85", "0:00.09 ", {0, 5000}, 1000},
    {"8-bit silence", kWav8Mono, 20000, {}, {5000, 9000}, "0", "0", "0:00.00 ", {0, 11025}, 0},
    {"16-bit stereo silence", kWav16Stereo, 20000, {}, {5000, 9000}, "0", "0", "0:00.00 ",
     {0, 11025}, 0},
    {"8-bit equal peaks: the earlier wins", kWav8Mono, 30000, {{2000, 0, 56}, {3000, 0, 200}},
     {0, 30000}, "72", "56", "0:00.18 ", {0, 13025}, 2000},
    {"16-bit equal peaks: the earlier wins", kWav16Mono, 30000, {{100, 0, 20000}, {300, 0, -20000}},
     {0, 30000}, "20000", "61", "0:00.01 ", {0, 11125}, 100},
    {"16-bit -32768 counts as full scale, like 32767", kWav16Mono, 30000,
     {{2000, 0, -32768}, {3000, 0, 32767}}, {0, 30000}, "32767", "100", "0:00.18 ", {0, 13025},
     2000},
    {"8-bit scan over many small blocks", kWav8Mono, 5000,
     {{100, 0, 50}, {1500, 0, 206}, {3000, 0, 10}, {4000, 0, 246}}, {0, 5000}, "118", "92",
     "0:00.27 ", {0, 5000}, 3000, 600},
};

TEST_F(TransformsTest, FindPeakReportsTheLoudestSampleAndSelectsASecondAroundIt) {
  for (const PeakCase& c : kPeakCases) {
    SCOPED_TRACE(c.name);
    StartOver();
    UseSamples(c.format, SilenceWith(c.format, c.frames, c.samples));
    Snapshot();
    Select(c.select.start, c.select.end);
    SetCopyBufferMemoryLimit(c.memoryLimit);

    EXPECT_TRUE(FindPeakCommand());
    EXPECT_TRUE(Saw({std::string("Peak value:     ") + c.value,
                     std::string("Percent of max: ") + c.percent,
                     std::string("Location:       ") + c.location}));
    EXPECT_EQ(Session.SelectionRange.start, c.selectedAfter.start);
    EXPECT_EQ(Session.SelectionRange.end, c.selectedAfter.end);
    EXPECT_EQ(GetPlayPosition(), c.positionAfter);
    EXPECT_EQ(Working(), working);
    EXPECT_EQ(Session.Modified, 0);
    EXPECT_EQ(Session.LastError, ErrNone);
    EXPECT_EQ(dir.Names().size(), 1u) << "only the working file";
  }
}

TEST_F(TransformsTest, FindPeakUpdatesTheRangeSecondsAndRemovesItsBoxes) {
  UseSamples(kWav8Mono, SilenceWith(kWav8Mono, 30000, {{15000, 0, 0}}));
  Select(0, 30000);
  EXPECT_TRUE(FindPeakCommand());
  EXPECT_EQ(screens.size(), 1u) << "the report is the only thing to confirm";
  // 3975 and 26025 frames at 11025 Hz.
  EXPECT_FLOAT_EQ(Session.RangeSeconds.start, 0.36f);
  EXPECT_FLOAT_EQ(Session.RangeSeconds.end, 2.36f);
  EXPECT_FALSE(ScreenNowShows("Please wait"));
  EXPECT_FALSE(ScreenNowShows("Peak value"));
}

// ---------------------------------------------------------------------------------------------
// Normalize

TEST_F(TransformsTest, Normalize8BitRaisesTheLargestDeviationToFullScale) {
  // Largest deviation in the selection 64: v = (b - 128) x 127 / 64 + 128, truncated.
  Bytes before = {0, 255, 10};
  Bytes selected = {192, 64, 128, 160, 96, 129, 127};
  Bytes expected = {255, 1, 128, 191, 65, 129, 127};
  Bytes after = {3, 250};
  UseSamples(kWav8Mono, Concat({before, selected, after}));
  Snapshot();
  Select(3, 10);
  EXPECT_TRUE(NormalizeCommand());
  EXPECT_EQ(Working(), WavFile(11025, 8, 1, Concat({before, expected, after})));
  EXPECT_EQ(Session.LastError, ErrNone);
  EXPECT_EQ(Session.Modified, 1);
  EXPECT_EQ(Session.SelectionRange.start, 3);
  EXPECT_EQ(Session.SelectionRange.end, 10);
  EXPECT_TRUE(screens.empty()) << "nothing to confirm";
  ExpectOnlySessionFiles();

  ASSERT_TRUE(UndoLastChange());
  EXPECT_EQ(Working(), working);
}

TEST_F(TransformsTest, Normalize16BitMultipliesByFullScaleOverThePeak) {
  struct Case {
    const char* name;
    SoundFormat format;
    Bytes selected;
    Bytes expected;
  } cases[] = {
      // x 32767 / 16384, truncated toward zero.
      {"mono peak 16384", kWav16Mono, Words({16384, -16384, 1, -1, 3, 1000, -12345}),
       Words({32767, -32767, 1, -1, 5, 1999, -24689})},
      {"stereo peak -16384", kWav16Stereo, Words({-16384, 16383, 2, -2}),
       Words({-32767, 32765, 3, -3})},
      // -32768 and 32767 are both full scale already: x 32767 / 32767.
      {"-32768 in the selection", kWav16Mono, Words({-32768, 32767, 1000, -7}),
       Words({-32768, 32767, 1000, -7})},
      {"-32768 alone", kWav16Mono, Words({-32768, 16384, -1}), Words({-32768, 16384, -1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    Bytes outside = Silence(c.format, 2);
    PutSample(outside, c.format, 0, 0, 30000);
    UseSamples(c.format, Concat({outside, c.selected, outside}));
    int32_t frames = Session.FileInfo.sampleCount;
    Select(2, frames - 2);
    EXPECT_TRUE(NormalizeCommand());
    Bytes data = Concat({outside, c.expected, outside});
    EXPECT_EQ(Working(), WavFile(11025, 16, c.format.stereo + 1, data));
  }
}

TEST_F(TransformsTest, NormalizeOfSilenceReportsError25AndChangesNothing) {
  for (const SoundFormat& format : {kWav8Mono, kWav16Stereo}) {
    StartOver();
    Bytes data = Silence(format, 100);
    PutSample(data, format, 5, 0, format.bitsPerSample == 8 ? 0 : -32768);  // outside the selection
    UseSamples(format, data);
    Select(10, 90);
    Snapshot();
    EXPECT_FALSE(NormalizeCommand());
    EXPECT_EQ(Session.LastError, ErrNormalizeSilence);
    ExpectUnchanged();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(Saw({"╔════╗", "║ Ok ║", "╚════╝"})) << "the Ok button and no text";
  }
}

// ---------------------------------------------------------------------------------------------
// Scale

struct ScaleCase {
  const char* typed;
  SoundFormat format;
  Bytes selected;
  Bytes expected;
};

const ScaleCase kScaleCases[] = {
    {"1", kWav8Mono, {0, 1, 127, 128, 129, 255, 200}, {0, 1, 127, 128, 129, 255, 200}},
    {"1", kWav16Mono, Words({-32768, -1, 0, 1, 32767, 12345}),
     Words({-32768, -1, 0, 1, 32767, 12345})},
    {"0", kWav8Mono, {0, 1, 127, 129, 255}, {128, 128, 128, 128, 128}},
    {"0", kWav16Stereo, Words({-32768, 5, 32767, -1}), Words({0, 0, 0, 0})},
    {"2", kWav8Mono, {200, 56, 129, 127, 160, 128}, {255, 0, 130, 126, 192, 128}},
    {"2", kWav16Mono, Words({20000, -20000, 100, -3}), Words({32767, -32768, 200, -6})},
    {"2.5", kWav8Mono, {200, 140}, {255, 152}},  // limited to 2.00
    {"0.5", kWav8Mono, {127, 129, 0, 255, 130, 126}, {128, 128, 64, 191, 129, 127}},
    {"0.5", kWav8Stereo, {127, 129, 0, 255}, {128, 128, 64, 191}},
    {"0.5", kWav16Mono, Words({-1, 1, 3, -3, -32768, 32767}), Words({0, 0, 1, -1, -16384, 16383})},
    {"1.5", kWav16Stereo, Words({1000, -1001, 30000, -30000}), Words({1500, -1501, 32767, -32768})},
    {"1.5", kVoc8Mono, {138, 100, 129, 127}, {143, 86, 129, 127}},
};

TEST_F(TransformsTest, ScaleMultipliesTheSelectionByTheTypedFactor) {
  for (const ScaleCase& c : kScaleCases) {
    SCOPED_TRACE(std::string(c.typed) + " x " + std::to_string(c.format.bitsPerSample) +
                 " bit, kind " + std::to_string(c.format.fileKind) + ", stereo " +
                 std::to_string(c.format.stereo));
    StartOver();
    Bytes outside = Silence(c.format, 3);
    PutSample(outside, c.format, 1, 0, c.format.bitsPerSample == 8 ? 7 : 20000);
    UseSamples(c.format, Concat({outside, c.selected, outside}));
    int32_t frames = Session.FileInfo.sampleCount;
    Select(frames - 3, 3);  // put in order by the command
    EXPECT_TRUE(ScaleBy(c.typed));
    EXPECT_EQ(Working(), SoundFile(c.format, Concat({outside, c.expected, outside})));
    EXPECT_EQ(Session.Modified, 1);
    EXPECT_EQ(Session.UndoAvailable, 1);
    EXPECT_EQ(Session.SelectionRange.start, 3);
    EXPECT_EQ(Session.SelectionRange.end, frames - 3);
    ExpectOnlySessionFiles();
  }
}

TEST_F(TransformsTest, ScaleAsksForAFactorAndEscapeChangesNothing) {
  UseSamples(kWav8Mono, {10, 20, 30, 40});
  Select(0, 4);
  Snapshot();
  EXPECT_FALSE(ScaleCommand());  // the script runs out at the dialog: Escape
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_TRUE(SawAt(4, 2, {"│ Scale Factor: 0.00", "│ Enter a value from 0.00 to 2.00 "}));
  EXPECT_NE(ScreenRow(0, 3).find("Scale"), std::string::npos) << "the title";
  ExpectUnchanged();
}

// A selection of 1 to 9 8-bit mono frames, at every start within a block of 4 (and up to the
// end of the file), ends with a block of 1 to 3 bytes whenever its length is not a multiple of
// 4: every byte is scaled.
TEST_F(TransformsTest, ScaleCoversTheShortLastBlockOfAnOdd8BitSelection) {
  Bytes data = {10, 250, 60, 200, 1, 255, 100, 156, 90, 170, 40, 220, 0};
  // x 0.50: (b - 128) x 50 / 100 + 128, truncated toward zero.
  Bytes halved = {69, 189, 94, 164, 65, 191, 114, 142, 109, 149, 84, 174, 64};
  for (bool voc : {false, true}) {
    for (int32_t start = 0; start <= 4; ++start) {
      for (int32_t length = 1; length <= 9; ++length) {
        SCOPED_TRACE((voc ? "VOC, start " : "WAV, start ") + std::to_string(start) + ", length " +
                     std::to_string(length));
        StartOver();
        SoundFormat format = voc ? kVoc8Mono : kWav8Mono;
        UseSamples(format, data);
        Select(start, start + length);
        ASSERT_TRUE(ScaleBy("0.5"));
        Bytes expected = data;
        for (int32_t i = start; i < start + length; ++i) expected[size_t(i)] = halved[size_t(i)];
        EXPECT_EQ(Working(), SoundFile(format, expected));
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Refusals and failures

TEST_F(TransformsTest, ASelectionThatCannotBeEditedIsRefusedBeforeAnythingIsShown) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    SelectionFrames select;
    int error;
    const char* message;
  } cases[] = {
      {"empty", [] {}, {4, 4}, ErrSelectNothing, "You must select something first"},
      {"past the end", [] {}, {2, 9}, ErrRangeNotValid, "Start/End range not valid"},
      {"compressed", [] { Session.CurrentFormat.compression = CompressionALaw; }, {0, 4},
       ErrCompressedFile, "Cannot edit a compressed file"},
      {"multi-chunk", [] { Session.WorkingMultiChunk = 1; }, {0, 4}, ErrMultiChunk,
       "Cannot edit a  multi-chunk VOC file"},
  };
  const std::pair<const char*, bool (*)()> commands[] = {
      {"Find Peak", FindPeakCommand}, {"Normalize", NormalizeCommand}, {"Scale", ScaleCommand}};
  for (const auto& [commandName, command] : commands) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(commandName) + ", " + c.name);
      StartOver();
      UseSamples(kWav8Mono, {10, 20, 30, 40, 50, 60, 70, 80});
      c.arrange();
      Select(c.select.start, c.select.end);
      Snapshot();
      EXPECT_FALSE(command());
      EXPECT_EQ(Session.LastError, c.error);
      ASSERT_EQ(screens.size(), 1u) << "only the error message";
      EXPECT_TRUE(Shown(c.message));
      EXPECT_FALSE(Shown("Please wait")) << "no box before the check";
      EXPECT_FALSE(Shown("Scale Factor")) << "no dialog before the check";
      ExpectUnchanged();
    }
  }
}

TEST_F(TransformsTest, WithoutMemoryForTheBufferNothingChanges) {
  const std::pair<const char*, std::function<bool()>> commands[] = {
      {"Find Peak", FindPeakCommand}, {"Normalize", NormalizeCommand},
      {"Scale", [this] { return ScaleBy("0.5"); }}};
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    StartOver();
    UseSamples(kWav8Mono, {10, 20, 30, 40, 50, 60, 70, 80});
    Select(1, 7);
    Snapshot();
    SetCopyBufferMemoryLimit(400);
    EXPECT_FALSE(command());
    EXPECT_EQ(Session.LastError, ErrNoMemory);
    EXPECT_TRUE(Shown("Could not allocate memory"));
    ExpectUnchanged();
    EXPECT_EQ(Session.PlayPosition, 0);
  }
}

// Every file call of Find Peak, Normalize and Scale fails in turn (a full disk for writes):
// the working file stays as it was and nothing is left in the temp directory.
TEST_F(TransformsTest, AFailingFileCallLeavesTheWorkingFileAndNoStrayFile) {
  const std::pair<const char*, std::function<bool()>> commands[] = {
      {"Find Peak", FindPeakCommand}, {"Normalize", NormalizeCommand},
      {"Scale", [this] { return ScaleBy("0.5"); }}};
  const std::pair<FileCallKind, int> failures[] = {{FileCallKind::Write, ENOSPC},
                                                   {FileCallKind::Open, EACCES},
                                                   {FileCallKind::Create, EACCES},
                                                   {FileCallKind::Seek, EINVAL},
                                                   {FileCallKind::Read, EBADF}};
  // Large enough for several blocks of the smallest buffer.
  Bytes data(3000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(96 + i % 64);
  for (const auto& [name, command] : commands) {
    for (const auto& [kind, error] : failures) {
      bool succeeded = false;
      int failed = 0;
      for (int skip = 0; skip < 50 && !succeeded; ++skip) {
        SCOPED_TRACE(std::string(name) + ", file call kind " + std::to_string(int(kind)) +
                     ", failing call " + std::to_string(skip));
        StartOver();
        UseSamples(kWav8Mono, data);
        Select(100, 2900);
        Snapshot();
        SetCopyBufferMemoryLimit(600);
        InjectFileFailure(error, kind, skip);
        succeeded = command();
        ClearFileFailure();
        if (succeeded) break;
        ++failed;
        EXPECT_EQ(Session.LastError, ErrSystem);
        EXPECT_TRUE(Shown(std::strerror(error))) << "the system's message";
        ExpectUnchanged();
        if (HasFailure()) return;
      }
      EXPECT_TRUE(succeeded) << "every call of the kind has had its turn";
      bool writes = std::string(name) != "Find Peak";
      if (kind == FileCallKind::Write && writes) {
        EXPECT_GT(failed, 2) << "header, blocks and flush";
      }
      if (kind == FileCallKind::Read) {
        EXPECT_GT(failed, 0);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The sample arithmetic

TEST(ScaleBlockTest, LimitsAndDivisorRules) {
  struct Case {
    const char* name;
    int16_t bits;
    int32_t num, den;
    bool normalize;
    Bytes in, out;
  } cases[] = {
      {"8-bit Normalize takes d = den - 128", 8, 127, 160, true, {160, 96, 192}, {255, 1, 255}},
      {"8-bit Normalize with d below 1 takes 1", 8, 127, 100, true, {129, 127, 128}, {255, 1, 128}},
      {"8-bit Scale takes d = den", 8, 100, 200, false, {160, 96, 129}, {144, 112, 128}},
      {"16-bit den 0 counts as num", 16, 300, 0, false, Words({-32768, 1234}),
       Words({-32768, 1234})},
      {"16-bit limits", 16, 32767, 1, false, Words({2, -2, 0}), Words({32767, -32768, 0})},
      {"other widths stay", 4, 0, 100, false, {0x12, 0x34}, {0x12, 0x34}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes block = c.in;
    ScaleBlock(block.data(), block.size(), MakeScaleRatio(c.bits, c.num, c.den, c.normalize));
    EXPECT_EQ(block, c.out);
  }
}

// The 16-bit quotient is worked out without a division; it must be the truncated quotient for
// every sample, whatever the divisor (any peak of Normalize, 100 for Scale).
TEST(ScaleBlockTest, Every16BitSampleGetsTheTruncatedQuotient) {
  const int32_t divisors[] = {1,    2,     3,     7,     100,   127,   128,  129,
                              1000, 12345, 16383, 16384, 16385, 32766, 32767};
  const int32_t nums[] = {0, 1, 50, 150, 200, 32767};
  for (int32_t num : nums) {
    for (int32_t divisor : divisors) {
      ScaleRatio ratio = MakeScaleRatio(16, num, divisor, true);
      for (int32_t s = -32768; s <= 32767; ++s) {
        int32_t expected = std::clamp(s * num / divisor, -32768, 32767);
        ASSERT_EQ(ScaleSample16(s, ratio), expected) << s << " x " << num << " / " << divisor;
      }
    }
  }
}

}  // namespace
