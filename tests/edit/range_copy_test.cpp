/*
 * Runs CopyRange on a small 16-bit stereo WAV and compares the new working copy or clipboard file,
 * byte for byte, with slices of the source samples. A new copy has to be started before pieces can
 * be appended, so several tests first copy the empty range 0 to 0, which creates the file with its
 * header alone. Failures are checked by the return value together with Session.LastError, and some
 * also by what is left on disk. The buffer limit and the injected write failure are set after that
 * first copy, so they strike the transfer under test.
 */
#include "edit/range_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "edit/mix.h"
#include "edit/new_copy.h"
#include "edit/silence.h"
#include "platform/file_failure.h"
#include "session/error_codes.h"
#include "soundfile/copy_buffer.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/test_document.h"

namespace {

class RangeCopyTest : public EditTest {
 protected:
  // A 1000-frame 16-bit stereo WAV working file.
  void SetUp() override {
    EditTest::SetUp();
    // 1000 frames of 4 bytes each, so frame n starts at byte 4n of data; the slices in the tests
    // rest on this.
    data = SamplePattern(4000, 3);
    UseWorkingFile(PcmWav(2, 11025, 16, data), Format(FileKindWav, 11025, 16, 1), 1000);
  }
  Bytes NewCopy() const { return ReadFileBytes(TestDocument().NewCopyPath); }
  Bytes EmptyWavHeader() const { return PcmWav(2, 11025, 16, {}); }
  Bytes data;
};

TEST_F(RangeCopyTest, EmptyRangeMakesACopyHoldingOnlyTheHeader) {
  ASSERT_TRUE(CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, 0));
  EXPECT_EQ(Session.LastError, ErrorCode::None);
  // rfind with position 0 is a prefix test: the copy lies in the temp directory.
  EXPECT_EQ(TestDocument().NewCopyPath.rfind(dir.path(), 0), 0u);
  EXPECT_EQ(NewCopy(), EmptyWavHeader());  // lengths are patched only when finishing
  EXPECT_EQ(TestDocument().NewCopyMultiChunk, 0);
}

TEST_F(RangeCopyTest, PiecesAppendInOrderAndAPastTheEndRangeStopsAtTheEnd) {
  ASSERT_TRUE(CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 10, 20));
  ASSERT_TRUE(CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, 990, 5000));
  ASSERT_TRUE(CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, 0, 1));
  // Frames 10 to 20 are bytes 40 to 80. The range 990 to 5000 is cut at frame 1000, which leaves
  // bytes 3960 to 4000.
  EXPECT_EQ(NewCopy(), Concat({EmptyWavHeader(), Slice(data, 40, 80), Slice(data, 3960, 4000),
                               Slice(data, 0, 4)}));
}

TEST_F(RangeCopyTest, ClipboardGetsItsHeaderAndTheFrames) {
  TestDocument().DisplayName = "/music/loop.wav";
  ASSERT_TRUE(CopyRange(CopyTarget::NewClipboard, CopySource::WorkingFile, 100, 200));
  EXPECT_EQ(Session.ClipboardPath, dir / "~STKCLIP.TMP");
  // 100 frames at 11025 Hz: 0 s and 100 x 100 / 11025 = 0 hundredths.
  EXPECT_EQ(Clipboard(), ClipboardFile("loop.wav", 100, 200, 0, 0, 11025, 16, 1, 1, Slice(data, 400, 800)));

  ASSERT_TRUE(CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, 0));
  // Frames of the clipboard count from its own start: its frames 10 to 20 are 110 to 120 of the
  // working file, bytes 440 to 480.
  ASSERT_TRUE(CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::Clipboard, 10, 20));
  EXPECT_EQ(NewCopy(), Concat({EmptyWavHeader(), Slice(data, 440, 480)}));
}

TEST_F(RangeCopyTest, EndBeforeStartIsRefusedAfterTheOldClipboardIsGone) {
  PutClipboard(ClipboardFile("", 0, 1, 0, 0, 11025, 16, 1, 1, Bytes(4, 7)));
  Session.ClipboardPath = dir / "~STKCLIP.TMP";
  EXPECT_FALSE(CopyRange(CopyTarget::NewClipboard, CopySource::WorkingFile, 20, 10));
  EXPECT_EQ(Session.LastError, ErrorCode::RangeNotValid);
  EXPECT_FALSE(ClipboardExists());
  EXPECT_FALSE(CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 5, 4));
  EXPECT_EQ(Session.LastError, ErrorCode::RangeNotValid);
  // The refused range leaves no path behind, so no later append can take it for a copy in
  // progress.
  EXPECT_EQ(TestDocument().NewCopyPath, "");
}

