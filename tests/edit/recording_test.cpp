// Recording: arming, the new working file, the driver's refusals, and the three ways a
// recording ends (Stop, the driver stopping by itself, Play Range).
#include "edit/recording.h"

#include <gtest/gtest.h>

#include "audio/transport.h"
#include "edit/undo.h"
#include "platform/layouts/sound_header.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/error_code_print.h"
#include "support/fake_driver.h"
#include "support/popup_watch.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "support/test_files.h"
#include "ui/transport_bar.h"

namespace {

using Ops = std::vector<std::string>;

// The tests stand in for the sound hardware and for time: DriverWrote puts the recorded frames on
// disk, the clock moves only by Advance, and TransportTick lets the transport notice what has
// changed.
class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSessionState();
    SessionState& s = Session;
    s.DriverPresent = 1;
    s.TempDir = dir.path();
    // The working file before the recording: a 1000-frame 8-bit mono WAV of the user's.
    TestDocument().WorkingFilePath = dir / "old.wav";
    // The 44 header bytes are 0x80 like the samples and describe nothing, so format and frame
    // count are set by hand below.
    Bytes old(44 + 1000, 0x80);
    WriteFileBytes(TestDocument().WorkingFilePath, old);
    s.CurrentFormat = Format(FileKindWav, 11025, 8, 0);
    TestDocument().FileInfo.sampleCount = 1000;
    TestDocument().DisplayName = TestDocument().WorkingFilePath;
    // Differs from the current format in rate, sample size and channels, so a test can tell which
    // of the two a recording took.
    s.DefaultFormat = Format(FileKindWav, 22050, 16, 1);
    TransportTick();
  }
  void TearDown() override {
    // A recording leaves its header on the test document, which is not a member of this fixture
    // and would carry it into the next test.
    TestDocument().WorkingHeader.reset();
  }
  // What the driver would have written by now: the header and frames of 16-bit stereo.
  void DriverWrote(int32_t frames) {
    // The header bytes are zero too, so a frame count found afterwards must come from the file's
    // size: 12044 bytes less 44, at 4 bytes a frame, are 3000 frames.
    WriteFileBytes(TestDocument().WorkingFilePath, Bytes(44 + size_t(frames) * 4, 0));
  }
  // Starts by way of the Play button, as a user would. A failed ASSERT in here leaves only this
  // helper; the calling test runs on.
  void Record() {
    Session.TransportState = TransportRecordArmed;
    PlayButton(3);
    ASSERT_EQ(Session.TransportState, TransportRecording);
  }

  // Members are destroyed in reverse order, so the temp directory outlives the driver and the
  // clock.
  ScopedTempDir dir;
  PopupWatch popups;
  FakeClock clock;
  FakeDriver driver;
};

TEST_F(RecordingTest, PlayWhileArmedRecordsIntoANewWorkingFile) {
  Session.TransportState = TransportRecordArmed;
  PlayButton(3);
  SessionState& s = Session;
  EXPECT_EQ(s.TransportState, TransportRecording);
  EXPECT_NE(TestDocument().WorkingFilePath, dir / "old.wav");
  EXPECT_EQ(TestDocument().WorkingFilePath.rfind(dir.path(), 0), 0u) << TestDocument().WorkingFilePath;
  EXPECT_EQ(StatPath(TestDocument().WorkingFilePath).exists, true);
  // The old file is not deleted but becomes the undo file, which is what lets Undo bring it back.
  EXPECT_EQ(TestDocument().UndoFilePath, dir / "old.wav");
  EXPECT_EQ(TestDocument().Modified, 1);
  EXPECT_TRUE(TestDocument().DisplayName.empty()) << "Save must not write the recording over old.wav";
  EXPECT_EQ(s.CurrentFormat.sampleRate, 22050u);
  EXPECT_EQ(s.CurrentFormat.bitsPerSample, 16);
  EXPECT_EQ(s.CurrentFormat.stereo, 1);
  EXPECT_EQ(s.CurrentFormat.fileKind, FileKindWav);
  EXPECT_EQ(s.CurrentFormat.compression, CompressionNone);
  ASSERT_NE(TestDocument().WorkingHeader, nullptr);
  EXPECT_EQ(TestDocument().WorkingHeader->HeaderSize(), 44);
  // The driver must be given the file and format before it is started.
  ASSERT_EQ(driver.Ops(), (Ops{"setupRecord", "start"}));
  FakeDriverCall call = driver.CallsOf("setupRecord")[0];
  EXPECT_EQ(call.path, TestDocument().WorkingFilePath);
  EXPECT_EQ(call.format.sampleRate, 22050u);
  EXPECT_EQ(call.format.compression, CompressionNone);
  EXPECT_EQ(GetPlayPosition(), 0);
  EXPECT_EQ(popups.Waits(), 0u);

  // The position runs on without the old file's limit.
  clock.Advance(2000);
  TransportTick();
  // 2 s at 22050 Hz are 44100 frames, far beyond the 1000 frames of the old file.
  EXPECT_EQ(GetPlayPosition(), 44100);
}

