// A working file whose header names a rate the program cannot describe (here 2000 Hz) is shown
// at 11025 Hz. Opening such a file is refused; the one way it still becomes the working file is
// as unsaved work an earlier run left in the temp directory. Any command that would write its
// samples under a new header is refused, so the sound never changes speed. Choosing a new rate
// is still allowed, because it is the way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/editable_selection.h"
#include "edit/format_change.h"
#include "edit/open_sound_file.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/temp_files.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/test_document.h"
#include "ui/commands.h"

namespace {

class InvalidRateTest : public EditTest {
 protected:
  // Opens unsaved work of an earlier run, an 8-bit mono WAV file of 400 samples at 2000 Hz, as
  // the program does.
  void OpenSlowFile() {
    data = SamplePattern(400, 7);
    original = PcmWav(1, 2000, 8, data);
    path = CreateTempFile();
    ASSERT_FALSE(path.empty());
    WriteFileBytes(path, original);
    ASSERT_EQ(OpenUnsavedWork(path), ErrorCode::None);
    ASSERT_EQ(TestDocument().WorkingFilePath, path);
    ASSERT_EQ(TestDocument().WorkingRateInvalid, 1);
    ASSERT_EQ(Session.CurrentFormat.sampleRate, 11025u);
    ASSERT_EQ(TestDocument().FileInfo.sampleCount, 400);
    ASSERT_EQ(TestDocument().UndoAvailable, 0);  // nothing was open before it
  }

  Bytes data;
  Bytes original;
  std::string path;
};

TEST_F(InvalidRateTest, PasteMixPasteFindPeakNormalizeAndScaleAreRefusedBeforeTheyAskOrWrite) {
  struct Case { const char* what; int16_t code; } cases[] = {
      {"Paste", CmdPaste},         {"Mix Paste", CmdMixPaste}, {"Find Peak", CmdFindPeak},
      {"Normalize", CmdNormalize}, {"Scale", CmdScale},
  };
  // A clipboard in the layout the file is shown with.
  Bytes clipboard = ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, SamplePattern(30, 3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    OpenSlowFile();
    PutClipboard(clipboard);
    Session.PasteAvailable = 1;
    Select(100, 200);
    screens.clear();
    Session.LastError = ErrorCode::None;
    RunCommand(c.code);
    EXPECT_EQ(Session.LastError, ErrorCode::InvalidRate);
    // Reported once, with no question before it.
    EXPECT_EQ(screens.size(), 1u);
    EXPECT_NE(screens.empty() ? std::string::npos : screens[0].find("Invalid sample rate - using default"),
              std::string::npos);
    EXPECT_EQ(TestDocument().WorkingFilePath, path);
    EXPECT_EQ(ReadFileBytes(path), original);  // still 2000 Hz, the samples untouched
    EXPECT_EQ(Clipboard(), clipboard);
    EXPECT_EQ(TestDocument().UndoAvailable, 0);  // nothing was committed
    ExpectOnlySessionFiles();
  }
}

// Choosing a new rate writes the samples as they are under a header with that rate; the file
// then edits like any other.
TEST_F(InvalidRateTest, ANewRateMayBeChosenAndThenTheFileEdits) {
  OpenSlowFile();
  ASSERT_NE(ChangeFileKind(FileKindVoc), ErrorCode::None);  // any other rewrite keeps being refused
  EXPECT_EQ(Session.LastError, ErrorCode::InvalidRate);
  Session.DefaultFormat.sampleRate = 8000;
  ASSERT_EQ(ChangeSampleRate(), ErrorCode::None);
  EXPECT_NE(TestDocument().WorkingFilePath, path);
  EXPECT_EQ(Working(), PcmWav(1, 8000, 8, data));
  EXPECT_EQ(ReadFileBytes(path), original);  // the earlier run's work is not written
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 8000u);
  EXPECT_EQ(TestDocument().WorkingRateInvalid, 0);
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 400);
  EXPECT_EQ(TestDocument().Modified, 1);
  Select(10, 20);
  EXPECT_EQ(CheckEditableSelection(), ErrorCode::None);
}

}  // namespace
