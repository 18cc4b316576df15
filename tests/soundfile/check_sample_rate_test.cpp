/*
 * Checks how CheckSampleRate reads the working file back and fills Session.CurrentFormat from what
 * the file holds. A test writes a file with Working, runs the check, and then looks at Session
 * and, for rates out of range, at the returned code. PopupWatch shows that the check itself puts
 * nothing on the screen; a message appears only when the returned code goes to ReportError.
 */
#include <gtest/gtest.h>

#include "edit/new_file.h"
#include "platform/layouts/sound_header.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/config.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/popup_watch.h"
#include "support/test_document.h"
#include "support/test_files.h"
#include "ui/messages.h"

namespace {

// The working file's format is read back from the file itself, whatever kind is expected.
class CheckSampleRateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSessionState();
    Session.TempDir = dir.path();
  }
  void TearDown() override {
    TestDocument().WorkingHeader.reset();
    ResetSessionState();
  }
  // Makes the bytes the working file and clears the current format except for the expected kind,
  // so a rate found afterwards comes from the check. The default rate is 8000, not 11025, to tell
  // a default that was replaced from one left alone.
  void Working(const Bytes& bytes, int16_t expectedKind) {
    WriteFileBytes(dir / "w", bytes);
    TestDocument().WorkingFilePath = dir / "w";
    Session.CurrentFormat = SoundFormat{};
    Session.CurrentFormat.fileKind = expectedKind;
    Session.DefaultFormat.sampleRate = 8000;
  }
  ScopedTempDir dir;
};

TEST_F(CheckSampleRateTest, ReadsTheFormatOfAWavFile) {
  PopupWatch watch;
  Working(PcmWav(2, 22050, 16, Bytes(400, 1)), FileKindWav);
  CheckSampleRate();
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 22050u);
  EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 16);
  EXPECT_EQ(Session.CurrentFormat.stereo, 1);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
  EXPECT_EQ(watch.Waits(), 0u);
}

TEST_F(CheckSampleRateTest, FindsTheOtherKindByAskingAgain) {
  PopupWatch watch;
  Working(VocExtendedFile(22050, 1, Bytes(100, 0x80)), FileKindWav);
  CheckSampleRate();
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
  // 0xD2A7 is 53927; 65536 - 53927 = 11609, and 256000000 / 11609 is 22051 with the fraction
  // dropped.
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 22051u);  // what the time constant 0xD2A7 holds
  EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 8);
  EXPECT_EQ(watch.Waits(), 0u);
}

TEST_F(CheckSampleRateTest, ANewEmptyVocFileKeepsItsRate) {
  PopupWatch watch;
  Session.DefaultFormat = Format(FileKindVoc, 22050, 8, 1);
  // NewWorkingFile leaves the format as read back in Session, so the test does not call
  // CheckSampleRate itself.
  ASSERT_EQ(NewWorkingFile(), ErrorCode::None);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
  EXPECT_EQ(Session.CurrentFormat.stereo, 1);
  // The header holds 0xE954 = 65536 - 256000000 / 44100; read back: 256000000 / 5804 = 44107
  // for both channels, 22053 each.
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 22053u);
  EXPECT_EQ(watch.Waits(), 0u);
}

TEST_F(CheckSampleRateTest, AFileOfNeitherKindGets11025Silently) {
  PopupWatch watch;
  Working(Bytes(100, 'x'), FileKindVoc);
  CheckSampleRate();
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 11025u);
  // The file names no kind, so the expected one stays.
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
  EXPECT_EQ(watch.Waits(), 0u);
}

TEST_F(CheckSampleRateTest, RatesOutsideTheRangeBecome11025WithAMessage) {
  // Both limits are valid themselves: 3907 and 192000 are kept, 3906 and 192001 are the first to
  // be replaced.
  struct Case {
    uint32_t rate;
    uint32_t want;
  } cases[] = {{192000, 192000}, {3907, 3907}, {3906, 11025}, {192001, 11025}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    PopupWatch watch;
    Working(PcmWav(1, c.rate, 8, Bytes(100, 0x80)), FileKindWav);
    ErrorCode code = CheckSampleRate();
    EXPECT_EQ(Session.CurrentFormat.sampleRate, c.want);
    bool replaced = c.want != c.rate;
    // A replaced rate overwrites the default as well; a valid one leaves the 8000 from Working.
    EXPECT_EQ(Session.DefaultFormat.sampleRate, replaced ? 11025u : 8000u);
    EXPECT_EQ(code, replaced ? ErrorCode::InvalidRate : ErrorCode::None);
    // Has to come before ReportError, which does show the message.
    EXPECT_EQ(watch.Waits(), 0u) << "the configuration shows nothing itself";
    ReportError(code);  // what every caller has the screen do with it
    EXPECT_EQ(watch.Saw("Invalid sample rate - using default"), replaced);
  }
}

TEST_F(CheckSampleRateTest, DoesNothingAfterAnAbortedDiskPrompt) {
  Working(PcmWav(1, 22050, 8, Bytes(10, 0x80)), FileKindWav);
  // A marker that differs from the file's 22050, so any reading of the file would show.
  Session.CurrentFormat.sampleRate = 1234;
  Session.CriticalAbort = kCriticalAbortValue;
  CheckSampleRate();
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 1234u);
}

}  // namespace