TEST_F(RecordingTest, DefaultFormatIsMadeRecordable) {
  // None of these values is kept: kind 5 becomes WAV, rate 0 becomes 11025, 12 bits become 8,
  // stereo 2 becomes mono, and the compression is dropped.
  Session.DefaultFormat = Format(5, 0, 12, 2);
  Session.DefaultFormat.compression = CompressionDviAdpcm;
  EXPECT_EQ(StartRecording(), ErrorCode::None);
  EXPECT_EQ(Session.TransportState, TransportRecording);
  const SoundFormat& f = Session.CurrentFormat;
  EXPECT_EQ(f.fileKind, FileKindWav);
  EXPECT_EQ(f.sampleRate, 11025u);
  EXPECT_EQ(f.bitsPerSample, 8);
  EXPECT_EQ(f.stereo, 0);
  EXPECT_EQ(f.compression, CompressionNone);
  EXPECT_EQ(TestDocument().WorkingHeader->HeaderSize(), 44) << "the recording is uncompressed PCM";
}

TEST_F(RecordingTest, VocRecordingGetsTheExtendedLayout) {
  Session.DefaultFormat = Format(FileKindVoc, 11025, 8, 0);
  EXPECT_EQ(StartRecording(), ErrorCode::None);
  EXPECT_EQ(Session.TransportState, TransportRecording);
  EXPECT_EQ(TestDocument().WorkingVocExtended, 1);
  EXPECT_EQ(TestDocument().WorkingMultiChunk, 0);
  // A VOC header takes 40 bytes here, against 44 for WAV.
  EXPECT_EQ(TestDocument().WorkingHeader->HeaderSize(), 40);
}

TEST_F(RecordingTest, SixteenBitVocIsRefused) {
  Session.TransportState = TransportRecordArmed;
  Session.DefaultFormat = Format(FileKindVoc, 11025, 16, 0);
  // The format is refused before anything is touched: the driver gets no call, the working file
  // keeps its path and no new file appears in the directory. Only the armed state is given up.
  EXPECT_EQ(StartRecording(), ErrorCode::Voc16Bit);
  EXPECT_EQ(Session.TransportState, TransportStopped);
  EXPECT_EQ(popups.Waits(), 0u) << "the engine shows nothing; the Play button reports the code";
  EXPECT_TRUE(driver.calls.empty());
  EXPECT_EQ(TestDocument().WorkingFilePath, dir / "old.wav");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"old.wav"}));
}

// What the user sees of that refusal: Play while Record is armed reports it once, and nothing
// is recorded.
TEST_F(RecordingTest, PlayWhileArmedWithSixteenBitVocShowsWhyOnce) {
  Session.TransportState = TransportRecordArmed;
  Session.DefaultFormat = Format(FileKindVoc, 11025, 16, 0);
  PlayButton(3);
  EXPECT_EQ(popups.Waits(), 1u);
  EXPECT_TRUE(popups.Saw("Cannot use VOC format for 16 bit files"));
  EXPECT_EQ(Session.TransportState, TransportStopped);
  EXPECT_TRUE(driver.calls.empty());
  EXPECT_EQ(TestDocument().WorkingFilePath, dir / "old.wav");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"old.wav"}));
}

TEST_F(RecordingTest, DriverRefusalBringsTheOldWorkingFileBack) {
  for (int refusingStart = 0; refusingStart < 2; ++refusingStart) {
    SCOPED_TRACE(refusingStart ? "start refused" : "setup refused");
    // The framework has run SetUp once already; running it again gives the second pass the same
    // old file and document as the first.
    SetUp();
    driver.Forget();
    // The first pass is refused at setup and the second at start, when setup has already
    // succeeded. Both must undo the same steps, but each code has its own message.
    driver.setupRecordResult = refusingStart ? 0 : -306;
    driver.startResult = refusingStart ? -302 : 0;
    Session.TransportState = TransportRecordArmed;
    PlayButton(3);
    EXPECT_EQ(Session.TransportState, TransportStopped);
    EXPECT_EQ(TestDocument().WorkingFilePath, dir / "old.wav");
    // Starting a recording clears the display name, so a refusal has to restore it along with the
    // path.
    EXPECT_EQ(TestDocument().DisplayName, dir / "old.wav");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"old.wav"})) << "the new file is deleted";
    EXPECT_TRUE(popups.Saw(refusingStart ? "KDAC driver is not open" : "Error accessing disk file"));
    TestDocument().WorkingHeader.reset();
  }
}

