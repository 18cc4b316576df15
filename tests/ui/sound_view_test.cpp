// The level meter and the overview strip on the headless kit: screen rows 8 and 9, columns 3
// to 74 (the status panel's rows 7 and 8 from its column 2), with levels from a scripted driver
// and working files of known content.
#include "ui/sound_view.h"

#include <gtest/gtest.h>

#include "edit/overview.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/fake_driver.h"
#include "support/shell_fixture.h"
#include "support/sound_fixtures.h"
#include "support/whole_composition.h"
#include "ui/main_screen.h"
#include "ui/transport_bar.h"

namespace {

constexpr int kMeterScreenRow = 8;
constexpr int kStripScreenRow = 9;
constexpr int kLeft = 3;  // the first screen column of both rows

std::string Cells(const char* cell, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += cell;
  return out;
}

DriverLevels Levels(int16_t channels, int16_t bits, uint32_t left, uint32_t right = 0) {
  DriverLevels levels;
  levels.channels = channels;
  levels.bits = bits;
  levels.peaks[0] = left;
  levels.peaks[1] = right;
  levels.blocks = 1;
  return levels;
}

class SoundViewTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Session.DriverPresent = 1;
    Session.AutoRewind = 0;
  }
  void Show() {
    BuildMainScreen();
    PaintMainScreen();
  }
  // One round of the key wait, kMeterRefreshMs after the last one, and the screen brought up
  // to date.
  void Wait() {
    clock.Advance(kMeterRefreshMs);
    SoundViewIdle();
    PaintMainScreen();
  }
  // A 16-bit mono working file at 11025 Hz: the first half of its frames at full scale, the
  // second half silent.
  void LoudThenSilent(size_t frames) {
    SetFormat(FileKindWav, 11025, 16, 0);
    Bytes data = SquareFrames16(frames / 2, 1, 32767);
    Bytes silence = SquareFrames16(frames - frames / 2, 1, 0);
    data.insert(data.end(), silence.begin(), silence.end());
    std::string path = UseWorkingFile(0);
    WriteFileBytes(path, PcmWav(1, 11025, 16, data));
    ASSERT_TRUE(ComputeFileInfo(path, Session.FileInfo));
  }

  FakeClock clock;
  FakeDriver driver;
};

// Left at -6.02 dBFS: 53.98 / 60 x 160 = 143 eighths of the 20 cells, 17 full and one 7/8;
// right at full scale: the whole bar, red, and the clip mark.
TEST_F(SoundViewTest, StereoMeterShowsBarLengthsDecibelsAndTheClipMark) {
  UseWorkingFile(44 + 4000);
  Show();
  EXPECT_EQ(Text(kMeterScreenRow, 1, 76), Cells("░", 76)) << "nothing moves: the plain shading";
  Session.TransportState = TransportPlaying;
  driver.levels = Levels(2, 16, 16384, 32768);
  Wait();
  EXPECT_EQ(Text(kMeterScreenRow, kLeft, 36), "L " + Cells("█", 17) + "▉" + "  " + "  -6.0 dB" + "     ");
  EXPECT_EQ(Text(kMeterScreenRow, kLeft + 36, 36), "R " + Cells("█", 20) + "   0.0 dB" + " CLIP");
  EXPECT_EQ(Text(kMeterScreenRow, 1, 2), "░░");
  EXPECT_EQ(Text(kMeterScreenRow, 75, 2), "░░");
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft), 0x17);         // the label
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 2), 0x1A);     // green
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 19), 0x1A);    // the 7/8 cell, ending at -6 dB
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 20), 0x17);    // empty
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 38), 0x1C);    // right: red from the first cell
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 57), 0x1C);    // to the last
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 67), 0x1C);    // " CLIP"
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 31), 0x17);    // left: no clip mark

  // The right channel drops to -20 dBFS (3277: 40 / 60 x 160 = 106 eighths); the clip mark
  // stays, the bar turns green and yellow again below its hold mark at the last cell.
  driver.levels = Levels(2, 16, 16384, 3277);
  Wait();
  EXPECT_EQ(Text(kMeterScreenRow, kLeft + 36, 36), "R " + Cells("█", 13) + "▎" + Cells(" ", 5) + "│" + "   0.0 dB" + " CLIP");
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 38), 0x1A);
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 57), 0x1E) << "the hold mark in the cell above -6 dB";
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 67), 0x1C);

  // Stopped: the row is plain shading again, and the next play starts without a clip mark.
  Session.TransportState = TransportStopped;
  Wait();
  EXPECT_EQ(Text(kMeterScreenRow, 1, 76), Cells("░", 76));
  Session.TransportState = TransportPlaying;
  driver.levels = Levels(2, 16, 100, 100);
  Wait();
  EXPECT_EQ(Text(kMeterScreenRow, kLeft + 67, 5), "     ");
}

