// The transport over the real driver on SDL's disk back end: what the buttons send is what the
// device receives, and the clock and the end of the transfer follow the sound.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>

#include "audio/transport.h"
#include "platform/clock.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/popup_watch.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "ui/transport_bar.h"
#include "ui/value_entry.h"

namespace {

constexpr uint32_t kRate = 8000;

class TransportDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSessionState();
    ASSERT_EQ(audio.openResult(), 0);
    Session.DriverPresent = 1;
    Session.CurrentFormat.sampleRate = kRate;
    Session.CurrentFormat.bitsPerSample = 8;
    Session.CurrentFormat.fileKind = FileKindWav;
  }
  // An 8-bit mono WAV of the given frames as the working file.
  Bytes WorkingWav(size_t frames) {
    Bytes samples = Ramp(frames, 1, 3);
    TestDocument().WorkingFilePath = dir / "take.wav";
    WriteFileBytes(TestDocument().WorkingFilePath, PcmWav(1, kRate, 8, samples));
    EXPECT_TRUE(MeasureWorkingFile());
    EXPECT_EQ(TestDocument().FileInfo.sampleCount, int32_t(frames));
    return samples;
  }
  // Runs the tick as the kit's key wait would until the transfer ends; the positions it showed.
  std::vector<int32_t> TickUntilStopped() {
    std::vector<int32_t> shown;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Session.TransportState == TransportPlaying && std::chrono::steady_clock::now() < until) {
      TransportTick();
      shown.push_back(GetPlayPosition());
      SleepMs(5);
    }
    return shown;
  }
  Bytes Delivered() { return audio.Delivered(); }

  ScopedTempDir dir;
  DiskAudio audio{dir};
  PopupWatch popups;
};

TEST_F(TransportDeviceTest, PlayDeliversTheFileAndTheCounterFollowsToTheEnd) {
  Bytes samples = WorkingWav(4000);  // half a second
  TransportTick();
  PlayButton(3);
  ASSERT_EQ(Session.TransportState, TransportPlaying);
  std::vector<int32_t> shown = TickUntilStopped();
  ASSERT_EQ(Session.TransportState, TransportStopped) << "the end of the data was never seen";
  EXPECT_TRUE(DeliveredExactly(Delivered(), samples, 1, 0x80));
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end() - 1));
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](int32_t p) { return p > 0 && p < 3990; }))
      << "the position moved while the sound played";
  EXPECT_EQ(GetPlayPosition(), 3990);
  EXPECT_EQ(popups.Waits(), 0u);
}

TEST_F(TransportDeviceTest, PlayRangeDeliversExactlyTheSelectionThenAutoRewinds) {
  Bytes samples = WorkingWav(4000);
  Session.AutoRewind = 1;
  RangeFormSeconds() = {0.1f, 0.35f};  // as typed in the range form
  SecondsToSelection();
  ASSERT_EQ(Session.SelectionRange.start, 800);
  ASSERT_EQ(Session.SelectionRange.end, 2800);
  PlayRangeButton(3);
  ASSERT_EQ(Session.TransportState, TransportPlaying);
  TickUntilStopped();
  Bytes range(samples.begin() + 800, samples.begin() + 2800);
  EXPECT_TRUE(DeliveredExactly(Delivered(), range, 1, 0x80));
  EXPECT_EQ(GetPlayPosition(), 0);
}

TEST_F(TransportDeviceTest, StopHaltsTheSoundAtOnce) {
  WorkingWav(5 * kRate);
  TransportTick();
  PlayButton(3);
  ASSERT_EQ(Session.TransportState, TransportPlaying);
  for (int i = 0; i < 40; ++i) {
    TransportTick();
    SleepMs(5);
  }
  StopButton(3);
  EXPECT_EQ(Session.TransportState, TransportStopped);
  int32_t stoppedAt = GetPlayPosition();
  EXPECT_GT(stoppedAt, 0);
  EXPECT_LT(stoppedAt, int32_t(5 * kRate) - 10) << "stopped before the end";
  size_t size = Delivered().size();
  SleepMs(300);
  TransportTick();
  EXPECT_EQ(Delivered().size(), size) << "the device went on receiving sound";
  EXPECT_LT(size, size_t(5 * kRate));
  EXPECT_EQ(GetPlayPosition(), stoppedAt);
}

// A link at the name of the program's own working copy is never played; the user's own file
// opened in place, which may well be a link of the user's, is.
TEST_F(TransportDeviceTest, ALinkIsPlayedOnlyWhereTheWorkingFileIsTheUsersOwn) {
  Bytes samples = Ramp(2000, 1, 3);
  WriteFileBytes(dir / "elsewhere.wav", PcmWav(1, kRate, 8, samples));
  for (bool usersOwn : {false, true}) {
    SCOPED_TRACE(usersOwn ? "the user's own link" : "a link at the working copy's name");
    TestDocument().WorkingFilePath = dir / (usersOwn ? "mine.wav" : "stkwork01");
    TestDocument().KeepWorkingFile = usersOwn ? 1 : 0;
    ASSERT_EQ(::symlink((dir / "elsewhere.wav").c_str(), TestDocument().WorkingFilePath.c_str()), 0);
    ASSERT_TRUE(MeasureWorkingFile());
    Session.PlayPosition = 0;
    TransportTick();
    PlayButton(3);
    if (!usersOwn) {
      EXPECT_EQ(Session.TransportState, TransportStopped);
      EXPECT_TRUE(popups.Saw("Error accessing disk file")) << "the driver's refusal is told";
      continue;
    }
    ASSERT_EQ(Session.TransportState, TransportPlaying);
    TickUntilStopped();
    EXPECT_EQ(Session.TransportState, TransportStopped);
  }
  // Only the second play reached the device.
  EXPECT_TRUE(DeliveredExactly(Delivered(), samples, 1, 0x80));
}

}  // namespace
