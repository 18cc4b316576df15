// The level meter and the overview strip on the headless kit: screen rows 8 and 9 (the status
// panel's rows 7 and 8), the meter from screen column 2, the strip's 60 columns from column 7
// between its time labels, with levels from a scripted driver and working files of known
// content.
#include "ui/sound_view.h"

#include <gtest/gtest.h>

#include "edit/overview.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/fake_driver.h"
#include "support/shell_fixture.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "support/whole_composition.h"
#include "ui/main_screen.h"
#include "ui/transport_bar.h"

namespace {

constexpr int kMeterScreenRow = 8;
constexpr int kStripScreenRow = 9;
constexpr int kMeterLeft = 2;  // the meter's first screen column
constexpr int kLeft = 7;       // the strip's first column
constexpr int kColumns = 60;
constexpr int kStartLabel = 2, kEndLabel = 68;  // the screen columns of the strip's time labels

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
    ASSERT_TRUE(ComputeFileInfo(path, TestDocument().FileInfo));
  }

  FakeClock clock;
  FakeDriver driver;
};

// Left at -6.02 dBFS: 53.98 / 60 x 160 = 143 eighths of the 20 cells, 17 full and one 7/8;
// right at full scale: the whole bar, red, and the clip mark. Each channel ends with a blank,
// so the channels stand apart and the clip mark apart from the shading.
TEST_F(SoundViewTest, StereoMeterShowsBarLengthsDecibelsAndTheClipMark) {
  UseWorkingFile(44 + 4000);
  Show();
  EXPECT_EQ(Text(kMeterScreenRow, 1, 76), Cells("░", 76)) << "nothing moves: the plain shading";
  Session.TransportState = TransportPlaying;
  driver.levels = Levels(2, 16, 16384, 32768);
  Wait();
  const int right = kMeterLeft + 37;
  EXPECT_EQ(Text(kMeterScreenRow, kMeterLeft, 37), "L " + Cells("█", 17) + "▉" + "  " + "  -6.0 dB" + "     " + " ");
  EXPECT_EQ(Text(kMeterScreenRow, right, 37), "R " + Cells("█", 20) + "   0.0 dB" + " CLIP" + " ");
  EXPECT_EQ(Text(kMeterScreenRow, 1, 1), "░");
  EXPECT_EQ(Text(kMeterScreenRow, 76, 1), "░");
  EXPECT_EQ(Attr(kMeterScreenRow, kMeterLeft), 0x17);       // the label
  EXPECT_EQ(Attr(kMeterScreenRow, kMeterLeft + 2), 0x1A);   // green
  EXPECT_EQ(Attr(kMeterScreenRow, kMeterLeft + 19), 0x1A);  // the 7/8 cell, ending at -6 dB
  EXPECT_EQ(Attr(kMeterScreenRow, kMeterLeft + 20), 0x17);  // empty
  EXPECT_EQ(Attr(kMeterScreenRow, right + 2), 0x1C);        // right: red from the first cell
  EXPECT_EQ(Attr(kMeterScreenRow, right + 21), 0x1C);       // to the last
  EXPECT_EQ(Attr(kMeterScreenRow, right + 32), 0x1C);       // "CLIP"
  EXPECT_EQ(Attr(kMeterScreenRow, right + 36), 0x17);       // the blank after it
  EXPECT_EQ(Attr(kMeterScreenRow, kMeterLeft + 32), 0x17);  // left: no clip mark

  // The right channel drops to -20 dBFS (3277: 40 / 60 x 160 = 106 eighths); the clip mark
  // stays, the bar turns green and yellow again below its hold mark at the last cell.
  driver.levels = Levels(2, 16, 16384, 3277);
  Wait();
  EXPECT_EQ(Text(kMeterScreenRow, right, 37),
            "R " + Cells("█", 13) + "▎" + Cells(" ", 5) + "│" + "   0.0 dB" + " CLIP" + " ");
  EXPECT_EQ(Attr(kMeterScreenRow, right + 2), 0x1A);
  EXPECT_EQ(Attr(kMeterScreenRow, right + 21), 0x1E) << "the hold mark in the cell above -6 dB";
  EXPECT_EQ(Attr(kMeterScreenRow, right + 32), 0x1C);

  // Stopped: the row is plain shading again, and the next play starts without a clip mark.
  Session.TransportState = TransportStopped;
  Wait();
  EXPECT_EQ(Text(kMeterScreenRow, 1, 76), Cells("░", 76));
  Session.TransportState = TransportPlaying;
  driver.levels = Levels(2, 16, 100, 100);
  Wait();
  EXPECT_EQ(Text(kMeterScreenRow, right + 31, 6), "      ");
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
  EXPECT_EQ(Text(kMeterScreenRow, kMeterLeft, 70), "Level " + Cells("█", 43) + "▏" + Cells(" ", 4) + "  -6.0 dB" + "     " + " " + "░");
  EXPECT_EQ(Attr(kMeterScreenRow, kMeterLeft + 6 + 42), 0x1A) << "cell 42 ends at -6.25 dB";
  EXPECT_EQ(Attr(kMeterScreenRow, kMeterLeft + 6 + 43), 0x1E) << "cell 43 ends at -5 dB";
  driver.levels = Levels(1, 16, 3277);
  Wait();
  EXPECT_EQ(Text(kMeterScreenRow, kMeterLeft, 68), "Level " + Cells("█", 32) + Cells(" ", 11) + "│" + Cells(" ", 4) + "  -6.0 dB" + "     ");
  EXPECT_EQ(Attr(kMeterScreenRow, kMeterLeft + 6 + 43), 0x1E);
  for (int i = 0; i < 28; ++i) Wait();  // 1.45 s after the hold was taken
  EXPECT_EQ(Text(kMeterScreenRow, kMeterLeft + 6 + 43, 1), "│");
  Wait();
  EXPECT_EQ(Text(kMeterScreenRow, kMeterLeft, 68), "Level " + Cells("█", 32) + Cells(" ", 16) + " -20.0 dB" + "     ");
  driver.levels = Levels(1, 16, 0);
  for (int i = 0; i < 31; ++i) Wait();
  EXPECT_EQ(Text(kMeterScreenRow, kMeterLeft, 68), "Level " + Cells(" ", 48) + "  -inf dB" + "     ");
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
  EXPECT_EQ(Text(kMeterScreenRow, kMeterLeft, 69), "Level " + Cells("█", 48) + "   0.0 dB" + " CLIP" + " ");
  EXPECT_EQ(Attr(kMeterScreenRow, kMeterLeft + 6), 0x07);
  EXPECT_EQ(Attr(kMeterScreenRow, kMeterLeft + 6 + 47), 0x07);
  EXPECT_EQ(Attr(kMeterScreenRow, kMeterLeft + 56), 0x07);
  EXPECT_EQ(Attr(kMeterScreenRow, kMeterLeft + 64), 0x70);
  EXPECT_EQ(Attr(kMeterScreenRow, kMeterLeft + 68), 0x07) << "the blank after the clip mark";
}