TEST_F(RecordingTest, WithoutDriverPlayWhileArmedChangesNothing) {
  Session.DriverPresent = 0;
  Session.TransportState = TransportRecordArmed;
  PlayButton(3);
  // Without a driver Play leaves Record armed, unlike a refused format, which stops the transport.
  EXPECT_EQ(Session.TransportState, TransportRecordArmed);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"old.wav"}));
}

TEST_F(RecordingTest, StopEndsTheRecordingAtPositionZeroWithItsLength) {
  Record();
  DriverWrote(3000);
  clock.Advance(500);
  TransportTick();
  // Drops the calls made by starting, so that only those of Stop are compared.
  driver.Forget();
  StopButton(3);
  EXPECT_EQ(driver.Ops(), (Ops{"stop"}));
  EXPECT_EQ(Session.TransportState, TransportStopped);
  EXPECT_EQ(GetPlayPosition(), 0) << "even with Auto Rewind off";
  EXPECT_EQ(TestDocument().Modified, 1);
  // The length comes from the file and not from the clock, by which 500 ms would be 11025 frames.
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 3000);
}

TEST_F(RecordingTest, PlayWhileRecordingDoesNotTouchTheFileBeingWritten) {
  Record();
  DriverWrote(3000);
  // The document now has frames to play, so an empty file is not what keeps Play from reaching the
  // driver.
  TestDocument().FileInfo.sampleCount = 3000;
  driver.Forget();
  PlayButton(3);
  EXPECT_TRUE(driver.calls.empty());
  EXPECT_EQ(Session.TransportState, TransportRecording);
}

// The parameter is Auto Rewind: it decides where the position rests when a recording ends by
// itself, while Stop goes to 0 regardless.
class RecordingEndTest : public RecordingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RecordingEndTest, DriverEndingTheRecordingWarnsAndKeepsWhatWasRecorded) {
  bool autoRewind = GetParam();
  Session.AutoRewind = autoRewind;
  Record();
  DriverWrote(5000);
  // The driver does not call back; the next tick finds it inactive while the transport still says
  // recording.
  driver.activity = 0;  // the disk is full
  clock.Advance(100);
  TransportTick();
  // The warning is shown on two lines, so each is looked for separately.
  EXPECT_TRUE(popups.Saw("Warning - disk could not keep up with sample"));
  EXPECT_TRUE(popups.Saw("rate or disk is full.  Press any key."));
  EXPECT_EQ(Session.TransportState, TransportStopped);
  EXPECT_EQ(TestDocument().Modified, 1);
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 5000);
  // Without Auto Rewind the position rests 10 frames before the end of what the file holds, not at
  // the 2205 frames that 100 ms on the clock would give.
  EXPECT_EQ(GetPlayPosition(), autoRewind ? 0 : 4990);
  EXPECT_EQ(TestDocument().UndoFilePath, dir / "old.wav");
}

// A lost device ends the recording as the driver ending it does, without the disk's warning:
// what was captured is the working file, and the user is told how long it is.
TEST_P(RecordingEndTest, ALostDeviceEndsTheRecordingAndSaysWhatWasKept) {
  bool autoRewind = GetParam();
  Session.AutoRewind = autoRewind;
  Record();
  DriverWrote(136710);  // 6.2 s at 22050 Hz
  // The clock ran 6.3 s for 6.2 s of sound. The 0.1 s missing is below the half second that would
  // be told as a short take.
  clock.Advance(6300);
  driver.activity = 0;
  // Activity 0 alone looks the same as a full disk; this result is what selects the other message.
  driver.endResult = KplDeviceLost;
  TransportTick();
  EXPECT_TRUE(popups.Saw("The sound device was lost; the recording was kept (6.2 s)."));
  EXPECT_FALSE(popups.Saw("Warning - disk could not keep up with sample"));
  EXPECT_FALSE(popups.Saw("The sound system delivered"));
  EXPECT_EQ(popups.Waits(), 1u);
  EXPECT_EQ(Session.TransportState, TransportStopped);
  EXPECT_EQ(TestDocument().Modified, 1);
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 136710);
  EXPECT_EQ(GetPlayPosition(), autoRewind ? 0 : 136700);
}

