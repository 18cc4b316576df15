/*
 * Checks the life of a new working copy: CopyRange creates it and records its path in NewCopyPath,
 * further calls may append to it, and FinishWorkingCopy completes the header and makes it the
 * working file. The former working file then becomes the undo file. When finishing fails, nothing
 * is swapped and the path stays recorded, so the caller has to end with DiscardNewWorkingCopy,
 * which removes the copy.
 */
#include "edit/new_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "edit/range_copy.h"
#include "platform/bytes.h"
#include "platform/file_failure.h"
#include "session/error_codes.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/test_document.h"

namespace {

using NewCopyTest = EditTest;

TEST_F(NewCopyTest, WavCopyWithAThousandDataBytesFinishesAt1044) {
  Bytes data = SamplePattern(1000, 9);
  UseWorkingFile(PcmWav(1, 11025, 8, data), Format(FileKindWav, 11025, 8, 0), 1000);
  std::string old = TestDocument().WorkingFilePath;
  ASSERT_TRUE(CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, 1000));
  std::string copy = TestDocument().NewCopyPath;
  ASSERT_TRUE(FinishWorkingCopy());
  Bytes file = ReadFileBytes(copy);
  ASSERT_EQ(file.size(), 1044u);
  // The RIFF size leaves out its own tag and size field: 1044 - 8 = 1036.
  EXPECT_EQ(GetLE32(&file[4]), 1036u);
  EXPECT_EQ(GetLE32(&file[40]), 1000u);
  // The copy is the working file now, the old one waits as the undo file.
  EXPECT_EQ(TestDocument().WorkingFilePath, copy);
  EXPECT_EQ(TestDocument().UndoFilePath, old);
  EXPECT_EQ(TestDocument().NewCopyPath, "");
  EXPECT_EQ(TestDocument().Modified, 1);
  EXPECT_EQ(Session.LastError, ErrorCode::None);
}

TEST_F(NewCopyTest, VocCopiesGetTheBlockLengthAndTheTerminator) {
  Bytes data = SamplePattern(1000, 9);
  struct Case {
    bool extended;
    Bytes file;
    size_t lengthAt;
  } cases[] = {{true, VocExtendedFile(11025, 1, data), 35}, {false, VocPlainFile(11025, 1, data), 27}};
  for (const Case& c : cases) {
    UseWorkingFile(c.file, Format(FileKindVoc, 11025, 8, 0), 1000, c.extended);
    ASSERT_TRUE(CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, 1000));
    std::string copy = TestDocument().NewCopyPath;
    ASSERT_TRUE(FinishWorkingCopy());
    // The copy spans all 1000 frames, so it must equal its source byte for byte. Taking the
    // source's terminator for a sample would give a length of 1003 and two terminators.
    EXPECT_EQ(ReadFileBytes(copy), c.file);  // 1002 in the block length, terminator appended
    EXPECT_EQ(GetLE24(&c.file[c.lengthAt]), 1002u);
  }
}

TEST_F(NewCopyTest, FailedFinishLeavesTheCopyForTheCallerAndTheWorkingFileAlone) {
  UseWorkingFile(PcmWav(1, 11025, 8, SamplePattern(10, 1)), Format(FileKindWav, 11025, 8, 0), 10);
  std::string old = TestDocument().WorkingFilePath;
  ASSERT_TRUE(CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, 10));
  std::string copy = TestDocument().NewCopyPath;
  // Set only after CopyRange has succeeded, so that the write that fails is one made while
  // finishing.
  InjectFileFailure(ENOSPC, FileCallKind::Write);
  EXPECT_FALSE(FinishWorkingCopy());
  EXPECT_EQ(Session.LastError, ErrorCode::System);
  EXPECT_EQ(TestDocument().WorkingFilePath, old);
  EXPECT_EQ(TestDocument().NewCopyPath, copy);
  EXPECT_GE(FindFileSize(copy), 0);
  // Set again by hand because the calls since the failure may have changed errno; discarding must
  // keep the value it finds.
  errno = ENOSPC;
  DiscardNewWorkingCopy();
  EXPECT_EQ(errno, ENOSPC);  // still there for the report
  EXPECT_EQ(FindFileSize(copy), -1);
  EXPECT_EQ(TestDocument().NewCopyPath, "");
}

TEST_F(NewCopyTest, AWorkingCopyReplacedByALinkOrAPipeIsNeverWrittenOrWaitedOn) {
  UseWorkingFile(PcmWav(1, 11025, 8, SamplePattern(100, 9)), Format(FileKindWav, 11025, 8, 0), 100);
  WriteFileBytes(home / "victim", {1, 2, 3});
  for (bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "pipe" : "link");
    ASSERT_TRUE(CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, 50));
    std::string copy = TestDocument().NewCopyPath;
    std::remove(copy.c_str());
    // Opening a pipe for writing normally blocks until a reader comes, and there is none here, so
    // a plain open would hang the test.
    if (pipe) {
      ASSERT_EQ(mkfifo(copy.c_str(), 0600), 0);
    } else {
      ASSERT_EQ(symlink((home / "victim").c_str(), copy.c_str()), 0);
    }
    EXPECT_FALSE(CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, 50, 100));
    EXPECT_FALSE(FinishWorkingCopy());
    EXPECT_EQ(ReadFileBytes(home / "victim"), (Bytes{1, 2, 3}));
    DiscardNewWorkingCopy();
  }
}

}  // namespace