// 7200 frames, 120 to each of the 60 columns: columns 0 to 29 full, 30 to 59 empty; the strip
// fills in the key wait, not when the screen is built. Its ends are labelled with the file's
// start and end: 0.00 and 7200 / 11025 s = 0.65 s.
TEST_F(SoundViewTest, StripOfAFileWhoseSecondHalfIsSilent) {
  LoudThenSilent(7200);
  Session.PlayPosition = 3650;  // column 30
  Show();
  EXPECT_EQ(Text(kStripScreenRow, kLeft, kColumns), Cells(" ", kColumns)) << "nothing read yet";
  Wait();
  EXPECT_EQ(Text(kStripScreenRow, 1, 76),
            "░" + std::string("0.00") + " " + Cells("█", 30) + Cells(" ", 30) + " " + "0.65    " + "░");
  EXPECT_EQ(Attr(kStripScreenRow, kLeft), 0x1B);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 30), 0x4F) << "the position marker";
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 59), 0x1B);
  EXPECT_EQ(Attr(kStripScreenRow, kStartLabel), 0x17);
  EXPECT_EQ(Attr(kStripScreenRow, kEndLabel), 0x17);
}

// The marker does not hide the signal: its column keeps its block, in colours of its own; on a
// monochrome display it is reversed, and inside the reversed selection plain.
TEST_F(SoundViewTest, TheMarkerKeepsItsColumnsBlock) {
  struct Case {
    bool mono;
    int32_t position;
    Selection selection;
    uint8_t marker;
  } cases[] = {
      {false, 100, {}, 0x4F},
      {false, 100, {0, 1200}, 0x4F},
      {true, 100, {}, 0x70},
      {true, 100, {0, 1200}, 0x07},
  };
  for (const Case& c : cases) {
    Session.PanelAttr = Session.MenuAttr = c.mono ? 0x07 : 0x17;
    KitHeadlessSetMonochrome(c.mono);
    LoudThenSilent(7200);
    Session.PlayPosition = c.position;
    Session.SelectionRange = c.selection;
    CloseMainScreen();
    Show();
    Wait();
    EXPECT_EQ(Text(kStripScreenRow, kLeft, 2), "██") << c.mono;
    EXPECT_EQ(Attr(kStripScreenRow, kLeft), c.marker) << c.mono << " " << c.selection.end;
    EXPECT_EQ(Attr(kStripScreenRow, kLeft + 1), c.selection.end > 0 ? 0x70 : c.mono ? 0x07 : 0x1B);
  }
}

