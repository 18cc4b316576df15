// The transport state machine and its clock, with a scripted driver and a hand-driven clock.
#include "audio/transport.h"
#include "edit/play_range.h"
#include "ui/transport_bar.h"

#include <gtest/gtest.h>

#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/error_code_print.h"
#include "support/fake_driver.h"
#include "support/popup_watch.h"
#include "support/test_document.h"
#include "ui/value_entry.h"

namespace {

using Ops = std::vector<std::string>;

// Signed like the positions it is compared with. The format's rate is unsigned, hence the cast
// where the two meet.
constexpr int32_t kRate = 11025;
// A tenth of this is 4410 frames, less than one second, so the winding tests can tell a step of a
// tenth from a step of a second.
constexpr int32_t kFourSeconds = 4 * kRate;  // 44100 frames

// Positions are counted in frames. Time passes only through clock.Advance and the driver's answers
// are set in its fields, so each expected position can be worked out as rate x ms / 1000, with the
// fraction dropped.
class TransportTest : public ::testing::Test {
 protected:
  // Some tests call this again inside a loop to get a fresh session. It does not clear the
  // driver's recorded calls or the popup count, so those loops also prove that no earlier round
  // added any.
  void SetUp() override {
    ResetSessionState();
    SessionState& s = Session;
    s.DriverPresent = 1;
    TestDocument().WorkingFilePath = "/sounds/take.wav";
    s.CurrentFormat.sampleRate = kRate;
    s.CurrentFormat.fileKind = FileKindWav;
    s.CurrentFormat.bitsPerSample = 8;
    TestDocument().FileInfo.sampleCount = kFourSeconds;
    TransportTick();  // the clock's first stamp
  }
  // Sets the state directly, without going through StartPlay, so the driver has no calls recorded
  // yet and a test's list begins with the action it examines.
  void Playing(int32_t position) {
    SetPlayPosition(position);
    Session.TransportState = TransportPlaying;
  }
  // A packed VOC file: 4-bit, two samples to each byte.
  void PackedVoc() {
    // SetUp puts the format back to WAV, so this has to come after it.
    Session.CurrentFormat.fileKind = FileKindVoc;
    Session.CurrentFormat.compression = Compression4Bit;
  }