// Mono: one bar of 48 cells. -6.02 dBFS is 345 eighths (43 full cells and 1/8); the hold mark
// stays at cell 43 when the level drops to -20 dBFS (32 cells) and falls back 1.5 s after it was
// taken. Silence reads -inf.
TEST_F(SoundViewTest, MonoMeterHoldsItsPeakForOneAndAHalfSeconds) {
  SetFormat(FileKindWav, 11025, 16, 0);
  UseWorkingFile(44 + 4000);
  Show();
  Session.TransportState = TransportRecording;
  driver.levels = Levels(1, 16, 16384);
  Wait();
  EXPECT_EQ(Text(kMeterScreenRow, kLeft, 68), "Level " + Cells("█", 43) + "▏" + Cells(" ", 4) + "  -6.0 dB" + "     ");
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 6 + 42), 0x1A) << "cell 42 ends at -6.25 dB";
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 6 + 43), 0x1E) << "cell 43 ends at -5 dB";
  driver.levels = Levels(1, 16, 3277);
  Wait();
  EXPECT_EQ(Text(kMeterScreenRow, kLeft, 68), "Level " + Cells("█", 32) + Cells(" ", 11) + "│" + Cells(" ", 4) + "  -6.0 dB" + "     ");
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 6 + 43), 0x1E);
  for (int i = 0; i < 28; ++i) Wait();  // 1.45 s after the hold was taken
  EXPECT_EQ(Text(kMeterScreenRow, kLeft + 6 + 43, 1), "│");
  Wait();
  EXPECT_EQ(Text(kMeterScreenRow, kLeft, 68), "Level " + Cells("█", 32) + Cells(" ", 16) + " -20.0 dB" + "     ");
  driver.levels = Levels(1, 16, 0);
  for (int i = 0; i < 31; ++i) Wait();
  EXPECT_EQ(Text(kMeterScreenRow, kLeft, 68), "Level " + Cells(" ", 48) + "  -inf dB" + "     ");
}

// Monochrome: the bar and the numbers in 0x07, the clip mark reversed.
TEST_F(SoundViewTest, MonochromeMeterStillShowsBarNumbersAndClipMark) {
  Session.PanelAttr = Session.MenuAttr = 0x07;
  KitHeadlessSetMonochrome(true);
  UseWorkingFile(44 + 4000);
  Show();
  Session.TransportState = TransportRecordArmed;
  driver.levels = Levels(1, 8, 128);  // an 8-bit byte 0: full scale
  Wait();
  EXPECT_EQ(Text(kMeterScreenRow, kLeft, 68), "Level " + Cells("█", 48) + "   0.0 dB" + " CLIP");
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 6), 0x07);
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 6 + 47), 0x07);
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 56), 0x07);
  EXPECT_EQ(Attr(kMeterScreenRow, kLeft + 64), 0x70);
}

// 7200 frames, 100 to each of the 72 columns: columns 0 to 35 full, 36 to 71 empty; the strip
// fills in the key wait, not when the screen is built.
TEST_F(SoundViewTest, StripOfAFileWhoseSecondHalfIsSilent) {
  LoudThenSilent(7200);
  Session.PlayPosition = 3650;  // column 36
  Show();
  EXPECT_EQ(Text(kStripScreenRow, kLeft, 72), Cells(" ", 36) + "│" + Cells(" ", 35)) << "nothing read yet";
  Wait();
  EXPECT_EQ(Text(kStripScreenRow, kLeft, 72), Cells("█", 36) + "│" + Cells(" ", 35));
  EXPECT_EQ(Attr(kStripScreenRow, kLeft), 0x1B);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 36), 0x1F) << "the position marker";
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 71), 0x1B);
  EXPECT_EQ(Text(kStripScreenRow, 1, 2), "░░");
  EXPECT_EQ(Text(kStripScreenRow, 75, 2), "░░");
}

