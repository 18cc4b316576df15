// Find Peak, Normalize and Scale in the engine on small WAV and VOC files, byte for byte: what
// each returns, the file and the selection afterwards, and that a refusal or a failure changes
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <random>

#include "edit/find_peak.h"
#include "edit/scale.h"
#include "edit/transforms.h"
#include "edit/undo.h"
#include "platform/bytes.h"
#include "platform/file_failure.h"
#include "platform/files.h"
#include "session/error_codes.h"
#include "soundfile/copy_buffer.h"
#include "soundfile/file_info.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/test_document.h"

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

class TransformsTest : public EditEngineTest {
 protected:
  // The state a refused or failed command must leave.
  void Snapshot() {
    workingPath = TestDocument().WorkingFilePath;
    working = Working();
    selection = Session.SelectionRange;
  }
  void ExpectUnchanged() {
    EXPECT_EQ(TestDocument().WorkingFilePath, workingPath);
    EXPECT_EQ(Working(), working);
    EXPECT_EQ(TestDocument().NewCopyPath, "");
    EXPECT_EQ(TestDocument().Modified, 0);
    EXPECT_EQ(TestDocument().UndoAvailable, 0);
    EXPECT_EQ(Session.SelectionRange.start, selection.start);
    EXPECT_EQ(Session.SelectionRange.end, selection.end);
    ExpectOnlySessionFiles();
  }
  // A call for the transforms; counts how often the transform called it.
  BeforeWork Counting() {
    return [this] { ++started; };
  }

  int started = 0;
  std::string workingPath;
  Bytes working;
  Selection selection;
};

// ---------------------------------------------------------------------------------------------
// Find Peak

struct PeakCase {
  const char* name;
  SoundFormat format;
  size_t frames;
  std::vector<Placed> samples;
  Selection select;
  int16_t peak;  // 8-bit: the largest |b - 128| plus 128; 16-bit: the largest |s|
  int32_t location;
  Selection selectedAfter;
  size_t memoryLimit = SIZE_MAX;
};

const PeakCase kPeakCases[] = {
    {"8-bit bytes 0 and 255: 128 beats 127", kWav8Mono, 30000, {{14000, 0, 255}, {15000, 0, 0}},
     {0, 30000}, 256, 15000, {3975, 26025}},
    {"8-bit deviation 64 above silence; a louder byte outside the selection", kWav8Mono, 30000,
     {{50, 0, 0}, {500, 0, 192}}, {100, 1000}, 192, 500, {0, 11525}},
    {"8-bit deviation 64 below silence", kWav8Mono, 30000, {{500, 0, 64}}, {100, 1000}, 192, 500,
     {0, 11525}},
    {"16-bit peak 16384", kWav16Mono, 30000, {{20000, 0, 16384}}, {0, 30000}, 16384, 20000,
     {8975, 30000}},
    {"16-bit peak -16384", kWav16Mono, 30000, {{20000, 0, -16384}}, {0, 30000}, 16384, 20000,
     {8975, 30000}},
    {"16-bit stereo: right channel of frame 1000", kWav16Stereo, 5000,
     {{999, 0, 100}, {1000, 1, 12000}}, {500, 5000}, 12000, 1000, {0, 5000}},
    {"8-bit stereo: right channel of frame 1000", kWav8Stereo, 5000, {{1000, 1, 20}}, {500, 5000},
     236, 1000, {0, 5000}},
    {"8-bit silence", kWav8Mono, 20000, {}, {5000, 9000}, 128, 0, {0, 11025}},
    {"16-bit stereo silence", kWav16Stereo, 20000, {}, {5000, 9000}, 0, 0, {0, 11025}},
    {"8-bit equal peaks: the earlier wins", kWav8Mono, 30000, {{2000, 0, 56}, {3000, 0, 200}},
     {0, 30000}, 200, 2000, {0, 13025}},
    {"16-bit equal peaks: the earlier wins", kWav16Mono, 30000, {{100, 0, 20000}, {300, 0, -20000}},
     {0, 30000}, 20000, 100, {0, 11125}},
    {"16-bit -32768 counts as full scale, like 32767", kWav16Mono, 30000,
     {{2000, 0, -32768}, {3000, 0, 32767}}, {0, 30000}, 32767, 2000, {0, 13025}},
    {"8-bit scan over many small blocks", kWav8Mono, 5000,
     {{100, 0, 50}, {1500, 0, 206}, {3000, 0, 10}, {4000, 0, 246}}, {0, 5000}, 246, 3000,
     {0, 5000}, 600},
};