  PopupWatch popups;
  FakeClock clock;
  FakeDriver driver;
};

// --- The clock -----------------------------------------------------------------------------

TEST_F(TransportTest, TicksCloserThan30MsAddUpUntilOneActs) {
  Playing(0);
  clock.Advance(20);
  TransportTick();
  EXPECT_EQ(GetPlayPosition(), 0);
  EXPECT_TRUE(driver.calls.empty()) << "no status poll before 30 ms";
  clock.Advance(9);
  TransportTick();
  EXPECT_EQ(GetPlayPosition(), 0);
  clock.Advance(11);  // 40 ms since the last stamp
  // The two short ticks left the stamp alone, so 20 + 9 + 11 = 40 ms are credited together. Had
  // each of them moved the stamp, 29 ms of sound would be missing from the counter.
  EXPECT_EQ(TransportWaitHook(0, 0), 0x4600);
  EXPECT_EQ(GetPlayPosition(), 441);  // 11025 x 40 / 1000
  // Passing true keeps the status polls in the list. Without it they are left out, which is why
  // the tests of a play's end see only "stop".
  EXPECT_EQ(driver.Ops(true), (Ops{"status"}));
  clock.Advance(1000);
  TransportTick();
  EXPECT_EQ(GetPlayPosition(), 441 + kRate);
  EXPECT_EQ(Session.TransportState, TransportPlaying);
}

TEST_F(TransportTest, TickWhileStoppedMovesNothingAndAsksNothing) {
  SetPlayPosition(1000);
  clock.Advance(500);
  EXPECT_EQ(TransportWaitHook(0, 0), 0x4600);
  EXPECT_EQ(GetPlayPosition(), 1000);
  EXPECT_TRUE(driver.calls.empty());
  // The stopped tick still takes the stamp, so a play started now is not credited with it.
  Session.TransportState = TransportPlaying;
  clock.Advance(100);
  TransportTick();
  // 1102.5 is cut to 1102. Without the stamp taken while stopped, 600 ms would be credited and the
  // position would be 1000 + 6615.
  EXPECT_EQ(GetPlayPosition(), 1000 + 1102);  // 11025 x 100 / 1000
}

TEST_F(TransportTest, RecordingPositionRunsPastTheOldLength) {
  Session.TransportState = TransportRecording;
  // The file's length limits a play but not a recording, which makes the file longer: 44100 +
  // 22050 = 66150.
  SetPlayPosition(kFourSeconds);
  clock.Advance(2000);
  TransportTick();
  EXPECT_EQ(GetPlayPosition(), kFourSeconds + 2 * kRate);
}

TEST_F(TransportTest, LongPlayAtHighRateDoesNotWrapTheStep) {
  // 48000 Hz x 100 s overflows 32 bits as a product; the step must still be 4.8 million frames.
  Session.CurrentFormat.sampleRate = 48000;
  // The file must be longer than the step, or its end could hide a wrong result. Wrapped to 32
  // unsigned bits, 48000 x 100000 would leave 505032704 and a step of only 505032 frames.
  TestDocument().FileInfo.sampleCount = 10'000'000;
  Playing(0);
  clock.Advance(100'000);
  TransportTick();
  EXPECT_EQ(GetPlayPosition(), 4'800'000);
}

// --- The end of a transfer -----------------------------------------------------------------

struct EndCase {
  // Becomes part of the test's name through the generator below, so it must be unique and made of
  // letters, digits and underscores.
  const char* name;
  bool autoRewind;
  bool packed;
  int32_t expected;
};

// Runs each of its tests once for every EndCase, which holds an ordinary end and a lost device to
// the same resting positions.
class TransportEndTest : public TransportTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TransportEndTest, PlayEndLeavesThePositionAtTheEndOrAtZero) {
  const EndCase& c = GetParam();
  Session.AutoRewind = c.autoRewind;
  if (c.packed) PackedVoc();
  Playing(20000);
  driver.activity = 0;  // the driver has played everything
  clock.Advance(50);
  TransportTick();
  EXPECT_EQ(Session.TransportState, TransportStopped);
  // The clock alone would have given 20000 + 551 = 20551. The end overrides it with 44100 - 10 =
  // 44090, or with 0 for auto rewind and for a packed file.
  EXPECT_EQ(GetPlayPosition(), c.expected);
  // The driver is stopped even though it has nothing left to play.
  EXPECT_EQ(driver.Ops(), (Ops{"stop"}));
  EXPECT_EQ(popups.Waits(), 0u) << "a play that ends says nothing";
}

// A lost device ends the play where a play that ends comes to rest, and the user is told, with
// the counter already there.
TEST_P(TransportEndTest, ALostDeviceEndsThePlayAndSaysSo) {
  const EndCase& c = GetParam();
  Session.AutoRewind = c.autoRewind;
  if (c.packed) PackedVoc();
  Playing(20000);
  driver.activity = 0;
  // The activity is 0 after an ordinary end as well; this result is what tells the two apart.
  driver.endResult = KplDeviceLost;
  clock.Advance(50);
  TransportTick();
  EXPECT_TRUE(popups.Saw("The sound device was lost; playback stopped."));
  EXPECT_EQ(popups.Waits(), 1u);
  EXPECT_EQ(Session.TransportState, TransportStopped);
  EXPECT_EQ(GetPlayPosition(), c.expected);
  EXPECT_EQ(driver.Ops(), (Ops{"stop"}));
}

INSTANTIATE_TEST_SUITE_P(, TransportEndTest,
                         ::testing::Values(EndCase{"AtLengthLess10", false, false, kFourSeconds - 10},
                                           EndCase{"AutoRewind", true, false, 0},
                                           EndCase{"Compressed", false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransportTest, AutoRewindEndDoesNotStartAgain) {
  Session.AutoRewind = 1;
  Playing(100);
  driver.activity = 1;  // set up but idle counts as finished too
  // Exactly 30 ms is enough for the tick to act; 29 ms was not in the first clock test.
  clock.Advance(30);
  TransportTick();
  EXPECT_EQ(Session.TransportState, TransportStopped);
  // Going back to zero at the end must not turn into a loop, whereas RewindToStart during a
  // running play does start again.
  EXPECT_TRUE(driver.CallsOf("setupPlay").empty());
}

// --- Play ----------------------------------------------------------------------------------

TEST_F(TransportTest, PlaySendsTheWorkingFileFromThePosition) {
  SetPlayPosition(5000);
  EXPECT_EQ(StartPlay(), ErrorCode::None);
  EXPECT_EQ(Session.TransportState, TransportPlaying);
  ASSERT_EQ(driver.Ops(), (Ops{"setupPlay", "start"}));
  FakeDriverCall call = driver.CallsOf("setupPlay")[0];
  EXPECT_EQ(call.path, "/sounds/take.wav");
  EXPECT_EQ(call.start, 5000);
  // Play gives no end of its own: 0 lets the sound run to the end of the data, while Play Range
  // passes a real frame.
  EXPECT_EQ(call.end, 0);
  EXPECT_EQ(call.format.sampleRate, uint32_t(kRate));
  EXPECT_EQ(popups.Waits(), 0u);
}

TEST_F(TransportTest, PlayPressedWhilePlayingSendsANewRequestWithoutStopping) {
  PlayButton(3);
  clock.Advance(1000);
  TransportTick();
  // Drops the calls of the first press, so the list below belongs to the second one alone.
  driver.Forget();
  EXPECT_EQ(PlayButton(3), 0);
  // There is no "stop" here, unlike Rewind, Fast Forward and Play Range, which halt a running play
  // before they set up the next.
  ASSERT_EQ(driver.Ops(), (Ops{"setupPlay", "start"}));
  EXPECT_EQ(driver.CallsOf("setupPlay")[0].start, kRate);
  EXPECT_EQ(Session.TransportState, TransportPlaying);
}

TEST_F(TransportTest, PlayRefusedByTheDriverReportsError2AndStaysStopped) {
  driver.setupPlayResult = -306;
  EXPECT_EQ(StartPlay(), ErrorCode::Driver);
  EXPECT_EQ(Session.TransportState, TransportStopped);
  EXPECT_EQ(driver.Ops(), (Ops{"setupPlay"}));
  // ErrorCode::Driver is the same for every refusal by the driver, so its own number is kept
  // beside it. The button shows different texts for -306 and -302.
  EXPECT_EQ(Session.LastDriverResult, -306);
  EXPECT_EQ(popups.Waits(), 0u) << "the engine shows nothing";
  PlayButton(3);  // the button reports the refusal with the driver's text
  EXPECT_TRUE(popups.Saw("Error accessing disk file"));

  driver.Forget();
  driver.setupPlayResult = 0;
  // Setting up now succeeds and only the start fails, so the transport must not count as playing
  // until both have gone through.
  driver.startResult = -302;
  EXPECT_EQ(StartPlay(), ErrorCode::Driver);
  EXPECT_EQ(Session.TransportState, TransportStopped);
  EXPECT_EQ(driver.Ops(), (Ops{"setupPlay", "start"}));
  PlayButton(3);
  EXPECT_TRUE(popups.Saw("KDAC driver is not open"));
}

TEST_F(TransportTest, SilenceCompressedAndMultiChunkPlayOnlyFromTheStart) {
  struct Case {
    const char* what;
    int16_t kind, compression, multiChunk;
    ErrorCode code;
    const char* error;
  } cases[] = {
      {"silence-compressed", FileKindVoc, CompressionAdpcm4, 0, ErrorCode::SeekSilenceCompressed,
       "Cannot seek in a silence-compressed file"},
      {"multi-chunk", FileKindVoc, CompressionNone, 1, ErrorCode::MultiChunk, "Cannot edit a  multi-chunk VOC file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session.CurrentFormat.fileKind = c.kind;
    Session.CurrentFormat.compression = c.compression;
    TestDocument().WorkingMultiChunk = c.multiChunk;
    // The round before ended in a running play and SetUp is not called here, so the state is put
    // back by hand.
    Session.TransportState = TransportStopped;
    driver.Forget();
    // Any position but 0 would need a seek. It is refused before the driver is asked, and the same
    // file is accepted from 0 below.
    SetPlayPosition(2000);
    EXPECT_EQ(StartPlay(), c.code);
    EXPECT_EQ(Session.TransportState, TransportStopped);
    PlayButton(3);  // the button reports it
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_TRUE(popups.Saw(c.error));
    SetPlayPosition(0);
    EXPECT_EQ(StartPlay(), ErrorCode::None);
    EXPECT_EQ(Session.TransportState, TransportPlaying);
    EXPECT_EQ(driver.Ops(), (Ops{"setupPlay", "start"}));
  }
}

TEST_F(TransportTest, SilentRefusalsOfPlay) {
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so a case can change the
    // session and the document but not the fixture's members.
    void (*arrange)();
  } cases[] = {
      {"no driver", [] { Session.DriverPresent = 0; }},
      {"no working file", [] { TestDocument().WorkingFilePath.clear(); }},
      {"fewer than 10 frames", [] { TestDocument().FileInfo.sampleCount = 9; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.arrange();
    // None does not mean that a play has begun. A caller that needs to know has to look at
    // TransportState.
    EXPECT_EQ(StartPlay(), ErrorCode::None);
    EXPECT_EQ(StartPlayRange(), ErrorCode::None);
    EXPECT_EQ(Session.TransportState, TransportStopped);
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_EQ(popups.Waits(), 0u);
  }
}

// --- Rewind, Fast Forward, Stop ------------------------------------------------------------

TEST_F(TransportTest, RewindWhilePlayingResumesOneSecondBack) {
  Playing(2 * kRate);
  EXPECT_EQ(RewindButton(3), 0);
  EXPECT_EQ(driver.Ops(), (Ops{"stop", "setupPlay", "start"}));
  // 22050 - 11025: while playing, Rewind goes back a full second, although a tenth of this file is
  // only 4410 frames.
  EXPECT_EQ(driver.CallsOf("setupPlay")[0].start, kRate);
  EXPECT_EQ(GetPlayPosition(), kRate);
  EXPECT_EQ(Session.TransportState, TransportPlaying);
}

TEST_F(TransportTest, WindWhileStoppedMovesATenthOfTheFileAtMostOneSecond) {
  SetPlayPosition(2 * kRate);
  RewindButton(3);
  EXPECT_EQ(GetPlayPosition(), 2 * kRate - 4410);  // 0.4 s of a 4-second file
  FastForwardButton(3);
  FastForwardButton(3);
  // One step back and two forward: 22050 - 4410 + 2 x 4410 = 26460.
  EXPECT_EQ(GetPlayPosition(), 2 * kRate + 4410);
  EXPECT_TRUE(driver.calls.empty());

  TestDocument().FileInfo.sampleCount = 100 * kRate;  // a tenth would be ten seconds
  FastForwardButton(3);
  // A tenth would now be 110250 frames, so the limit of one second applies: 26460 + 11025 = 37485.
  EXPECT_EQ(GetPlayPosition(), 3 * kRate + 4410);
  SetPlayPosition(500);
  RewindButton(3);
  // A step back from 500 would end below zero, so it stops at the start.
  EXPECT_EQ(GetPlayPosition(), 0);
}

TEST_F(TransportTest, FastForwardWhilePlayingRestartsFurtherOn) {
  Playing(kRate);
  FastForwardButton(3);
  EXPECT_EQ(driver.Ops(), (Ops{"stop", "setupPlay", "start"}));
  // Fast Forward keeps to a tenth of the file while playing, unlike Rewind, which takes a whole
  // second there.
  EXPECT_EQ(driver.CallsOf("setupPlay")[0].start, kRate + 4410);
}

TEST_F(TransportTest, WindDoesNothingOnMultiChunkPackedOrWhileRecording) {
  for (int which = 0; which < 3; ++which) {
    // A fresh session for each round leaves exactly one reason to refuse: 0 is multi-chunk, 1 is
    // packed and 2 is recording.
    SetUp();
    if (which == 0) TestDocument().WorkingMultiChunk = 1;
    if (which == 1) PackedVoc();
    if (which == 2) Session.TransportState = TransportRecording;
    SetPlayPosition(2 * kRate);
    RewindButton(3);
    FastForwardButton(3);
    EXPECT_EQ(GetPlayPosition(), 2 * kRate) << which;
    EXPECT_TRUE(driver.calls.empty()) << which;
  }
}

TEST_F(TransportTest, WindWhileArmedMovesThePosition) {
  // Armed means that no transfer is running yet, so winding works as it does when stopped and
  // leaves the arming in place.
  Session.TransportState = TransportRecordArmed;
  SetPlayPosition(2 * kRate);
  RewindButton(3);
  EXPECT_EQ(GetPlayPosition(), 2 * kRate - 4410);
  EXPECT_EQ(Session.TransportState, TransportRecordArmed);
}

TEST_F(TransportTest, StopHaltsAndRewindsOnlyWithAutoRewind) {
  Playing(3000);
  StopButton(3);
  EXPECT_EQ(driver.Ops(), (Ops{"stop"}));
  EXPECT_EQ(Session.TransportState, TransportStopped);
  // Without auto rewind, Stop leaves the counter where it was; only a play that ends by itself
  // goes to the length less 10.
  EXPECT_EQ(GetPlayPosition(), 3000);

  Session.AutoRewind = 1;
  Playing(3000);
  StopButton(3);
  EXPECT_EQ(GetPlayPosition(), 0);
  EXPECT_EQ(Session.TransportState, TransportStopped);
}

TEST_F(TransportTest, StopWithoutDriverStillStops) {
  // The change of state must not depend on the driver, or an armed transport could not be left
  // without one.
  Session.DriverPresent = 0;
  Session.TransportState = TransportRecordArmed;
  StopButton(3);
  EXPECT_EQ(Session.TransportState, TransportStopped);
  EXPECT_TRUE(driver.calls.empty());
}

TEST_F(TransportTest, RewindToStartRestartsARunningPlay) {
  Playing(3000);
  RewindToStart();
  EXPECT_EQ(driver.Ops(), (Ops{"stop", "setupPlay", "start"}));
  EXPECT_EQ(driver.CallsOf("setupPlay")[0].start, 0);
  EXPECT_EQ(Session.TransportState, TransportPlaying);
}

// --- Record arming -------------------------------------------------------------------------

TEST_F(TransportTest, RecordArmsDisarmsAndIgnoresARunningTransfer) {
  RecordButton(3);
  EXPECT_EQ(Session.TransportState, TransportRecordArmed);
  RecordButton(3);
  EXPECT_EQ(Session.TransportState, TransportStopped);
  Playing(0);
  RecordButton(3);
  EXPECT_EQ(Session.TransportState, TransportPlaying);
  // The fake notes listening to the input in monitorOps, apart from these calls, so arming and
  // disarming leave the list empty.
  EXPECT_TRUE(driver.calls.empty());
}

TEST_F(TransportTest, PlayRangeDoesNothingWhileArmed) {
  Session.TransportState = TransportRecordArmed;
  // The selection is a playable one, so the arming is the only reason for nothing to happen.
  Session.SelectionRange = {1000, 5000};
  PlayRangeButton(3);
  EXPECT_EQ(Session.TransportState, TransportRecordArmed);
  EXPECT_TRUE(driver.calls.empty());
}

// --- Play Range ----------------------------------------------------------------------------

TEST_F(TransportTest, PlayRangeSendsExactlyTheSelection) {
  Session.SelectionRange = {1000, 5000};
  PlayRangeButton(3);
  ASSERT_EQ(driver.Ops(), (Ops{"setupPlay", "start"}));
  FakeDriverCall call = driver.CallsOf("setupPlay")[0];
  EXPECT_EQ(call.start, 1000);
  EXPECT_EQ(call.end, 5000);
  // The counter moves to the start of the selection, so the ticks that follow count on from there.
  EXPECT_EQ(GetPlayPosition(), 1000);
  EXPECT_EQ(Session.TransportState, TransportPlaying);
}

TEST_F(TransportTest, PlayRangeOrdersAndLimitsTheSelectionFirst) {
  Session.SelectionRange = {90000, 2000};  // reversed, and the start beyond the file
  PlayRangeButton(3);
  EXPECT_EQ(Session.SelectionRange.start, 2000);
  // 90000 is limited to 44100 and the two ends change places. The session's selection itself is
  // rewritten, not just the numbers sent to the driver.
  EXPECT_EQ(Session.SelectionRange.end, kFourSeconds);
  EXPECT_FLOAT_EQ(RangeFormSeconds().start, 0.18f);  // 2000 / 11025 = 0.1814
  EXPECT_FLOAT_EQ(RangeFormSeconds().end, 4.0f);
  ASSERT_EQ(driver.CallsOf("setupPlay").size(), 1u);
  // The form shows seconds rounded to hundredths, but the driver gets the exact frame: going back
  // from 0.18 s would give about 1984 instead of 2000.
  EXPECT_EQ(driver.CallsOf("setupPlay")[0].start, 2000);
  EXPECT_EQ(driver.CallsOf("setupPlay")[0].end, kFourSeconds);
}

TEST_F(TransportTest, PlayRangeWhilePlayingStopsThenPlaysTheRange) {
  Playing(30000);
  Session.SelectionRange = {1000, 5000};
  PlayRangeButton(3);
  EXPECT_EQ(driver.Ops(), (Ops{"stop", "setupPlay", "start"}));
  EXPECT_EQ(Session.TransportState, TransportPlaying);
}

TEST_F(TransportTest, PlayRangeOfTooShortOrEmptySelectionDoesNothing) {
  // Five frames, an untouched selection and an empty one further in. None of them reaches the
  // driver or shows a popup, so the rounds need no reset between them.
  for (Selection range : {Selection{100, 105}, Selection{0, 0}, Selection{700, 700}}) {
    Session.SelectionRange = range;
    PlayRangeButton(3);
    EXPECT_TRUE(driver.calls.empty()) << range.start << ".." << range.end;
    EXPECT_EQ(popups.Waits(), 0u);
  }
}

TEST_F(TransportTest, PackedRangePlayToTheEndStops84FramesShort) {
  PackedVoc();
  Session.SelectionRange = {1000, kFourSeconds};
  PlayRangeButton(3);
  ASSERT_EQ(driver.CallsOf("setupPlay").size(), 1u);
  // An end at the very end of a packed file is pulled back, here from 44100 to 44016.
  EXPECT_EQ(driver.CallsOf("setupPlay")[0].end, kFourSeconds - 84);

  driver.Forget();
  // The first press left a play running, and a press during a play would stop it first.
  Session.TransportState = TransportStopped;
  Session.SelectionRange = {1000, kFourSeconds - 81};  // before the last 80 frames
  PlayRangeButton(3);
  ASSERT_EQ(driver.CallsOf("setupPlay").size(), 1u);
  // 44019 is sent unchanged although it lies beyond 44016. The pull back depends on the end
  // falling in the last 80 frames; it is not a general upper limit.
  EXPECT_EQ(driver.CallsOf("setupPlay")[0].end, kFourSeconds - 81);
}

TEST_F(TransportTest, PlayRangeRefusesSilenceCompressedAndMultiChunk) {
  Session.SelectionRange = {1000, 5000};
  Session.CurrentFormat.fileKind = FileKindVoc;
  Session.CurrentFormat.compression = CompressionAdpcm4;
  EXPECT_EQ(StartPlayRange(), ErrorCode::SeekSilenceCompressed);
  EXPECT_EQ(Session.TransportState, TransportStopped);
  PlayRangeButton(3);  // the button reports it
  EXPECT_TRUE(popups.Saw("Cannot seek in a silence-compressed file"));

  // Taking the compression away leaves the multi-chunk mark as the only reason to refuse.
  Session.CurrentFormat.compression = CompressionNone;
  TestDocument().WorkingMultiChunk = 1;
  EXPECT_EQ(StartPlayRange(), ErrorCode::MultiChunk);
  EXPECT_EQ(Session.TransportState, TransportStopped);
  PlayRangeButton(3);  // the button itself does nothing on such a file
  // The one popup is still that of the silence-compressed file. StartPlayRange returns MultiChunk,
  // but the button gives up before it would report anything.
  EXPECT_EQ(popups.Waits(), 1u);
  EXPECT_TRUE(driver.calls.empty());
}

TEST_F(TransportTest, PlayRangeRefusedByTheDriverReportsError2) {
  Session.SelectionRange = {1000, 5000};
  driver.setupPlayResult = -304;
  PlayRangeButton(3);
  EXPECT_EQ(Session.TransportState, TransportStopped);
  EXPECT_TRUE(popups.Saw("Unsupported audio file format"));
}

// --- Options -------------------------------------------------------------------------------

TEST_F(TransportTest, TurningAutoRewindOnReturnsToZeroAtOnce) {
  SetPlayPosition(3000);
  ToggleAutoRewind();
  EXPECT_EQ(Session.AutoRewind, 1);
  // The jump comes with the switch itself: no play has ended and Stop was not pressed. Switching
  // it off again leaves the position alone.
  EXPECT_EQ(GetPlayPosition(), 0);
  SetPlayPosition(3000);
  ToggleAutoRewind();
  EXPECT_EQ(Session.AutoRewind, 0);
  EXPECT_EQ(GetPlayPosition(), 3000);
  ToggleAudition();
  EXPECT_EQ(Session.Audition, 1);
  ToggleAudition();
  EXPECT_EQ(Session.Audition, 0);
}

// --- Auditions -----------------------------------------------------------------------------

TEST_F(TransportTest, AuditionPlaysTheNamedFileWithOnlyItsKindSet) {
  Session.Audition = 1;
  AuditionFile("/sounds/other.VOC");
  ASSERT_EQ(driver.Ops(), (Ops{"setupPlay", "start"}));
  FakeDriverCall call = driver.CallsOf("setupPlay")[0];
  EXPECT_EQ(call.path, "/sounds/other.VOC");
  EXPECT_EQ(call.start, 0);
  EXPECT_EQ(call.end, 0);
  // The kind comes from the file name's extension, and upper case counts too. The rate and bits
  // stay 0, because the session's 11025 Hz and 8 bits describe the working file, not this one.
  EXPECT_EQ(call.format.fileKind, FileKindVoc);
  EXPECT_EQ(call.format.sampleRate, 0u);
  EXPECT_EQ(call.format.bitsPerSample, 0);
  EXPECT_EQ(Session.AuditionPlaying, 1);
  // An audition is tracked by AuditionPlaying alone. The transport stays stopped, so ticks neither
  // move the counter nor poll the driver for it.
  EXPECT_EQ(Session.TransportState, TransportStopped);

  driver.Forget();
  AuditionFile("/sounds/next.wav");  // the first one is stopped before the next plays
  EXPECT_EQ(driver.Ops(), (Ops{"stop", "setupPlay", "start"}));
  driver.Forget();
  StopAudition();
  StopAudition();
  // Two calls give one "stop": the second finds no audition playing and does nothing.
  EXPECT_EQ(driver.Ops(), (Ops{"stop"}));
  EXPECT_EQ(Session.AuditionPlaying, 0);
}

TEST_F(TransportTest, AuditionFailuresAreSilent) {
  Session.Audition = 1;
  AuditionFile("/sounds/notes.txt");
  AuditionFile("/sounds/noextension");
  EXPECT_TRUE(driver.calls.empty());
  driver.startResult = -302;
  AuditionFile("/sounds/a.wav");
  EXPECT_EQ(Session.AuditionPlaying, 0);
  // The driver's number is kept even though the user is told nothing.
  EXPECT_EQ(Session.LastDriverResult, -302);
  EXPECT_EQ(popups.Waits(), 0u);

  driver.Forget();
  driver.startResult = 0;
  Session.Audition = 0;
  AuditionFile("/sounds/a.wav");
  // Auditions are switched on again so that the missing driver alone holds this one back.
  Session.Audition = 1;
  Session.DriverPresent = 0;
  AuditionFile("/sounds/a.wav");
  EXPECT_TRUE(driver.calls.empty());
}

// --- FormatSampleTime ----------------------------------------------------------------------

TEST(FormatSampleTimeTest, MinutesSecondsAndRoundedHundredths) {
  struct Case {
    uint32_t rate;
    int32_t frames;
    const char* text;
    int seconds;
  } cases[] = {
      {11025, 0, "0:00.00 ", 0},
      {11025, 992250, "1:30.00 ", 90},
      {11025, 11080, "0:01.00 ", 1},  // 55 frames are half a hundredth
      {11025, 11081, "0:01.01 ", 1},
      {0, 992250, "1:30.00 ", 90},  // no rate: 11025
      {44100, 44100 * 3599 + 44100 / 2, "59:59.50 ", 3599},
  };
  // Hundredths are rounded to the nearest: 55 frames past a second are 0.499 of a hundredth and
  // vanish, 56 are 0.508 and count as one. In the last case, frames x 100 would no longer fit in
  // 32 bits.
  for (const Case& c : cases) {
    ResetSessionState();
    Session.CurrentFormat.sampleRate = c.rate;
    // Text left over from before shows that the result replaces the string and is not added to it.
    std::string text = "old";
    // The return value is whole seconds with the fraction dropped, so 59:59.50 gives 3599.
    EXPECT_EQ(FormatSampleTime(c.frames, text), c.seconds) << c.frames;
    EXPECT_EQ(text, c.text) << c.frames;
  }
}

}  // namespace
