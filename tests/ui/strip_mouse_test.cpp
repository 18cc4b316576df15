// The mouse on the overview strip in each state of the transport, on the headless kit with a
// scripted driver: while recording nothing is taken; with Record armed nothing moves, so a
// click moves the position (as Rewind and Fast Forward do then) and the input stays open;
// while playing a drag selects and the play goes on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "edit/overview.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/fake_driver.h"
#include "support/shell_fixture.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "ui/main_screen.h"
#include "ui/sound_view.h"
#include "ui/transport_bar.h"

namespace {

constexpr int kStripScreenRow = 9;
constexpr int kLeft = 7;  // the strip's first screen column (of 60)

class StripMouseTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Session.DriverPresent = 1;
    Session.AutoRewind = 0;
  }
  // 66150 frames (6 s at 11025 Hz), 1102.5 to a column of the strip, built and shown.
  void ShowStrip() {
    SetFormat(FileKindWav, 11025, 16, 0);
    std::string path = UseWorkingFile(0);
    WriteFileBytes(path, PcmWav(1, 11025, 16, SquareFrames16(66150, 1, 16384)));
    ASSERT_TRUE(ComputeFileInfo(path, TestDocument().FileInfo));
    BuildMainScreen();
    PaintMainScreen();
    SoundViewIdle();  // the key wait's step of the overview
    ASSERT_TRUE(CurrentOverview().Complete());
    ASSERT_EQ(CurrentOverview().frames, 66150);
  }
  static void Click(int column) {
    KitHeadlessPushClick(kStripScreenRow, kLeft + column);
    KitHeadlessPushRelease(kStripScreenRow, kLeft + column);
  }
  static void Drag(int from, int to) {
    KitHeadlessPushClick(kStripScreenRow, kLeft + from);
    KitHeadlessPushRelease(kStripScreenRow, kLeft + to);
  }

  FakeClock clock;
  FakeDriver driver;
};

// Recording: neither a click nor a drag moves the position or the selection. The strip still
// showing the previous file's columns is set up directly (a recording started with Play shows
// its own new, empty file, tested below).
TEST_F(StripMouseTest, WhileRecordingTheStripTakesNoClickNorDrag) {
  const std::vector<std::pair<const char*, std::function<void()>>> gestures = {
      {"click", [] { Click(20); }},
      {"drag", [] { Drag(11, 21); }},
  };
  for (const auto& [name, gesture] : gestures) {
    SCOPED_TRACE(name);
    ShowStrip();
    Session.TransportState = TransportRecording;
    SetPlayPosition(5000);
    Session.SelectionRange = {300, 400};
    gesture();
    KitHeadlessPushKey(kKeyEscape);
    RunMainScreen();
    EXPECT_EQ(GetPlayPosition(), 5000);
    EXPECT_EQ(Session.SelectionRange.start, 300);
    EXPECT_EQ(Session.SelectionRange.end, 400);
    EXPECT_EQ(Session.TransportState, TransportRecording);
    Session.TransportState = TransportStopped;
  }
}

TEST_F(StripMouseTest, ARecordingStartedWithPlayShowsNothingToClick) {
  ShowStrip();
  RecordButton(3);
  PlayButton(3);
  ASSERT_EQ(Session.TransportState, TransportRecording);
  SoundViewIdle();
  EXPECT_EQ(KitHeadlessText(kStripScreenRow, kLeft, 60), std::string(60, ' '));
  Click(20);
  Drag(11, 21);
  KitHeadlessPushKey(kKeyEscape);
  RunMainScreen();
  EXPECT_EQ(GetPlayPosition(), 0);
  EXPECT_EQ(Session.SelectionRange.start, 0);
  EXPECT_EQ(Session.SelectionRange.end, 0);
  EXPECT_EQ(Session.TransportState, TransportRecording);
}

// Armed: a click on column 20 moves the position to frame 22050 (2.00 s) and the counter
// shows it; the transport stays armed, the input stays open and nothing is started.
TEST_F(StripMouseTest, WithRecordArmedAClickMovesThePosition) {
  ShowStrip();
  RecordButton(3);
  ASSERT_EQ(Session.TransportState, TransportRecordArmed);
  ASSERT_EQ(driver.monitorOps, std::vector<std::string>{"listen"});
  Click(20);
  KitHeadlessPushKey(kKeyEscape);
  RunMainScreen();
  PaintMainScreen();
  EXPECT_EQ(GetPlayPosition(), 22050);
  EXPECT_EQ(KitHeadlessText(7, 16, 8), "2.00    ");
  EXPECT_EQ(KitHeadlessAttr(kStripScreenRow, kLeft + 20), 0x4F) << "the marker moved with it";
  EXPECT_EQ(KitHeadlessAttr(kStripScreenRow, kLeft), 0x1B);
  EXPECT_EQ(Session.TransportState, TransportRecordArmed);
  EXPECT_EQ(driver.monitorOps, std::vector<std::string>{"listen"}) << "the input stays open";
  EXPECT_TRUE(driver.calls.empty()) << "nothing set up, started or stopped";
}

// Playing: a drag from column 10 to column 19 selects 11025..22050 (1.00 to 2.00 s) and the
// range form shows it; the play goes on, neither stopped nor set up again.
TEST_F(StripMouseTest, WhilePlayingADragSelects) {
  ShowStrip();
  PlayButton(3);
  ASSERT_EQ(Session.TransportState, TransportPlaying);
  driver.Forget();
  Drag(10, 19);
  KitHeadlessPushKey(kKeyEscape);
  RunMainScreen();
  PaintMainScreen();
  EXPECT_EQ(Session.SelectionRange.start, 11025);
  EXPECT_EQ(Session.SelectionRange.end, 22050);
  EXPECT_EQ(KitHeadlessText(18, 24, 21), "  Start range: 1.00  ");
  EXPECT_EQ(KitHeadlessText(19, 24, 21), "  End range:   2.00  ");
  EXPECT_EQ(KitHeadlessAttr(kStripScreenRow, kLeft + 10), 0x70);
  EXPECT_EQ(KitHeadlessAttr(kStripScreenRow, kLeft + 19), 0x70);
  EXPECT_EQ(Session.TransportState, TransportPlaying);
  EXPECT_EQ(GetPlayPosition(), 0) << "the position is the play's";
  EXPECT_TRUE(driver.Ops().empty()) << "the play was neither stopped nor started again";
}

}  // namespace
