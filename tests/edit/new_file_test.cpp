/*
 * Checks that NewWorkingFile replaces the working file with one that is only a header, built from
 * Session.DefaultFormat. On success the name, selection, position and frame count are cleared and
 * the former file is kept for undo. On failure the document and its current format stay as they
 * were, though the selection is still reset.
 */
#include "edit/new_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "edit/undo.h"
#include "platform/file_failure.h"
#include "platform/layouts/sound_header.h"
#include "session/error_codes.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/test_document.h"

namespace {

using NewFileTest = EditTest;

// Defaults that can't be used are replaced: rate 0, 0 bits and channel value 7 become 11025 Hz,
// 8-bit mono, and the unknown kind 5 gives a VOC file whose CurrentFormat says VOC as well.
TEST_F(NewFileTest, NewFilesHoldOnlyTheirHeader) {
  struct Case {
    SoundFormat defaults;
    Bytes expected;
    int16_t vocExtended;
  } cases[] = {
      {Format(FileKindWav, 22050, 16, 1), PcmWav(2, 22050, 16, {}), 0},
      {Format(FileKindVoc, 11025, 8, 0), VocExtendedFile(11025, 1, {}), 1},  // 41 bytes
      {Format(FileKindWav, 0, 0, 7), PcmWav(1, 11025, 8, {}), 0},           // put in order
      {Format(5, 8000, 8, 1), VocExtendedFile(8000, 2, {}), 1},              // not WAV: VOC
  };
  for (const Case& c : cases) {
    StartOver();
    UseWorkingFile(PcmWav(1, 11025, 8, SamplePattern(100, 1)), Format(FileKindWav, 11025, 8, 0), 100, false, true);
    TestDocument().DisplayName = "/somewhere/take.wav";
    Session.DefaultFormat = c.defaults;
    Session.SelectionRange = {10, 20};
    Session.PlayPosition = 30;
    ASSERT_EQ(NewWorkingFile(), ErrorCode::None);
    EXPECT_EQ(Working(), c.expected);
    EXPECT_EQ(TestDocument().WorkingVocExtended, c.vocExtended);
    EXPECT_EQ(TestDocument().WorkingHeader->HeaderSize(), c.vocExtended ? 40 : 44);
    EXPECT_EQ(Session.CurrentFormat.fileKind, c.vocExtended ? FileKindVoc : FileKindWav);
    EXPECT_EQ(TestDocument().DisplayName, "");
    EXPECT_EQ(TestDocument().Modified, 0);
    EXPECT_EQ(TestDocument().FileInfo.sampleCount, 0);
    EXPECT_EQ(Session.SelectionRange.start, 0);
    EXPECT_EQ(Session.SelectionRange.end, 0);
    EXPECT_EQ(Session.PlayPosition, 0);
    // The former file is not deleted but becomes the undo file, which the undo after the loop
    // relies on.
    EXPECT_EQ(TestDocument().UndoFilePath, home / "take.wav");
  }
  ASSERT_TRUE(UndoLastChange());
  EXPECT_EQ(TestDocument().WorkingFilePath, home / "take.wav");
  ExpectOnlySessionFiles();
}

TEST_F(NewFileTest, FailedNewFileLeavesTheDocumentAndItsFormat) {
  UseWorkingFile(VocExtendedFile(11025, 1, SamplePattern(100, 1)), Format(FileKindVoc, 11025, 8, 0), 100);
  SoundFormat before = Session.CurrentFormat;
  std::string working = TestDocument().WorkingFilePath;
  // Differs from the current format in kind, rate, sample size and channels, so if the failed call
  // left one of these behind, the comparison below would show it.
  Session.DefaultFormat = Format(FileKindWav, 44100, 16, 1);
  Session.SelectionRange = {10, 20};
  InjectFileFailure(ENOSPC, FileCallKind::Write);
  EXPECT_NE(NewWorkingFile(), ErrorCode::None);
  EXPECT_EQ(Session.LastError, ErrorCode::System);
  EXPECT_EQ(TestDocument().WorkingFilePath, working);
  EXPECT_EQ(std::memcmp(&Session.CurrentFormat, &before, sizeof before), 0);
  EXPECT_EQ(TestDocument().WorkingHeader->HeaderSize(), 40);
  EXPECT_EQ(TestDocument().UndoAvailable, 0);
  EXPECT_EQ(Session.SelectionRange.start, 0);  // reset even when it fails
  EXPECT_EQ(Session.SelectionRange.end, 0);
  ExpectOnlySessionFiles();
}

}  // namespace
