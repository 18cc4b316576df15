// The level meter's figures (decibels, bar lengths, peak hold, clip latch) and where its
// levels come from: the driver while the transport plays, records or listens with Record armed.
#include "audio/level_meter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/transport.h"
#include "edit/recording.h"
#include "session/session_state.h"
#include "support/fake_driver.h"
#include "support/popup_watch.h"
#include "support/sound_fixtures.h"
#include "ui/transport_bar.h"

namespace {

// Peaks are raw sample magnitudes at the given bit depth, not decibels. Passing blocks as 0 makes
// a poll that brought no new block, which UpdateMeter treats differently from a block of silence.
DriverLevels Levels(int16_t channels, int16_t bits, uint32_t left, uint32_t right = 0, uint32_t blocks = 1) {
  DriverLevels levels;
  levels.channels = channels;
  levels.bits = bits;
  levels.peaks[0] = left;
  levels.peaks[1] = right;
  levels.blocks = blocks;
  return levels;
}

// The second argument is the full scale, so the same ratio gives the same figure at either depth:
// 64 of 128 and 16384 of 32768 are both one half.
TEST(LevelMeterTest, DecibelsRelativeToFullScale) {
  EXPECT_NEAR(PeakDbfs(32768, 32768), 0.0, 1e-9);
  EXPECT_NEAR(PeakDbfs(16384, 32768), -6.0206, 1e-4);  // 20 log10(1/2)
  EXPECT_NEAR(PeakDbfs(64, 128), -6.0206, 1e-4);
  EXPECT_NEAR(PeakDbfs(3277, 32768), -19.9995, 1e-4);  // 20 log10(0.1000061)
  EXPECT_NEAR(PeakDbfs(1, 32768), -90.309, 1e-3);
  // A zero peak must come out as minus infinity. The sign is checked too, because isinf also
  // accepts plus infinity.
  EXPECT_TRUE(std::isinf(PeakDbfs(0, 32768)) && PeakDbfs(0, 32768) < 0);
}

// Eighths of a cell: (dB + 60) / 60 x cells x 8, rounded down.
TEST(LevelMeterTest, BarLengthsOverMinus60To0Dbfs) {
  struct Case {
    double db;
    int cells;
    int eighths;
  };
  // Levels at or below -60 dB give an empty bar and levels above 0 dB a full one. Rounding down
  // shows in the near pair: -6.0 gives 54/60 x 160 = 144 exactly, while -6.0206 falls just short
  // and gives 143.
  const Case cases[] = {
      {kSilentDb, 20, 0}, {-75.0, 20, 0}, {-60.0, 20, 0},  {-59.0, 20, 2},   // 1/60 x 160 = 2.67
      {-30.0, 20, 80},    {-6.0, 20, 144}, {-6.0206, 20, 143}, {0.0, 20, 160}, // 53.979/60 x 160 = 143.9
      {3.0, 20, 160},     {-6.0206, 48, 345},                                   // 53.979/60 x 384 = 345.5
      {-20.0, 48, 256},                                                         // 40/60 x 384
  };
  for (const Case& c : cases) EXPECT_EQ(BarEighths(c.db, c.cells), c.eighths) << c.db << " dB, " << c.cells;
}

TEST(LevelMeterTest, HoldTakesHigherPeaksAtOnceAndFallsBackAfterOneAndAHalfSeconds) {
  MeterState meter;
  // The last argument is the time in milliseconds, so this peak's hold starts at 1000.
  UpdateMeter(meter, Levels(1, 16, 16384), 1000);
  ASSERT_EQ(meter.channels, 1);
  EXPECT_NEAR(meter.channel[0].holdDb, -6.02, 0.01);
  UpdateMeter(meter, Levels(1, 16, 3277), 1100);
  EXPECT_NEAR(meter.channel[0].peakDb, -20.0, 0.01);
  EXPECT_NEAR(meter.channel[0].holdDb, -6.02, 0.01) << "the hold stays";
  // This is 1499 ms after the hold was taken, one short of its end. The lower readings at 1100 and
  // here must not restart the hold time, or the fall at 2500 would not come.
  UpdateMeter(meter, Levels(1, 16, 3277), 2499);
  EXPECT_NEAR(meter.channel[0].holdDb, -6.02, 0.01);
  UpdateMeter(meter, Levels(1, 16, 3277), 2500);
  EXPECT_NEAR(meter.channel[0].holdDb, -20.0, 0.01) << "1.5 s after it was taken";
  // With blocks at 0 the zero peak is not a measurement. Taking it as one would drop the bar to
  // silence between two blocks.
  UpdateMeter(meter, Levels(1, 16, 0, 0, 0), 2600);
  EXPECT_NEAR(meter.channel[0].peakDb, -20.0, 0.01) << "no new block: the last reading stays";
  // 8000 of 32768 is about -12.2 dB, above the hold of -20 dB taken 150 ms earlier, so a rise does
  // not wait for the hold time to run out.
  UpdateMeter(meter, Levels(1, 16, 8000), 2650);
  EXPECT_NEAR(meter.channel[0].holdDb, meter.channel[0].peakDb, 1e-9) << "a higher peak is taken at once";
}

TEST(LevelMeterTest, ClipMarkStaysLitUntilNothingMoves) {
  MeterState meter;
  // An 8-bit sample reaches 128 below the middle but 127 above it, so both magnitudes count as
  // clipping. A peak of 100 does not.
  UpdateMeter(meter, Levels(2, 8, 100, 128), 0);  // right: an 8-bit byte 0
  EXPECT_FALSE(meter.channel[0].clipLatched);
  EXPECT_TRUE(meter.channel[1].clipping);
  EXPECT_TRUE(meter.channel[1].clipLatched);
  UpdateMeter(meter, Levels(2, 8, 127, 10), 5000);  // left: byte 255
  EXPECT_TRUE(meter.channel[0].clipLatched);
  EXPECT_FALSE(meter.channel[1].clipping);
  EXPECT_TRUE(meter.channel[1].clipLatched) << "long after the level dropped";
  UpdateMeter(meter, Levels(2, 16, 32766, 0), 5050);
  EXPECT_FALSE(meter.channel[0].clipping) << "32766 is not full scale";
  // A reading with no channels is what clears the latches. Neither elapsed time nor a lower level
  // did so above.
  UpdateMeter(meter, DriverLevels{}, 5100);
  EXPECT_EQ(meter.channels, 0);
  EXPECT_FALSE(meter.channel[0].clipLatched);
  EXPECT_FALSE(meter.channel[1].clipLatched);
}

// Session is shared by the whole program, so it is reset before each test. The scripted level is
// full scale for 8 bits, so a meter that reads the driver also latches its clip mark.
class TransportMeterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSessionState();
    Session.DriverPresent = 1;
    // A rate of 0 and 12 bits cannot be recorded as they stand, which lets the arming test tell
    // the format sent to the driver from the one configured.
    Session.DefaultFormat = Format(FileKindWav, 0, 12, 5);  // recorded as 11025 Hz, 8 bits, mono
    driver.levels = Levels(1, 8, 128);
  }
  PopupWatch popups;
  FakeDriver driver;
};