// The selection 1000..2050 touches columns 10 to 20; the marker moves with the counter.
TEST_F(SoundViewTest, SelectionAndMarkerSitInTheirColumns) {
  LoudThenSilent(7200);
  Session.SelectionRange = {2050, 1000};  // either order
  Show();
  Wait();
  for (int c = 0; c < 72; ++c) {
    uint8_t expected = c == 0 ? 0x1F : (c >= 10 && c <= 20) ? 0x70 : 0x1B;
    EXPECT_EQ(Attr(kStripScreenRow, kLeft + c), expected) << "column " << c;
  }
  EXPECT_EQ(Text(kStripScreenRow, kLeft, 1), "│");
  Session.PlayPosition = 1599;  // column 15, inside the selection
  UpdateCounter();
  EXPECT_EQ(Text(kStripScreenRow, kLeft, 1), "█");
  EXPECT_EQ(Text(kStripScreenRow, kLeft + 15, 1), "│");
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 15), 0x70);
  Session.SelectionRange = {3000, 3000};  // empty: nothing selected
  UpdateCounter();
  for (int c = 0; c < 72; ++c) EXPECT_NE(Attr(kStripScreenRow, kLeft + c), 0x70) << "column " << c;
}

// Typed in the range form: 0.20 s to 0.40 s at 11025 Hz is 2205..4410, columns 22 to 44; a
// nudge of the end by 0.10 s (1102 frames, to 5512) reaches column 55.
TEST_F(SoundViewTest, SelectionTypedInTheRangeFormShowsOnTheStrip) {
  LoudThenSilent(7200);
  Show();
  Wait();
  KitHeadlessPushKey(kKeyTab);  // to the range form's Start field
  KitHeadlessPushText("0.2");
  KitHeadlessPushKey(kKeyDown);
  KitHeadlessPushText("0.4");
  KitHeadlessPushKeys({kKeyUp, kKeyEscape});
  RunMainScreen();
  PaintMainScreen();
  ASSERT_EQ(Session.SelectionRange.start, 2205);
  ASSERT_EQ(Session.SelectionRange.end, 4410);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 21), 0x1B);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 22), 0x70);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 44), 0x70);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 45), 0x1B);
  KitHeadlessPushKeys({kKeyTab, kKeyDown, ']', kKeyEscape});
  RunMainScreen();
  PaintMainScreen();
  ASSERT_EQ(Session.SelectionRange.start, 2205);
  ASSERT_EQ(Session.SelectionRange.end, 5512);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 55), 0x70);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 56), 0x1B);
}

TEST_F(SoundViewTest, StripIsEmptyForFilesItCannotReadWhole) {
  LoudThenSilent(7200);
  Session.CurrentFormat.compression = Compression4Bit;
  Show();
  Wait();
  EXPECT_EQ(Text(kStripScreenRow, kLeft, 72), Cells(" ", 72)) << "no columns, no marker";
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 10), 0x1B);
}

// An edit's new working file replaces the strip at the status panel's update.
TEST_F(SoundViewTest, StripFollowsANewWorkingFile) {
  LoudThenSilent(7200);
  Show();
  Wait();
  ASSERT_EQ(Text(kStripScreenRow, kLeft + 1, 1), "█");
  std::string path = UseWorkingFile(0);
  WriteFileBytes(path, PcmWav(1, 11025, 16, SquareFrames16(7200, 1, 16384)));  // -6.02 dBFS throughout
  CloseMainScreen();
  Show();
  Wait();
  EXPECT_EQ(Text(kStripScreenRow, kLeft + 1, 71), Cells("▇", 71));
}