// The empty first argument leaves out the suite prefix, and the lambda names each case after its
// setting instead of a number.
INSTANTIATE_TEST_SUITE_P(, RecordingEndTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AutoRewind" : "NoAutoRewind"; });

// At Stop, and when the driver ends a recording, the frames the file holds are held against
// the time the recording ran on the tick clock: more than half a second or 2 % of that time
// missing (whichever is more) is told; what arrived is the working file either way.
struct ShortTakeCase {
  const char* name;
  // How far the clock is moved between the start and the end, which is the time the frames are
  // held against.
  int64_t ranMs;
  int32_t frames;  // at 22050 Hz
  bool byDriver;   // ended by the driver (the disk was full) rather than by Stop
  const char* told;  // nullptr: nothing
};

class ShortTakeTest : public RecordingTest, public ::testing::WithParamInterface<ShortTakeCase> {};

TEST_P(ShortTakeTest, ATakeThatCameUpShortIsToldWhenItEnds) {
  const ShortTakeCase& c = GetParam();
  Record();
  DriverWrote(c.frames);
  clock.Advance(c.ranMs);
  if (c.byDriver) {
    // An end by the driver is noticed only at a tick, whereas Stop ends the recording within its
    // own call.
    driver.activity = 0;
    TransportTick();
  } else {
    StopButton(3);
  }
  EXPECT_EQ(Session.TransportState, TransportStopped);
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, c.frames);
  if (c.told != nullptr) {
    EXPECT_TRUE(popups.Saw(c.told));
  } else {
    // Looks for the opening words alone, so a message with any figures would fail the case.
    EXPECT_FALSE(popups.Saw("The sound system delivered"));
  }
}

// At 8.4 s, 2 % is only 0.168 s, so the half second decides: 185220 frames are due, 11025 fewer is
// exactly the limit and stays silent, and 171990 (7.8 s) lacks 0.6 s and is told. At 60 s, 2 % is
// 1.2 s and decides: 1300950 frames lack 1.0 s and stay silent, 1294335 lack 1.3 s and are told. A
// press of 300 ms can never lack half a second, even with no frames at all.
INSTANTIATE_TEST_SUITE_P(
    , ShortTakeTest,
    ::testing::Values(
        ShortTakeCase{"AThirdOfRealTime", 8420, 61520, false, "The sound system delivered 2.8 s of an 8.4 s recording."},
        ShortTakeCase{"Under0_5sMissingOf8_4s", 8400, 176400, false, nullptr},
        ShortTakeCase{"Exactly0_5sMissingOf8_4s", 8400, 185220 - 11025, false, nullptr},
        ShortTakeCase{"Over0_5sMissingOf8_4s", 8400, 171990, false, "The sound system delivered 7.8 s of an 8.4 s recording."},
        ShortTakeCase{"OneSecondMissingOf60s", 60000, 1300950, false, nullptr},
        ShortTakeCase{"Over2PercentMissingOf60s", 60000, 1294335, false, "The sound system delivered 58.7 s of a 60.0 s recording."},
        ShortTakeCase{"AShortPressOfStop", 300, 0, false, nullptr},
        ShortTakeCase{"AfterTheDisksWarning", 5000, 22050, true, "The sound system delivered 1.0 s of a 5.0 s recording."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordingTest, PlayRangeWhileRecordingEndsItAndPlaysTheRecordedRange) {
  Record();
  DriverWrote(20000);
  Session.SelectionRange = {1000, 5000};
  driver.Forget();
  PlayRangeButton(3);
  // The stop comes first: the recording has to be ended and its length taken before the range can
  // be set up for playing.
  EXPECT_EQ(driver.Ops(), (Ops{"stop", "setupPlay", "start"}));
  ASSERT_EQ(driver.CallsOf("setupPlay").size(), 1u);
  EXPECT_EQ(driver.CallsOf("setupPlay")[0].start, 1000);
  EXPECT_EQ(driver.CallsOf("setupPlay")[0].end, 5000);
  // The count is that of the new recording; with the old file's 1000 frames the range 1000 to 5000
  // would lie past the end.
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 20000);
  EXPECT_EQ(Session.TransportState, TransportPlaying);
}

TEST_F(RecordingTest, RecordAsksToSaveChangesAndEscapeLeavesItStopped) {
  TestDocument().Modified = 1;
  RecordButton(3);
  EXPECT_TRUE(popups.Saw("Save changes?"));
  // Leaving the question without an answer also cancels the arming, so the changes are neither
  // saved nor lost.
  EXPECT_EQ(Session.TransportState, TransportStopped);
  TestDocument().Modified = 0;
  RecordButton(3);
  EXPECT_EQ(Session.TransportState, TransportRecordArmed);
  // Still the one from the first press.
  EXPECT_EQ(popups.Waits(), 1u) << "nothing to save: no question";
  StopButton(3);
  EXPECT_EQ(Session.TransportState, TransportStopped);
}

TEST_F(RecordingTest, UndoAfterARecordingBringsThePreviousFileBack) {
  Record();
  // Kept now, because Undo puts the old path in its place.
  std::string recorded = TestDocument().WorkingFilePath;
  StopButton(3);
  ASSERT_TRUE(UndoLastChange());
  EXPECT_EQ(TestDocument().WorkingFilePath, dir / "old.wav");
  // Undo deletes the recording as well as switching back, so no unused file stays in the temp
  // directory.
  EXPECT_FALSE(StatPath(recorded).exists);
}

}  // namespace
