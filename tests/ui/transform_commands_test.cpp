// The Transforms menu's handlers on the headless kit: Find Peak's report, Scale's dialog, and
// how each shows its please-wait box and reports the engine's code once. What the transforms do
// to the files is tested in the engine (tests/edit/transforms_test.cpp).
#include "ui/transform_commands.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "platform/file_failure.h"
#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_keys.h"
#include "session/error_codes.h"
#include "soundfile/copy_buffer.h"
#include "support/error_code_print.h"
#include "support/kit_edit_fixture.h"
#include "support/test_document.h"
#include "ui/value_entry.h"

namespace {

// 8-bit WAV samples are unsigned with silence at byte 128, so the peaks and expected bytes in
// these tests count from there: byte 0 lies 128 below silence, byte 255 lies 127 above it.
const SoundFormat kWav8Mono = Format(FileKindWav, 11025, 8, 0);
const SoundFormat kWav16Mono = Format(FileKindWav, 11025, 16, 0);

// Scale with the factor typed into its dialog.
bool ScaleBy(const std::string& typed) {
  // The keys are queued first because ScaleCommand runs its dialog to the end before it returns. A
  // dialog answered from the queue adds nothing to screens; one that finds the queue empty does,
  // as in the Escape test.
  KitHeadlessPushText(typed);
  KitHeadlessPushKey(kKeyEnter);
  return ScaleCommand();
}

class TransformCommandsTest : public KitEditTest {};

// The percentage is cut, not rounded, and full scale is the largest positive value: 108 x 100 /
// 127 = 85.04 gives 85, and 12000 x 100 / 32767 = 36.6 gives 36. Byte 0 comes to 100.8 and still
// reads 100. The time is rounded instead: frame 500 is 0.0454 s and shows 0.05.
TEST_F(TransformCommandsTest, ThePeakReportGivesTheValueThePercentOfFullScaleAndTheTime) {
  struct Case {
    const char* name;
    int16_t bits;
    // The peak value, then its frame. An 8-bit peak is held as 128 plus the distance from silence,
    // so byte 0 becomes 256, which no byte can hold; a 16-bit peak is the distance itself.
    PeakResult peak;
    const char* value;
    const char* percent;
    const char* location;  // m:ss.hh at 11025 Hz
  } cases[] = {
      {"8-bit byte 0: 128 of the 128 below silence", 8, {256, 15000}, "128", "100", "0:01.36 "},
      {"8-bit deviation 64", 8, {192, 500}, "64", "50", "0:00.05 "},
      {"8-bit deviation 108", 8, {236, 1000}, "108", "85", "0:00.09 "},
      {"8-bit deviation 72", 8, {200, 2000}, "72", "56", "0:00.18 "},
      {"8-bit deviation 118", 8, {246, 3000}, "118", "92", "0:00.27 "},
      {"8-bit silence", 8, {128, 0}, "0", "0", "0:00.00 "},
      {"16-bit 16384", 16, {16384, 20000}, "16384", "50", "0:01.81 "},
      {"16-bit 12000", 16, {12000, 1000}, "12000", "36", "0:00.09 "},
      {"16-bit 20000", 16, {20000, 100}, "20000", "61", "0:00.01 "},
      {"16-bit full scale", 16, {32767, 2000}, "32767", "100", "0:00.18 "},
      {"16-bit silence", 16, {0, 0}, "0", "0", "0:00.00 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // PeakReportText gets only the peak; the sample width and rate come from the session's format,
    // which must therefore be set first.
    Session.CurrentFormat = Format(FileKindWav, 11025, c.bits, 0);
    EXPECT_EQ(PeakReportText(c.peak), std::string("Peak value:     ") + c.value +
                                          "\nPercent of max: " + c.percent +
                                          "\nLocation:       " + c.location);
  }
}

// One sample of byte 0 in silence is the peak, at frame 15000. The command then selects one second
// on each side of it: 15000 - 11025 = 3975 and 15000 + 11025 = 26025. Both lie inside the 30000
// frames, so the file's ends do not limit the range.
TEST_F(TransformCommandsTest, FindPeakShowsItsReportThenTheRangeAndRemovesItsBoxes) {
  Bytes data = Silence(kWav8Mono, 30000);
  PutSample(data, kWav8Mono, 15000, 0, 0);
  UseSamples(kWav8Mono, data);
  Select(0, 30000);
  EXPECT_TRUE(FindPeakCommand());
  EXPECT_EQ(screens.size(), 1u) << "the report is the only thing to confirm";
  EXPECT_TRUE(Saw({"Peak value:     128", "Percent of max: 100", "Location:       0:01.36 "}));
  // 3975 and 26025 frames at 11025 Hz.
  EXPECT_FLOAT_EQ(RangeFormSeconds().start, 0.36f);
  EXPECT_FLOAT_EQ(RangeFormSeconds().end, 2.36f);
  EXPECT_EQ(Session.SelectionRange.start, 3975);
  EXPECT_EQ(Session.SelectionRange.end, 26025);
  EXPECT_FALSE(ScreenNowShows("Please wait"));
  EXPECT_FALSE(ScreenNowShows("Peak value"));
}

TEST_F(TransformCommandsTest, NormalizeOfSilenceShowsAnOkBoxWithoutTextWhileItsBoxIsUp) {
  UseSamples(kWav8Mono, Silence(kWav8Mono, 100));
  Select(10, 90);
  EXPECT_FALSE(NormalizeCommand());
  EXPECT_EQ(Session.LastError, ErrorCode::NormalizeSilence);
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_TRUE(Saw({"╔════╗", "║ Ok ║", "╚════╝"})) << "the Ok button and no text";
  // The report stands inside the please-wait box, which is taken down afterwards.
  EXPECT_TRUE(SawAt(11, 31, {"┌──", "│ P", "└──"})) << screens[0];
  EXPECT_FALSE(ScreenNowShows("Please wait"));
}

TEST_F(TransformCommandsTest, NormalizeAndScaleReportAFailureWhileTheirBoxIsUpFindPeakOnce) {
  const std::pair<const char*, std::function<bool()>> commands[] = {
      {"Normalize", NormalizeCommand}, {"Scale", [] { return ScaleBy("0.5"); }}};
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    StartOver();
    UseSamples(kWav8Mono, SamplePattern(100, 9));
    Select(10, 90);
    Bytes original = Working();
    InjectFileFailure(ENOENT, FileCallKind::Create);  // the new working copy: "Disk error"
    EXPECT_FALSE(command());
    ClearFileFailure();
    EXPECT_EQ(Session.LastError, ErrorCode::System);
    ASSERT_FALSE(screens.empty());
    const std::string& report = screens.back();  // Scale's dialog came first
    EXPECT_NE(report.find("Disk error"), std::string::npos) << report;
    // The corners and first letter of the please-wait box show left of the report, which proves
    // that the box was still up when the error was reported; the next check proves that it came
    // down.
    EXPECT_TRUE(SawAt(11, 31, {"┌──", "│ P", "└──"})) << report;
    EXPECT_FALSE(ScreenNowShows("Please wait"));
    EXPECT_EQ(Working(), original);
  }
  StartOver();
  UseSamples(kWav8Mono, SamplePattern(100, 9));
  Select(10, 90);
  InjectFileFailure(ENOENT, FileCallKind::Open);  // the working file cannot be read
  EXPECT_FALSE(FindPeakCommand());
  ClearFileFailure();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_NE(screens[0].find("Disk error"), std::string::npos) << screens[0];
  EXPECT_FALSE(ScreenNowShows("Please wait"));
}

TEST_F(TransformCommandsTest, WithoutMemoryEachReportsItOnceAndClosesItsBox) {
  const std::pair<const char*, std::function<bool()>> commands[] = {
      {"Find Peak", FindPeakCommand}, {"Normalize", NormalizeCommand},
      {"Scale", [] { return ScaleBy("0.5"); }}};
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    StartOver();
    UseSamples(kWav8Mono, {10, 20, 30, 40, 50, 60, 70, 80});
    Select(1, 7);
    SetCopyBufferMemoryLimit(400);
    EXPECT_FALSE(command());
    EXPECT_EQ(Session.LastError, ErrorCode::NoMemory);
    // The message is counted, not the screens, so the check holds whatever else a command shows,
    // yet a second report of the same error fails it.
    int reports = 0;
    for (const std::string& screen : screens) {
      if (screen.find("Could not allocate memory") != std::string::npos) ++reports;
    }
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(ScreenNowShows("Please wait"));
  }
}