// 72000 frames at 11025 Hz, 1000 to a column. A click on column 20 moves the position to frame
// 20000 (1.81 s); a drag from column 11 to column 21 selects 11000..22000 (1.00 to 2.00 s).
TEST_F(SoundViewTest, ClickOnTheStripMovesThePositionAndADragSelects) {
  LoudThenSilent(72000);
  Show();
  Wait();
  KitHeadlessPushClick(kStripScreenRow, kLeft + 20);
  KitHeadlessPushRelease(kStripScreenRow, kLeft + 20);
  KitHeadlessPushClick(kStripScreenRow, kLeft + 11);
  KitHeadlessPushRelease(kStripScreenRow + 3, kLeft + 21);  // the button may come up anywhere
  KitHeadlessPushKey(kKeyEscape);
  RunMainScreen();
  PaintMainScreen();
  EXPECT_EQ(GetPlayPosition(), 20000);
  EXPECT_EQ(Text(7, 16, 8), "1.81    ");
  EXPECT_EQ(Session.SelectionRange.start, 11000);
  EXPECT_EQ(Session.SelectionRange.end, 22000);
  EXPECT_EQ(Text(18, 24, 21), "  Start range: 1.00  ");
  EXPECT_EQ(Text(19, 24, 21), "  End range:   2.00  ");
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 10), 0x1B);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 11), 0x70);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 21), 0x70);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 22), 0x1B);
  EXPECT_TRUE(driver.calls.empty()) << "the mouse starts nothing";
}

TEST_F(SoundViewTest, ClicksThatMustNotMoveThePosition) {
  LoudThenSilent(72000);
  Show();
  Wait();
  Session.TransportState = TransportPlaying;  // while playing
  KitHeadlessPushClick(kStripScreenRow, kLeft + 20);
  KitHeadlessPushRelease(kStripScreenRow, kLeft + 20);
  KitHeadlessPushClick(kMeterScreenRow, kLeft + 30);  // off the strip: the meter's row
  KitHeadlessPushRelease(kStripScreenRow, kLeft + 30);
  KitHeadlessPushKey(kKeyEscape);
  RunMainScreen();
  EXPECT_EQ(GetPlayPosition(), 0);
  EXPECT_EQ(Session.SelectionRange.start, 0);
  EXPECT_EQ(Session.SelectionRange.end, 0);
}

// While playing, the rounds of the key wait move the counter, the level meter and the strip's
// marker; only their part of the screen is composed again, and at every round the screen is
// what composing every window anew makes.
TEST_F(SoundViewTest, WhilePlayingEveryRoundShowsWhatAWholeCompositionMakes) {
  LoudThenSilent(72000);  // 6.53 s at 11025 Hz
  Show();
  Wait();
  std::vector<std::string> differences;
  int rounds = 0;
  KitSetWaitHook([&](int a, int b) {
    std::string d = DifferenceFromWholeComposition();
    if (!d.empty()) differences.push_back("round " + std::to_string(rounds) + ": " + d);
    ++rounds;
    driver.levels = Levels(1, 16, 200u + (uint32_t(rounds) * 2311u) % 32000u);  // a changing level
    clock.Advance(30);
    return TransportWaitHook(a, b);
  });
  KitHeadlessPushKeys({kKeyRight, kKeyRight, kKeyEnter});  // Play
  KitHeadlessPushIdle(150);
  KitHeadlessPushKey(kKeyEscape);
  RunMainScreen();
  KitSetWaitHook({});
  EXPECT_TRUE(differences.empty()) << differences.size() << " rounds differ, the first " << differences.front();
  ASSERT_GE(rounds, 150);
  ASSERT_EQ(Session.TransportState, TransportPlaying);
  // Some 150 rounds of 30 ms: about 4.5 s from the start, the marker in the column of the
  // position (1000 frames each).
  int32_t position = GetPlayPosition();
  ASSERT_GT(position, 49000);
  EXPECT_EQ(Text(7, 16, 2), "4.");
  EXPECT_EQ(Text(kStripScreenRow, kLeft + position / 1000, 1), "│");
  EXPECT_EQ(Text(kMeterScreenRow, kLeft, 6), "Level ");
}

}  // namespace