// The full block stands for a peak within 0.5 dB of full scale (31000 of 32768: -0.48 dB; the
// 8-bit 121 of 128: -0.49 dB); just below (30900: -0.51 dB; 8-bit 120: -0.56 dB) it is the 7/8
// block, as far down as -7.5 dB (13900: -7.45 dB; 13732: -7.55 dB is 6/8).
TEST_F(SoundViewTest, TheTopBlockIsForPeaksWithinHalfADecibelOfFullScale) {
  struct Case {
    int16_t bits;
    int peak;
    const char* block;
  } cases[] = {
      {16, 32767, "█"}, {16, 31000, "█"}, {16, 30900, "▇"}, {16, 13900, "▇"}, {16, 13732, "▆"},
      {8, 127, "█"},    {8, 121, "█"},    {8, 120, "▇"},
  };
  for (const Case& c : cases) {
    SetFormat(FileKindWav, 11025, c.bits, 0);
    std::string path = UseWorkingFile(0);
    Bytes data;
    for (int f = 0; f < 600; ++f) {
      int v = f % 2 == 0 ? c.peak : -c.peak;
      if (c.bits == 16) AppendLE16(data, uint16_t(int16_t(v)));
      else data.push_back(uint8_t(128 + (v > 127 ? 127 : v)));
    }
    WriteFileBytes(path, PcmWav(1, 11025, uint16_t(c.bits), data));
    ASSERT_TRUE(ComputeFileInfo(path, TestDocument().FileInfo));
    CloseMainScreen();
    Show();
    Wait();
    EXPECT_EQ(Text(kStripScreenRow, kLeft + 1, 1), c.block) << c.bits << " bits, peak " << c.peak;
  }
}

// The selection 1000..2050 touches columns 8 to 17; the marker moves with the counter.
TEST_F(SoundViewTest, SelectionAndMarkerSitInTheirColumns) {
  LoudThenSilent(7200);
  Session.SelectionRange = {2050, 1000};  // either order
  Show();
  Wait();
  for (int c = 0; c < kColumns; ++c) {
    uint8_t expected = c == 0 ? 0x4F : (c >= 8 && c <= 17) ? 0x70 : 0x1B;
    EXPECT_EQ(Attr(kStripScreenRow, kLeft + c), expected) << "column " << c;
  }
  EXPECT_EQ(Text(kStripScreenRow, kLeft, 1), "█");
  Session.PlayPosition = 1599;  // column 13, inside the selection
  UpdateCounter();
  EXPECT_EQ(Attr(kStripScreenRow, kLeft), 0x1B);
  EXPECT_EQ(Text(kStripScreenRow, kLeft + 13, 1), "█");
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 13), 0x4F);
  Session.SelectionRange = {3000, 3000};  // empty: nothing selected
  UpdateCounter();
  for (int c = 0; c < kColumns; ++c) EXPECT_NE(Attr(kStripScreenRow, kLeft + c), 0x70) << "column " << c;
}