TEST_F(TransformsTest, FindPeakGivesTheLoudestSampleAndSelectsASecondAroundIt) {
  for (const PeakCase& c : kPeakCases) {
    SCOPED_TRACE(c.name);
    StartOver();
    UseSamples(c.format, SilenceWith(c.format, c.frames, c.samples));
    Snapshot();
    Select(c.select.start, c.select.end);
    SetCopyBufferMemoryLimit(c.memoryLimit);

    PeakResult peak;
    started = 0;
    EXPECT_EQ(FindSelectionPeak(peak, Counting()), ErrorCode::None);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(peak.peak, c.peak);
    EXPECT_EQ(peak.location, c.location);
    EXPECT_EQ(Session.SelectionRange.start, c.selectedAfter.start);
    EXPECT_EQ(Session.SelectionRange.end, c.selectedAfter.end);
    EXPECT_EQ(GetPlayPosition(), c.location);
    EXPECT_EQ(Working(), working);
    EXPECT_EQ(TestDocument().Modified, 0);
    EXPECT_EQ(Session.LastError, ErrorCode::None);
    EXPECT_EQ(dir.Names().size(), 1u) << "only the working file";
  }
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
  EXPECT_EQ(NormalizeSelection(Counting()), ErrorCode::None);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(Working(), PcmWav(1, 11025, 8, Concat({before, expected, after})));
  EXPECT_EQ(Session.LastError, ErrorCode::None);
  EXPECT_EQ(TestDocument().Modified, 1);
  EXPECT_EQ(Session.SelectionRange.start, 3);
  EXPECT_EQ(Session.SelectionRange.end, 10);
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
    int32_t frames = TestDocument().FileInfo.sampleCount;
    Select(2, frames - 2);
    EXPECT_EQ(NormalizeSelection(), ErrorCode::None);
    Bytes data = Concat({outside, c.expected, outside});
    EXPECT_EQ(Working(), PcmWav(c.format.stereo + 1, 11025, 16, data));
  }
}

TEST_F(TransformsTest, NormalizeOfSilenceIsRefusedWithError25AndChangesNothing) {
  for (const SoundFormat& format : {kWav8Mono, kWav16Stereo}) {
    StartOver();
    Bytes data = Silence(format, 100);
    PutSample(data, format, 5, 0, format.bitsPerSample == 8 ? 0 : -32768);  // outside the selection
    UseSamples(format, data);
    Select(10, 90);
    Snapshot();
    EXPECT_EQ(NormalizeSelection(), ErrorCode::NormalizeSilence);
    EXPECT_EQ(Session.LastError, ErrorCode::NormalizeSilence);
    ExpectUnchanged();
  }
}

// ---------------------------------------------------------------------------------------------
// Scale

struct ScaleCase {
  int32_t hundredths;
  SoundFormat format;
  Bytes selected;
  Bytes expected;
};

const ScaleCase kScaleCases[] = {
    {100, kWav8Mono, {0, 1, 127, 128, 129, 255, 200}, {0, 1, 127, 128, 129, 255, 200}},
    {100, kWav16Mono, Words({-32768, -1, 0, 1, 32767, 12345}),
     Words({-32768, -1, 0, 1, 32767, 12345})},
    {0, kWav8Mono, {0, 1, 127, 129, 255}, {128, 128, 128, 128, 128}},
    {0, kWav16Stereo, Words({-32768, 5, 32767, -1}), Words({0, 0, 0, 0})},
    {200, kWav8Mono, {200, 56, 129, 127, 160, 128}, {255, 0, 130, 126, 192, 128}},
    {200, kWav16Mono, Words({20000, -20000, 100, -3}), Words({32767, -32768, 200, -6})},
    {250, kWav8Mono, {200, 140}, {255, 152}},  // limited to 2.00
    {50, kWav8Mono, {127, 129, 0, 255, 130, 126}, {128, 128, 64, 191, 129, 127}},
    {50, kWav8Stereo, {127, 129, 0, 255}, {128, 128, 64, 191}},
    {50, kWav16Mono, Words({-1, 1, 3, -3, -32768, 32767}), Words({0, 0, 1, -1, -16384, 16383})},
    {150, kWav16Stereo, Words({1000, -1001, 30000, -30000}), Words({1500, -1501, 32767, -32768})},
    {150, kVoc8Mono, {138, 100, 129, 127}, {143, 86, 129, 127}},
};

