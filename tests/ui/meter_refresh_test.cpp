// How often the level meter is brought up to date while sound moves: the main screen's input
// loop with the program's key-wait hook, a scripted driver whose level changes in every round,
// and a hand-driven clock that moves on by as long as each round of the key wait would have
// waited on a terminal.
#include <gtest/gtest.h>

#include <string>

#include "edit/overview.h"
#include "platform/kit/kit_keys.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/fake_driver.h"
#include "support/shell_fixture.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "ui/main_screen.h"
#include "ui/main_screen_windows.h"
#include "ui/transport_bar.h"

namespace {

constexpr int kMeterScreenRow = 8;
constexpr int kPlayButton = 2;  // the transport bar's third button

class MeterRefreshTest : public ShellTest {
 protected:
  void TearDown() override {
    KitHeadlessSetIdleWaitListener({});
    ShellTest::TearDown();
  }

  FakeClock clock;
  FakeDriver driver;
};

// Over one simulated second of playing, the meter row is printed anew at least 10 times.
TEST_F(MeterRefreshTest, TheMeterIsRepaintedAtLeastTenTimesASecond) {
  SetFormat(FileKindWav, 11025, 16, 0);
  std::string path = UseWorkingFile(0);
  WriteFileBytes(path, PcmWav(1, 11025, 16, SquareFrames16(11025 * 3, 1, 1000)));
  ASSERT_TRUE(ComputeFileInfo(path, TestDocument().FileInfo));
  Session.DriverPresent = 1;
  Session.AutoRewind = 0;
  KitSetWaitHook(TransportWaitHook);
  BuildMainScreen();
  PaintMainScreen();

  int64_t simulatedMs = 0;
  KitHeadlessSetIdleWaitListener([&](int ms) {
    clock.Advance(ms);
    simulatedMs += ms;
  });
  KitSetCurrentItem(MainWindows.transportBar, kPlayButton);
  KitHeadlessPushKey(kKeyEnter);
  bool playing = false;
  int64_t playStartMs = 0;
  int repaints = 0;
  std::string shown = KitHeadlessText(kMeterScreenRow, 1, 76);
  uint32_t peak = 1000;
  KitHeadlessSetOutOfKeys([&]() -> int {
    if (!playing && Session.TransportState == TransportPlaying) {
      playing = true;
      playStartMs = simulatedMs;
    }
    std::string row = KitHeadlessText(kMeterScreenRow, 1, 76);
    if (playing && row != shown) ++repaints;
    shown = row;
    // A louder sound in every round, so that every reading of the meter changes the row.
    peak += 250;
    driver.levels.channels = 1;
    driver.levels.bits = 16;
    driver.levels.peaks[0] = peak;
    driver.levels.blocks = 1;
    if (playing && simulatedMs - playStartMs >= 1000) return kKeyEscape;
    if (simulatedMs > 5000) return kKeyEscape;  // the play never started
    return kKeyNone;
  });
  RunMainScreen();
  ASSERT_TRUE(playing);
  EXPECT_EQ(Session.TransportState, TransportPlaying);
  EXPECT_GE(repaints, 10);
}

}  // namespace