// Typed in the range form: 0.20 s to 0.40 s at 11025 Hz is 2205..4410, columns 18 to 36; a
// nudge of the end by 0.10 s (1102 frames, to 5512) reaches column 45.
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
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 17), 0x1B);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 18), 0x70);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 36), 0x70);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 37), 0x1B);
  KitHeadlessPushKeys({kKeyTab, kKeyDown, ']', kKeyEscape});
  RunMainScreen();
  PaintMainScreen();
  ASSERT_EQ(Session.SelectionRange.start, 2205);
  ASSERT_EQ(Session.SelectionRange.end, 5512);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 45), 0x70);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 46), 0x1B);
}

TEST_F(SoundViewTest, StripIsEmptyForFilesItCannotReadWhole) {
  LoudThenSilent(7200);
  Session.CurrentFormat.compression = Compression4Bit;
  Show();
  Wait();
  EXPECT_EQ(Text(kStripScreenRow, kLeft, kColumns), Cells(" ", kColumns)) << "no columns, no marker";
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 10), 0x1B);
  EXPECT_EQ(Text(kStripScreenRow, kStartLabel, 4), "    ") << "no times either";
  EXPECT_EQ(Text(kStripScreenRow, kEndLabel, 8), "        ");
}

// An edit's new working file replaces the strip at the status panel's update.
TEST_F(SoundViewTest, StripFollowsANewWorkingFile) {
  LoudThenSilent(7200);
  Show();
  Wait();
  ASSERT_EQ(Text(kStripScreenRow, kLeft + 1, 1), "█");
  std::string path = UseWorkingFile(0);
  WriteFileBytes(path, PcmWav(1, 11025, 16, SquareFrames16(22050, 1, 16384)));  // -6.02 dBFS throughout
  CloseMainScreen();
  Show();
  Wait();
  EXPECT_EQ(Text(kStripScreenRow, kLeft, kColumns), Cells("▇", kColumns));
  EXPECT_EQ(Text(kStripScreenRow, kEndLabel, 8), "2.00    ");
}

// 66150 frames (6 s at 11025 Hz), 1102.5 to a column. A click on column 20 moves the position to
// frame 22050 (2.00 s); a drag from column 10 to column 19 selects 11025..22050 (1.00 to 2.00 s).
TEST_F(SoundViewTest, ClickOnTheStripMovesThePositionAndADragSelects) {
  LoudThenSilent(66150);
  Show();
  Wait();
  KitHeadlessPushClick(kStripScreenRow, kLeft + 20);
  KitHeadlessPushRelease(kStripScreenRow, kLeft + 20);
  KitHeadlessPushClick(kStripScreenRow, kLeft + 10);
  KitHeadlessPushRelease(kStripScreenRow + 3, kLeft + 19);  // the button may come up anywhere
  KitHeadlessPushKey(kKeyEscape);
  RunMainScreen();
  PaintMainScreen();
  EXPECT_EQ(GetPlayPosition(), 22050);
  EXPECT_EQ(Text(7, 16, 8), "2.00    ");
  EXPECT_EQ(Session.SelectionRange.start, 11025);
  EXPECT_EQ(Session.SelectionRange.end, 22050);
  EXPECT_EQ(Text(18, 24, 21), "  Start range: 1.00  ");
  EXPECT_EQ(Text(19, 24, 21), "  End range:   2.00  ");
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 9), 0x1B);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 10), 0x70);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 19), 0x70);
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + 20), 0x4F) << "the marker, after the selection";
  EXPECT_TRUE(driver.calls.empty()) << "the mouse starts nothing";
  // A click on a time label or the blank beside the strip moves nothing.
  KitHeadlessPushClick(kStripScreenRow, kStartLabel);
  KitHeadlessPushRelease(kStripScreenRow, kStartLabel);
  KitHeadlessPushClick(kStripScreenRow, kLeft - 1);
  KitHeadlessPushRelease(kStripScreenRow, kLeft - 1);
  KitHeadlessPushKey(kKeyEscape);
  RunMainScreen();
  EXPECT_EQ(GetPlayPosition(), 22050);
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
  EXPECT_EQ(Attr(kStripScreenRow, kLeft + position / 1200), 0x4F);  // 1200 frames to a column
  EXPECT_EQ(Text(kMeterScreenRow, kMeterLeft, 6), "Level ");
}

}  // namespace
