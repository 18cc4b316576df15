/*
 * Checks that changing the sample rate or the file kind puts a new header around unchanged sample
 * bytes, and that a refused or failed change leaves the file and its format as they were. The
 * fixture loads a WAV file with a selection; a test calls the change and compares the whole
 * resulting file with the records kept in the session and the document. ChangeSampleRate takes its
 * rate from Session.DefaultFormat, which must be set before the call, while ChangeFileKind is
 * given the kind.
 */
#include "edit/format_change.h"

#include <gtest/gtest.h>

#include "edit/undo.h"
#include "platform/bytes.h"
#include "platform/layouts/sound_header.h"
#include "session/error_codes.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/test_document.h"

namespace {

class FormatChangeTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    data = SamplePattern(11025, 8);  // one second of 8-bit mono at 11025 Hz
    // 11025 data bytes are an odd number, so the WAV file ends in a pad byte; taking that for a
    // sample would give a count of 11026.
    UseWorkingFile(PcmWav(1, 11025, 8, data), Format(FileKindWav, 11025, 8, 0), 11025);
    Select(100, 200);
  }
  Bytes data;
};

// Nothing is resampled: the same 11025 samples last half a second at 22050 Hz. Frame numbers keep
// their meaning, so the count and the selection stay as they are.
TEST_F(FormatChangeTest, NewRateKeepsEverySampleAndCanBeUndone) {
  Bytes original = Working();
  Session.DefaultFormat.sampleRate = 22050;
  ASSERT_EQ(ChangeSampleRate(), ErrorCode::None);
  EXPECT_EQ(Working(), PcmWav(1, 22050, 8, data));
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 22050u);
  EXPECT_EQ(TestDocument().WorkingHeader->sampleRate, 22050u);
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 11025);
  EXPECT_EQ(Session.SelectionRange.start, 100);
  EXPECT_EQ(Session.SelectionRange.end, 200);
  EXPECT_EQ(TestDocument().Modified, 1);
  ASSERT_TRUE(UndoLastChange());
  EXPECT_EQ(Working(), original);
  ExpectOnlySessionFiles();
}

TEST_F(FormatChangeTest, WavToVocAndBackKeepsTheData) {
  ASSERT_EQ(ChangeFileKind(FileKindVoc), ErrorCode::None);
  Bytes voc = Working();
  EXPECT_EQ(voc, VocExtendedFile(11025, 1, data));
  // The block length counts two parameter bytes besides the samples, but not the terminator that
  // follows them.
  EXPECT_EQ(GetLE24(&voc[35]), 11025u + 2);
  EXPECT_EQ(voc.back(), 0);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
  EXPECT_EQ(TestDocument().WorkingVocExtended, 1);
  EXPECT_EQ(TestDocument().WorkingHeader->HeaderSize(), 40);
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 11025);

  ASSERT_EQ(ChangeFileKind(FileKindWav), ErrorCode::None);
  EXPECT_EQ(Working(), PcmWav(1, 11025, 8, data));
  EXPECT_EQ(TestDocument().WorkingVocExtended, 0);
  EXPECT_EQ(TestDocument().WorkingHeader->HeaderSize(), 44);
  ExpectOnlySessionFiles();
}

// The plain header takes 32 bytes, not the 40 of the extended one. Reading from byte 40 would lose
// 8 bytes, the first four of the 400 stereo frames.
TEST_F(FormatChangeTest, PlainVocIsReadAfterItsOwnHeader) {
  Bytes stereo = SamplePattern(800, 2);
  UseWorkingFile(VocPlainFile(22050, 2, stereo), Format(FileKindVoc, 22050, 8, 1), 400, false);
  ASSERT_EQ(ChangeFileKind(FileKindWav), ErrorCode::None);
  EXPECT_EQ(Working(), PcmWav(2, 22050, 8, stereo));
}

TEST_F(FormatChangeTest, UnconvertedMultiChunkFileIsRefused) {
  TestDocument().WorkingMultiChunk = 1;
  Bytes original = Working();
  EXPECT_NE(ChangeFileKind(FileKindVoc), ErrorCode::None);
  EXPECT_EQ(Session.LastError, ErrorCode::MultiChunk);
  Session.DefaultFormat.sampleRate = 22050;
  EXPECT_NE(ChangeSampleRate(), ErrorCode::None);
  EXPECT_EQ(Session.LastError, ErrorCode::MultiChunk);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 11025u);
  EXPECT_EQ(Working(), original);
  EXPECT_EQ(TestDocument().UndoAvailable, 0);
  ExpectOnlySessionFiles();
}

TEST_F(FormatChangeTest, SixteenBitFileIsNotMadeAVocFile) {
  UseWorkingFile(PcmWav(1, 11025, 16, SamplePattern(200, 1)), Format(FileKindWav, 11025, 16, 0), 100);
  Bytes original = Working();
  EXPECT_NE(ChangeFileKind(FileKindVoc), ErrorCode::None);
  EXPECT_EQ(Session.LastError, ErrorCode::Voc16Bit);
  EXPECT_EQ(Working(), original);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
  ExpectOnlySessionFiles();
}

TEST_F(FormatChangeTest, TooLongForOneVocBlockFailsAndPutsTheFormatBack) {
  // 16 MiB + 1 byte of samples cannot be described by a VOC block length.
  Bytes big(16 * 1024 * 1024 + 1, 0x41);
  // With the two parameter bytes the block length would be 16777219, and three bytes hold at most
  // 16777215.
  UseWorkingFile(PcmWav(1, 11025, 8, big), Format(FileKindWav, 11025, 8, 0), int32_t(big.size()));
  std::string working = TestDocument().WorkingFilePath;
  EXPECT_NE(ChangeFileKind(FileKindVoc), ErrorCode::None);
  EXPECT_EQ(Session.LastError, ErrorCode::System);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
  EXPECT_EQ(TestDocument().WorkingHeader->HeaderSize(), 44);
  EXPECT_EQ(TestDocument().WorkingFilePath, working);
  ExpectOnlySessionFiles();
}

}  // namespace