TEST_F(TransportMeterTest, LevelsAreReadOnlyWhileTheTransportIsNotStopped) {
  EXPECT_EQ(ReadTransportMeter(0).channels, 0);
  Session.TransportState = TransportPlaying;
  const MeterState& meter = ReadTransportMeter(100);
  EXPECT_EQ(meter.channels, 1);
  EXPECT_TRUE(meter.channel[0].clipLatched);
  // A peak of 5 does not clip, so a latch seen after this was carried over from the playing state.
  driver.levels = Levels(1, 8, 5);
  Session.TransportState = TransportRecording;
  EXPECT_TRUE(ReadTransportMeter(200).channel[0].clipLatched) << "the transport has not stopped";
  Session.TransportState = TransportStopped;
  // The read while stopped is the one that empties the meter, so the next play starts with its
  // clip mark off.
  EXPECT_EQ(ReadTransportMeter(300).channels, 0);
  Session.TransportState = TransportPlaying;
  EXPECT_FALSE(ReadTransportMeter(400).channel[0].clipLatched) << "a new start, a new clip mark";
}

TEST_F(TransportMeterTest, ArmingRecordListensInTheRecordingsFormatAndDisarmingCloses) {
  RecordButton(3);
  ASSERT_EQ(Session.TransportState, TransportRecordArmed);
  EXPECT_EQ(driver.monitorOps, (std::vector<std::string>{"listen"}));
  EXPECT_EQ(driver.monitorFormat.sampleRate, 11025u);
  EXPECT_EQ(driver.monitorFormat.bitsPerSample, 8);
  EXPECT_EQ(driver.monitorFormat.stereo, 0);
  EXPECT_EQ(Session.DefaultFormat.sampleRate, 0u) << "arming does not change the configuration";
  EXPECT_EQ(ReadTransportMeter(0).channels, 1) << "the input's level shows while armed";
  RecordButton(3);
  EXPECT_EQ(Session.TransportState, TransportStopped);
  EXPECT_EQ(driver.monitorOps, (std::vector<std::string>{"listen", "close"}));
  // The fake driver keeps listening apart from transfers: monitorOps holds the first, calls the
  // second.
  EXPECT_TRUE(driver.calls.empty()) << "listening is not a transfer";
}

TEST_F(TransportMeterTest, ARefusedRecordingClosesTheInput) {
  Session.DefaultFormat = Format(FileKindVoc, 11025, 16, 0);
  RecordButton(3);
  // Play while armed is what begins a recording. The refusal must undo the arming as well, or the
  // input opened by RecordButton would stay open with the transport stopped.
  PlayButton(3);
  EXPECT_TRUE(popups.Saw("Cannot use VOC format for 16 bit files"));
  EXPECT_EQ(Session.TransportState, TransportStopped);
  EXPECT_EQ(driver.monitorOps, (std::vector<std::string>{"listen", "close"}));
}

TEST_F(TransportMeterTest, WithoutDriverArmingListensToNothing) {
  Session.DriverPresent = 0;
  RecordButton(3);
  // Arming is a state of the transport and needs no driver. Only the listening is left out.
  EXPECT_EQ(Session.TransportState, TransportRecordArmed);
  EXPECT_TRUE(driver.monitorOps.empty());
  EXPECT_EQ(ReadTransportMeter(0).channels, 0);
}

}  // namespace