TEST_F(TransformsTest, ScaleMultipliesTheSelectionByTheFactor) {
  for (const ScaleCase& c : kScaleCases) {
    SCOPED_TRACE(std::to_string(c.hundredths) + " hundredths x " +
                 std::to_string(c.format.bitsPerSample) + " bit, kind " +
                 std::to_string(c.format.fileKind) + ", stereo " + std::to_string(c.format.stereo));
    StartOver();
    Bytes outside = Silence(c.format, 3);
    PutSample(outside, c.format, 1, 0, c.format.bitsPerSample == 8 ? 7 : 20000);
    UseSamples(c.format, Concat({outside, c.selected, outside}));
    int32_t frames = TestDocument().FileInfo.sampleCount;
    Select(frames - 3, 3);  // put in order by the check
    started = 0;
    EXPECT_EQ(ScaleSelectionBy(c.hundredths, Counting()), ErrorCode::None);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(Working(), SoundFile(c.format, Concat({outside, c.expected, outside})));
    EXPECT_EQ(TestDocument().Modified, 1);
    EXPECT_EQ(TestDocument().UndoAvailable, 1);
    EXPECT_EQ(Session.SelectionRange.start, 3);
    EXPECT_EQ(Session.SelectionRange.end, frames - 3);
    ExpectOnlySessionFiles();
  }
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
        ASSERT_EQ(ScaleSelectionBy(50), ErrorCode::None);
        Bytes expected = data;
        for (int32_t i = start; i < start + length; ++i) expected[size_t(i)] = halved[size_t(i)];
        EXPECT_EQ(Working(), SoundFile(format, expected));
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The block loops against the rules sample by sample

// The rules as they stand, one sample at a time: 8-bit v = (b - 128) x num / d + 128 with d = den
// - 128 for Normalize (den for Scale) and at least 1; 16-bit v = s x num / den with a den of 0
// taken as num; quotients truncated toward zero, results limited to the sample range.
int Rule8(int b, int num, int den, bool normalize) {
  int d = std::max(normalize ? den - 128 : den, 1);
  return std::clamp((b - 128) * num / d + 128, 0, 255);
}

int Rule16(int s, int num, int den) {
  int d = den == 0 ? num : den;
  return d == 0 ? 0 : std::clamp(s * num / d, -32768, 32767);
}

// The peak as the rules define it, with -32768 counting as 32767: 8-bit |b - 128| + 128, 16-bit
// |s|; and the frame of its first sample.
std::pair<int, int32_t> RulePeak(const SoundFormat& format, const Bytes& data, int32_t start,
                                 int32_t end) {
  int channels = format.stereo + 1;
  int max = 0;
  int64_t at = 0;
  for (int64_t i = int64_t(start) * channels; i < int64_t(end) * channels; ++i) {
    int m;
    if (format.bitsPerSample == 8) {
      m = std::abs(int(data[size_t(i)]) - 128);
    } else {
      int v = int16_t(uint16_t(data[size_t(2 * i)] | data[size_t(2 * i + 1)] << 8));
      m = std::min(std::abs(v), 32767);
    }
    if (m > max) {
      max = m;
      at = i;
    }
  }
  return {format.bitsPerSample == 8 ? max + 128 : max, int32_t(at / channels)};
}

// Every value through the block loop, with the answer of the rule for every factor of Scale
// (0.00 to 2.00) and for Normalize of every peak.
TEST(ScaleBlockTest, EveryValueMatchesTheRuleForEveryFactorAndPeak) {
  Bytes all16(2 * 65536), all8(256);
  for (int v = 0; v < 65536; ++v) PutLE16(&all16[size_t(2 * v)], uint16_t(v));
  for (int b = 0; b < 256; ++b) all8[size_t(b)] = uint8_t(b);
  auto check16 = [&](int num, int den, bool normalize, const std::vector<int>& values) {
    Bytes block(2 * values.size());
    for (size_t i = 0; i < values.size(); ++i) PutLE16(&block[2 * i], uint16_t(values[i]));
    ScaleBlock(block.data(), block.size(), MakeScaleRatio(16, num, den, normalize));
    for (size_t i = 0; i < values.size(); ++i) {
      int got = int16_t(GetLE16(&block[2 * i]));
      if (got != Rule16(values[i], num, den)) {
        ADD_FAILURE() << values[i] << " x " << num << " / " << den << " gave " << got;
        return false;
      }
    }
    return true;
  };
  std::vector<int> every16(65536);
  for (int v = 0; v < 65536; ++v) every16[size_t(v)] = v - 32768;
  for (int factor = 0; factor <= 200; ++factor) {
    ASSERT_TRUE(check16(factor, 100, false, every16)) << "Scale " << factor;
    Bytes block = all8;
    ScaleBlock(block.data(), block.size(), MakeScaleRatio(8, factor, 100, false));
    for (int b = 0; b < 256; ++b) ASSERT_EQ(block[size_t(b)], Rule8(b, factor, 100, false)) << b << " x " << factor;
  }
  for (int peak = 128; peak <= 256; ++peak) {  // 8-bit Normalize: num 127, den the peak
    Bytes block = all8;
    ScaleBlock(block.data(), block.size(), MakeScaleRatio(8, 127, peak, true));
    for (int b = 0; b < 256; ++b) ASSERT_EQ(block[size_t(b)], Rule8(b, 127, peak, true)) << b << ", peak " << peak;
  }
  // 16-bit Normalize: num 32767, den the peak. Every peak over values spread across the range and
  // those next to the peak and to the limits; every value for peaks where the arithmetic is
  // closest to its bounds.
  for (int peak = 1; peak <= 32767; ++peak) {
    std::vector<int> values = {-32768, -32767, -1, 0, 1, 32766, 32767};
    for (int d : {-1, 0, 1}) {
      values.push_back(std::clamp(peak + d, -32768, 32767));
      values.push_back(std::clamp(-peak + d, -32768, 32767));
    }
    for (int v = -32768 + peak % 257; v <= 32767; v += 257) values.push_back(v);
    ASSERT_TRUE(check16(32767, peak, true, values)) << "peak " << peak;
  }
  for (int peak : {1, 2, 3, 7, 127, 128, 255, 256, 1000, 4095, 12345, 16383, 16384, 16385, 21845,
                   32766, 32767}) {
    ASSERT_TRUE(check16(32767, peak, true, every16)) << "peak " << peak;
  }
}

// Random sound of every sample format through the whole commands, with copy buffers of the
// smallest and the usual size, selections that start and end anywhere inside a block and
// lengths that leave a short last block: the file is the rule applied to every sample of the
// selection, and Find Peak finds the rule's peak.
TEST_F(TransformsTest, RandomSoundOfEveryFormatComesOutAsTheRuleSaysSampleBySample) {
  std::mt19937 random(20261222);
  for (const SoundFormat& format : {kWav8Mono, kWav8Stereo, kWav16Mono, kWav16Stereo, kVoc8Mono}) {
    for (size_t limit : {size_t(600), SIZE_MAX}) {
      for (int round = 0; round < 4; ++round) {
        const int channels = format.stereo + 1;
        const bool wide = format.bitsPerSample == 16;
        int32_t frames = int32_t(1500 + random() % 1500);
        Bytes data(size_t(frames) * size_t(channels) * (wide ? 2 : 1));
        for (uint8_t& b : data) b = uint8_t(random());
        if (round == 1 && wide) PutLE16(&data[data.size() / 2 & ~size_t(1)], 0x8000);  // -32768
        int32_t start = int32_t(random() % uint32_t(frames / 2));
        int32_t end = start + 1 + int32_t(random() % uint32_t(frames - start - 1));
        bool normalize = round % 2 == 1;
        int factor = int(random() % 201);
        std::string trace = std::to_string(format.bitsPerSample) + " bit, " +
                            std::to_string(channels) + " channels, kind " +
                            std::to_string(format.fileKind) + ", buffer limit " +
                            std::to_string(limit) + ", frames " + std::to_string(start) + " to " +
                            std::to_string(end) +
                            (normalize ? ", Normalize" : ", Scale " + std::to_string(factor));
        SCOPED_TRACE(trace);

        auto [peak, location] = RulePeak(format, data, start, end);
        int num = normalize ? (wide ? 32767 : 127) : factor;
        int den = normalize ? peak : 100;
        Bytes expected = data;
        for (int64_t i = int64_t(start) * channels; i < int64_t(end) * channels; ++i) {
          if (wide) {
            int v = int16_t(GetLE16(&data[size_t(2 * i)]));
            PutLE16(&expected[size_t(2 * i)], uint16_t(Rule16(v, num, den)));
          } else {
            expected[size_t(i)] = uint8_t(Rule8(data[size_t(i)], num, den, normalize));
          }
        }

        StartOver();
        UseSamples(format, data);
        SetCopyBufferMemoryLimit(limit);
        Select(start, end);
        PeakResult found;
        ASSERT_TRUE(FindPeak(found));
        EXPECT_EQ(found.peak, peak);
        EXPECT_EQ(found.location, location);
        ASSERT_EQ(normalize ? NormalizeSelection() : ScaleSelectionBy(factor), ErrorCode::None);
        ASSERT_EQ(Working(), SoundFile(format, expected));
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Refusals and failures

// The transforms as their handlers call them, each with the call before its pass.
using Transform = std::function<ErrorCode(const BeforeWork&)>;
const std::pair<const char*, Transform> kTransforms[] = {
    {"Find Peak",
     [](const BeforeWork& started) {
       PeakResult peak;
       return FindSelectionPeak(peak, started);
     }},
    {"Normalize", [](const BeforeWork& started) { return NormalizeSelection(started); }},
    {"Scale", [](const BeforeWork& started) { return ScaleSelectionBy(50, started); }}};

TEST_F(TransformsTest, ASelectionThatCannotBeEditedIsRefusedBeforeThePass) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    Selection select;
    ErrorCode error;
  } cases[] = {
      {"empty", [] {}, {4, 4}, ErrorCode::SelectNothing},
      {"past the end", [] {}, {2, 9}, ErrorCode::RangeNotValid},
      {"compressed", [] { Session.CurrentFormat.compression = CompressionALaw; }, {0, 4},
       ErrorCode::CompressedFile},
      {"multi-chunk", [] { TestDocument().WorkingMultiChunk = 1; }, {0, 4}, ErrorCode::MultiChunk},
      // PCM of a width the edits do not work on (another program's 4-bit PCM WAV): less than a
      // byte a frame.
      {"4-bit PCM", [] { Session.CurrentFormat.bitsPerSample = 4; }, {0, 4}, ErrorCode::CompressedFile},
  };
  for (const auto& [name, transform] : kTransforms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + ", " + c.name);
      StartOver();
      UseSamples(kWav8Mono, {10, 20, 30, 40, 50, 60, 70, 80});
      c.arrange();
      Select(c.select.start, c.select.end);
      Snapshot();
      started = 0;
      EXPECT_EQ(transform(Counting()), c.error);
      EXPECT_EQ(Session.LastError, c.error);
      EXPECT_EQ(started, 0) << "nothing begun before the check";
      ExpectUnchanged();
    }
  }
}

// What Scale checks before it asks for its factor: the selection's check, which puts it in order.
TEST_F(TransformsTest, ScaleChecksTheSelectionBeforeItAsks) {
  UseSamples(kWav8Mono, {10, 20, 30, 40, 50, 60, 70, 80});
  Snapshot();
  Select(6, 2);
  EXPECT_EQ(CheckScalableSelection(), ErrorCode::None);
  EXPECT_EQ(Session.SelectionRange.start, 2);
  EXPECT_EQ(Session.SelectionRange.end, 6);
  Select(3, 3);
  EXPECT_EQ(CheckScalableSelection(), ErrorCode::SelectNothing);
  Select(0, 9);
  EXPECT_EQ(CheckScalableSelection(), ErrorCode::RangeNotValid);
  Session.CurrentFormat.compression = CompressionALaw;
  Select(0, 4);
  EXPECT_EQ(CheckScalableSelection(), ErrorCode::CompressedFile);
  EXPECT_EQ(Working(), working);
}

TEST_F(TransformsTest, WithoutMemoryForTheBufferNothingChanges) {
  for (const auto& [name, transform] : kTransforms) {
    SCOPED_TRACE(name);
    StartOver();
    UseSamples(kWav8Mono, {10, 20, 30, 40, 50, 60, 70, 80});
    Select(1, 7);
    Snapshot();
    SetCopyBufferMemoryLimit(400);
    EXPECT_EQ(transform({}), ErrorCode::NoMemory);
    EXPECT_EQ(Session.LastError, ErrorCode::NoMemory);
    ExpectUnchanged();
    EXPECT_EQ(Session.PlayPosition, 0);
  }
}

// Every file call of Find Peak, Normalize and Scale fails in turn (a full disk for writes):
// the system's error comes back with errno telling why, the working file stays as it was and
// nothing is left in the temp directory.
TEST_F(TransformsTest, AFailingFileCallLeavesTheWorkingFileAndNoStrayFile) {
  const std::pair<FileCallKind, int> failures[] = {{FileCallKind::Write, ENOSPC},
                                                   {FileCallKind::Open, EACCES},
                                                   {FileCallKind::Create, EACCES},
                                                   {FileCallKind::Seek, EINVAL},
                                                   {FileCallKind::Read, EBADF}};
  // Large enough for several blocks of the smallest buffer.
  Bytes data(3000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(96 + i % 64);
  for (const auto& [name, transform] : kTransforms) {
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
        ErrorCode code = transform({});
        ClearFileFailure();
        succeeded = code == ErrorCode::None;
        if (succeeded) break;
        ++failed;
        EXPECT_EQ(code, ErrorCode::System);
        EXPECT_EQ(Session.LastError, ErrorCode::System);
        std::string text;
        EXPECT_TRUE(ErrorTextFor(code, text));
        EXPECT_EQ(text, std::strerror(error)) << "the system's message";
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