// The samples leave both commands something to change: the largest distance from silence in the
// selection is 108 (byte 20), short of full scale, so Normalize has room to raise it, and a factor
// of 0.5 takes byte 20 to 74.
TEST_F(TransformCommandsTest, NormalizeAndScaleConfirmNothingWhenDone) {
  const std::pair<const char*, std::function<bool()>> commands[] = {
      {"Normalize", NormalizeCommand}, {"Scale", [] { return ScaleBy("0.5"); }}};
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    StartOver();
    UseSamples(kWav8Mono, {10, 20, 30, 40, 50, 60, 70, 80});
    Select(1, 7);
    Bytes original = Working();
    EXPECT_TRUE(command());
    EXPECT_TRUE(screens.empty()) << "no key wait";
    EXPECT_FALSE(ScreenNowShows("Please wait"));
    EXPECT_NE(Working(), original);
  }
}

// Each sample's distance from 128 is multiplied, cut toward zero and the result kept within 0 to
// 255. By 0.5, byte 255 gives 128 + 63.5 and becomes 191. By 2, 200 would reach 272 and stops at
// 255, and 56 would reach -16 and stops at 0. With 2.5 typed, 140 gives 128 + 12 x 2 = 152, where
// 2.5 itself would give 158.
TEST_F(TransformCommandsTest, TheTypedFactorIsTheOneUsedUpTo2) {
  struct Case {
    const char* typed;
    Bytes selected;
    Bytes expected;
  } cases[] = {
      {"0.5", {127, 129, 0, 255, 130, 126}, {128, 128, 64, 191, 129, 127}},
      {"2", {200, 56, 129, 127, 160, 128}, {255, 0, 130, 126, 192, 128}},
      {"2.5", {200, 140}, {255, 152}},  // limited to 2.00
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    StartOver();
    UseSamples(kWav8Mono, c.selected);
    Select(0, int32_t(c.selected.size()));
    EXPECT_TRUE(ScaleBy(c.typed));
    EXPECT_EQ(Working(), PcmWav(1, 11025, 8, c.expected));
  }
}

