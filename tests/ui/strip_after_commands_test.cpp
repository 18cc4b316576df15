// The overview strip after the commands that change the working file, run as the user runs
// them: keys through the main loop (the range form, the Edit and Transforms pull-downs), the
// program's key-wait hook filling the strip, and a recording ended with Stop on SDL's disk
// audio driver. Each time the strip's columns must show the levels of the new file.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/main_loop.h"
#include "edit/overview.h"
#include "platform/kit/kit_keys.h"
#include "platform/sound/kpl.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/shell_fixture.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "ui/main_screen.h"
#include "ui/main_screen_windows.h"
#include "ui/transport_bar.h"

namespace {

constexpr int kStripScreenRow = 9;
constexpr int kLeft = 7;  // the strip's first screen column
constexpr int kColumns = 60;
constexpr int kEndLabel = 68;  // the screen column of the strip's end time

std::string Cells(const char* cell, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += cell;
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class StripAfterCommandsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Session.AutoRewind = 0;
    KitSetWaitHook(TransportWaitHook);
  }

  // A 16-bit mono WAV working file at 8000 Hz (a hundredth of a second is 80 frames).
  void UseSamples(const Bytes& samples) {
    SetFormat(FileKindWav, 8000, 16, 0);
    std::string path = UseWorkingFile(0);
    WriteFileBytes(path, PcmWav(1, 8000, 16, samples));
    ASSERT_TRUE(ComputeFileInfo(path, TestDocument().FileInfo));
  }

  // The strip as the next key wait shows it (the hook has run its step of the overview).
  std::string StripAtTheNextWait() {
    std::string strip;
    LookWhenKeysRunOut([&] { strip = Text(kStripScreenRow, kLeft, kColumns); });
    RunMainScreen();
    KitHeadlessSetOutOfKeys({});
    return strip;
  }

  // Types the selection into the range form, in seconds, and leaves the form.
  void TypeSelection(const std::string& start, const std::string& end) {
    KitHeadlessPushKey(kKeyTab);  // to the range form's Start field
    KitHeadlessPushText(start);
    KitHeadlessPushKey(kKeyDown);
    KitHeadlessPushText(end);
    KitHeadlessPushKeys({kKeyUp, kKeyEscape});
    ASSERT_TRUE(MainLoopPass());
  }

  // A menu command by its keys, then whatever it asks.
  void Command(std::initializer_list<int> keys) {
    KitHeadlessPushKeys(keys);
    ASSERT_TRUE(MainLoopPass());
    ASSERT_EQ(KitHeadlessKeysLeft(), 0) << "the command did not take every key";
  }
};

// 14400 frames: the first half a full-scale square wave, the second half silent. 240 frames to
// a column at first; each command's file is worked out by hand below (the marker, at the
// position 0 after each of these commands, keeps its column's block).
TEST_F(StripAfterCommandsTest, CutPasteUndoAndScaleEachRebuildTheStrip) {
  Bytes loud = SquareFrames16(3600, 1, 32767);
  Bytes silent = SquareFrames16(3600, 1, 0);
  UseSamples(Join({loud, loud, silent, silent}));
  BuildMainScreen();
  PaintMainScreen();
  EXPECT_EQ(StripAtTheNextWait(), Cells("█", 30) + Cells(" ", 30));

  // Cut 0.00..0.45 s (frames 0..3600): 10800 frames, 180 to a column; the loud third left.
  TypeSelection("0", "0.45");
  ASSERT_EQ(Session.SelectionRange.start, 0);
  ASSERT_EQ(Session.SelectionRange.end, 3600);
  Command({kKeyAltE, 't'});
  ASSERT_EQ(TestDocument().FileInfo.sampleCount, 10800);
  EXPECT_EQ(StripAtTheNextWait(), Cells("█", 20) + Cells(" ", 40));

  // Paste at 0.90 s (frame 7200): loud 0..3600 and 7200..10800 of 14400.
  TypeSelection("0.9", "0.9");
  Command({kKeyAltE, 'p'});
  ASSERT_EQ(TestDocument().FileInfo.sampleCount, 14400);
  EXPECT_EQ(StripAtTheNextWait(), Cells("█", 15) + Cells(" ", 15) + Cells("█", 15) + Cells(" ", 15));

  // Undo: the file after the Cut again.
  Command({kKeyAltE, 'u'});
  ASSERT_EQ(TestDocument().FileInfo.sampleCount, 10800);
  EXPECT_EQ(StripAtTheNextWait(), Cells("█", 20) + Cells(" ", 40));

  // Scale 0.15..0.45 s (frames 1200..3600) by 0.5: about -6 dBFS, 7 eighths, in columns 7 to 19
  // (column 6, frames 1080..1259, keeps unscaled frames at full scale).
  TypeSelection("0.15", "0.45");
  Command({kKeyAltT, 's', KitCharKey('0'), KitCharKey('.'), KitCharKey('5'), kKeyEnter});
  ASSERT_EQ(TestDocument().FileInfo.sampleCount, 10800);
  EXPECT_EQ(StripAtTheNextWait(), Cells("█", 7) + Cells("▇", 13) + Cells(" ", 40));
}