TEST_F(RangeCopyTest, ClipboardMovesWithTheTempDirectory) {
  ScopedTempDir other;
  std::string oldClipboard = dir / "~STKCLIP.TMP";
  PutClipboard(ClipboardFile("", 0, 1, 0, 0, 11025, 16, 1, 1, Bytes(4, 7)));
  Session.ClipboardPath = oldClipboard;
  Session.TempDir = other.path();
  ASSERT_TRUE(CopyRange(CopyTarget::NewClipboard, CopySource::WorkingFile, 0, 1));
  EXPECT_EQ(Session.ClipboardPath, other / "~STKCLIP.TMP");
  EXPECT_EQ(FindFileSize(oldClipboard), -1);
  // A 42-byte clipboard header and one 4-byte frame.
  EXPECT_EQ(FindFileSize(other / "~STKCLIP.TMP"), 46);
}

TEST_F(RangeCopyTest, PlantedLinkAtTheClipboardNameIsNeverWrittenThrough) {
  std::string victim = home / "victim.txt";
  WriteFileBytes(victim, Bytes{'k', 'e', 'e', 'p'});
  ASSERT_EQ(symlink(victim.c_str(), (dir / "~STKCLIP.TMP").c_str()), 0);
  ASSERT_TRUE(CopyRange(CopyTarget::NewClipboard, CopySource::WorkingFile, 0, 10));
  EXPECT_EQ(ReadFileBytes(victim), (Bytes{'k', 'e', 'e', 'p'}));
  char target[256];
  EXPECT_EQ(readlink((dir / "~STKCLIP.TMP").c_str(), target, sizeof target), -1);  // a plain file now
  // readlink also fails on a missing name, so the size is what shows that a real clipboard was
  // written.
  EXPECT_EQ(Clipboard().size(), 42u + 40u);
}

TEST_F(RangeCopyTest, SmallestBufferStillCopiesEveryByte) {
  // An odd buffer splits frames between passes: 4000 bytes are seven passes of 511 and one of 423.
  SetCopyBufferMemoryLimit(600);  // 511 bytes: many passes, odd sized
  ASSERT_TRUE(CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, 1000));
  EXPECT_EQ(NewCopy(), Concat({EmptyWavHeader(), data}));
}

TEST_F(RangeCopyTest, NoMemoryForTheBufferFailsEveryTransfer) {
  ASSERT_TRUE(CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, 0));
  PutClipboard(ClipboardFile("", 0, 1, 0, 0, 11025, 16, 1, 1, Bytes(4, 7)));
  // One byte less than the smallest buffer. The copy and the clipboard already exist, so the
  // failures below come from memory and not from a missing file.
  SetCopyBufferMemoryLimit(510);
  EXPECT_FALSE(CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, 0, 10));
  EXPECT_EQ(Session.LastError, ErrorCode::NoMemory);
  EXPECT_FALSE(MixClipboardInto(0, 1));
  EXPECT_EQ(Session.LastError, ErrorCode::NoMemory);
  EXPECT_FALSE(AppendSilence(10));
  EXPECT_EQ(Session.LastError, ErrorCode::System);  // the silence writer reports the system error
  EXPECT_EQ(NewCopy(), EmptyWavHeader());
}

TEST_F(RangeCopyTest, FullDiskFailsTheCopyWithTheSystemError) {
  ASSERT_TRUE(CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, 0));
  InjectFileFailure(ENOSPC, FileCallKind::Write);
  // Cleared so that the ENOSPC found below must come from the failed copy, whose errno has to
  // survive until the caller reads it.
  errno = 0;
  EXPECT_FALSE(CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, 0, 1000));
  EXPECT_EQ(Session.LastError, ErrorCode::System);
  EXPECT_EQ(errno, ENOSPC);
}

TEST_F(RangeCopyTest, MissingSourceOrCopyFails) {
  // No new copy has been started yet, so there is nothing to append to.
  EXPECT_FALSE(CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, 0, 10));
  EXPECT_EQ(Session.LastError, ErrorCode::System);
  ASSERT_TRUE(CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, 0));
  // Now the copy exists, but there is no clipboard file to read.
  EXPECT_FALSE(CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::Clipboard, 0, 10));
  EXPECT_EQ(Session.LastError, ErrorCode::System);
}

}  // namespace