TEST_F(TransformCommandsTest, ScaleAsksForAFactorAndEscapeChangesNothing) {
  UseSamples(kWav8Mono, {10, 20, 30, 40});
  Select(0, 4);
  Bytes original = Working();
  EXPECT_FALSE(ScaleCommand());  // the script runs out at the dialog: Escape
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_TRUE(SawAt(4, 2, {"│ Scale Factor: 0.00", "│ Enter a value from 0.00 to 2.00 "}));
  EXPECT_NE(ScreenRow(0, 3).find("Scale"), std::string::npos) << "the title";
  EXPECT_EQ(Working(), original);
  // Escape has to leave no trace: the document is not marked modified, no new copy is begun and no
  // stray file remains.
  EXPECT_EQ(TestDocument().Modified, 0);
  EXPECT_EQ(TestDocument().NewCopyPath, "");
  ExpectOnlySessionFiles();
}

// Each command must check the selection and the file before it draws anything. Scale gets no typed
// keys here, so a dialog opened too early would add a screen of its own and break the count of
// one.
TEST_F(TransformCommandsTest, ASelectionThatCannotBeEditedIsRefusedBeforeAnythingIsShown) {
  struct Case {
    const char* name;
    // Runs after UseSamples, so it alters a working file that is already set up. The first two
    // cases need nothing altered, as the range alone is refused: {2, 9} ends past the 8 frames.
    std::function<void()> arrange;
    Selection select;
    ErrorCode error;
    const char* message;
  } cases[] = {
      {"empty", [] {}, {4, 4}, ErrorCode::SelectNothing, "You must select something first"},
      {"past the end", [] {}, {2, 9}, ErrorCode::RangeNotValid, "Start/End range not valid"},
      {"compressed", [] { Session.CurrentFormat.compression = CompressionALaw; }, {0, 4},
       ErrorCode::CompressedFile, "Cannot edit a compressed file"},
      {"multi-chunk", [] { TestDocument().WorkingMultiChunk = 1; }, {0, 4}, ErrorCode::MultiChunk,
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
      Bytes original = Working();
      EXPECT_FALSE(command());
      EXPECT_EQ(Session.LastError, c.error);
      ASSERT_EQ(screens.size(), 1u) << "only the error message";
      EXPECT_TRUE(Shown(c.message));
      EXPECT_FALSE(Shown("Please wait")) << "no box before the check";
      EXPECT_FALSE(Shown("Scale Factor")) << "no dialog before the check";
      EXPECT_EQ(Working(), original);
    }
  }
}

}  // namespace