// Recording on SDL's disk driver from an input that holds a -20 dBFS tone (+-3277: 5 eighths,
// ▅): while it runs the strip grows with the take from the meter's readings, a column for each
// 0.25 s (the strip standing for 15 s); when Stop ends it, the strip shows the take read from
// the file, from the first column to the last.
class StripAfterRecordingTest : public StripAfterCommandsTest {
 protected:
  ScopedTempDir devices;
  DiskAudio audio{devices};
};

TEST_F(StripAfterRecordingTest, TheEndOfARecordingRebuildsTheStrip) {
  ASSERT_EQ(audio.openResult(), KplOk);
  Session.DriverPresent = 1;
  WriteFileBytes(audio.InputPath(), SquareFrames16(8000 * 5, 1, 3277));
  UseSamples(Join({SquareFrames16(3600, 1, 32767), SquareFrames16(3600, 1, 0)}));
  BuildMainScreen();
  PaintMainScreen();
  ASSERT_EQ(StripAtTheNextWait(), Cells("█", 30) + Cells(" ", 30));

  // Record, Play, then Stop after 0.6 s of recording; the strip is looked at in between.
  std::string whileRecording, endWhileRecording;
  auto began = std::chrono::steady_clock::now();
  int step = 0;
  KitHeadlessSetOutOfKeys([&]() -> int {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
    switch (step) {
      case 0:  // Record arms
        ++step;
        KitSetCurrentItem(MainWindows.transportBar, 3);
        return kKeyEnter;
      case 1:  // Play starts the recording
        ++step;
        KitSetCurrentItem(MainWindows.transportBar, 2);
        return kKeyEnter;
      case 2:
        if (Session.TransportState == TransportRecording && ms < 600) {
          whileRecording = Text(kStripScreenRow, kLeft, kColumns);
          endWhileRecording = Text(kStripScreenRow, kEndLabel, 8);
          SleepMs(10);
          return kKeyNone;
        }
        ++step;
        KitSetCurrentItem(MainWindows.transportBar, 4);  // Stop
        return kKeyEnter;
      default:
        return kKeyEscape;
    }
  });
  RunMainScreen();
  KitHeadlessSetOutOfKeys({});
  ASSERT_EQ(step, 3);
  // About 0.6 s: the first two or three columns (a column is 0.25 s), the rest still empty.
  size_t grown = 0;
  while (whileRecording.compare(grown, 3, "▅") == 0) grown += 3;
  EXPECT_GE(grown / 3, 2u) << whileRecording;
  EXPECT_LE(grown / 3, 4u) << whileRecording;
  EXPECT_EQ(whileRecording.substr(grown), Cells(" ", kColumns - int(grown / 3)));
  EXPECT_EQ(endWhileRecording, "15.00   ");
  ASSERT_EQ(Session.TransportState, TransportStopped);
  ASSERT_GT(TestDocument().FileInfo.sampleCount, 8000 / 10) << "the recording took at least a tenth of a second";
  EXPECT_EQ(StripAtTheNextWait(), Cells("▅", 60));
}

}  // namespace
