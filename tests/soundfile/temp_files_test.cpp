// Deleting files in steps: the name goes at once, the data are shortened a step at a time and
// freed, and no other name of the same data is ever touched. Which files of the session are
// never opened through a link.
#include "soundfile/temp_files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "session/session_state.h"
#include "edit/undo.h"
#include "platform/files.h"
#include "support/test_document.h"
#include "support/test_files.h"

namespace {

// The sizes of the files this process still holds open whose names under dir are gone.
std::vector<int64_t> HeldDeletedSizes(const std::string& dir) {
  std::vector<int64_t> sizes;
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return sizes;
  while (dirent* entry = readdir(fds)) {
    std::string link = std::string("/proc/self/fd/") + entry->d_name;
    char target[4096];
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    std::string name(target, size_t(n));
    struct stat st;
    if (name.rfind(dir, 0) == 0 && name.find(" (deleted)") != std::string::npos &&
        stat(link.c_str(), &st) == 0) {
      sizes.push_back(int64_t(st.st_size));
    }
  }
  closedir(fds);
  return sizes;
}

// A file of the given length (sparse, so that it costs no disk).
void MakeFile(const std::string& path, int64_t length) {
  WriteFileBytes(path, {1, 2, 3});
  ASSERT_EQ(truncate(path.c_str(), off_t(length)), 0);
}

class TempFilesTest : public ::testing::Test {
 protected:
  // Edits of earlier tests in the same process may have left files waiting to be freed.
  void SetUp() override { FinishDeletingFiles(); }
  void TearDown() override { FinishDeletingFiles(); }
  ScopedTempDir dir;
};

TEST_F(TempFilesTest, TheNameGoesAtOnceAndTheDataShrinkStepByStep) {
  const int64_t length = 2 * kDeleteStepBytes + 1000;
  MakeFile(dir / "big", length);
  MakeFile(dir / "second", 5000);
  DeleteFileInSteps(dir / "big");
  DeleteFileInSteps(dir / "second");
  EXPECT_TRUE(dir.Names().empty());
  EXPECT_EQ(HeldDeletedSizes(dir.path()), (std::vector<int64_t>{length, 5000}));

  EXPECT_TRUE(ContinueDeletingFiles());
  EXPECT_EQ(HeldDeletedSizes(dir.path()), (std::vector<int64_t>{kDeleteStepBytes + 1000, 5000}));
  EXPECT_TRUE(ContinueDeletingFiles());
  EXPECT_EQ(HeldDeletedSizes(dir.path()), (std::vector<int64_t>{1000, 5000}));
  EXPECT_TRUE(ContinueDeletingFiles());  // the first file's rest is freed with its handle
  EXPECT_EQ(HeldDeletedSizes(dir.path()), (std::vector<int64_t>{5000}));
  EXPECT_TRUE(ContinueDeletingFiles());
  EXPECT_TRUE(HeldDeletedSizes(dir.path()).empty());
  EXPECT_FALSE(ContinueDeletingFiles()) << "nothing is left to do";
}

TEST_F(TempFilesTest, FinishingFreesEverythingAtOnce) {
  MakeFile(dir / "a", 3 * kDeleteStepBytes);
  MakeFile(dir / "b", 10);
  DeleteFileInSteps(dir / "a");
  DeleteFileInSteps(dir / "b");
  FinishDeletingFiles();
  EXPECT_TRUE(HeldDeletedSizes(dir.path()).empty());
  EXPECT_FALSE(ContinueDeletingFiles());
}

TEST_F(TempFilesTest, DataThatAnotherNameShowsAreNeverShortened) {
  Bytes data(100000, 0x5A);
  WriteFileBytes(dir / "take", data);
  ASSERT_EQ(link((dir / "take").c_str(), (dir / "also").c_str()), 0);
  DeleteFileInSteps(dir / "take");
  EXPECT_FALSE(ContinueDeletingFiles()) << "nothing held";
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"also"});
  EXPECT_EQ(ReadFileBytes(dir / "also"), data);
}

// A link planted where a temporary file was: the link goes, what it points to is never cut.
TEST_F(TempFilesTest, ALinkGoesButItsTargetStaysWhole) {
  Bytes data(70000, 0xA5);
  WriteFileBytes(dir / "victim", data);
  ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "stkundo").c_str()), 0);
  DeleteFileInSteps(dir / "stkundo");
  while (ContinueDeletingFiles()) {
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"victim"});
  EXPECT_EQ(ReadFileBytes(dir / "victim"), data);
}

TEST_F(TempFilesTest, AMissingOrReadOnlyFileIsNoError) {
  DeleteFileInSteps(dir / "never-was");
  EXPECT_FALSE(ContinueDeletingFiles());
  MakeFile(dir / "read-only", 2 * kDeleteStepBytes);
  ASSERT_EQ(chmod((dir / "read-only").c_str(), 0400), 0);
  DeleteFileInSteps(dir / "read-only");
  EXPECT_TRUE(dir.Names().empty());
  int steps = 0;
  while (ContinueDeletingFiles()) ++steps;  // one, when it cannot be opened for writing
  EXPECT_GE(steps, 1);
  EXPECT_TRUE(HeldDeletedSizes(dir.path()).empty());
}

// An edit's commit leaves the old undo file's name gone before it returns; its data wait for the
// steps, and a kept (user's own) undo file is let go untouched.
TEST_F(TempFilesTest, CommitDeletesTheOldUndoFileInSteps) {
  ResetSessionState();
  for (const char* name : {"undo", "work", "new", "newer"}) MakeFile(dir / name, kDeleteStepBytes + 7);
  TestDocument().UndoFilePath = dir / "undo";
  TestDocument().WorkingFilePath = dir / "work";
  std::string path = dir / "new";
  CommitWorkingCopy(path);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"new", "newer", "work"}));
  EXPECT_EQ(HeldDeletedSizes(dir.path()), std::vector<int64_t>{kDeleteStepBytes + 7});
  FinishDeletingFiles();

  TestDocument().KeepUndoFile = 1;  // "work" is now the user's own
  path = dir / "newer";
  CommitWorkingCopy(path);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"new", "newer", "work"}));
  EXPECT_FALSE(ContinueDeletingFiles());
  ResetSessionState();
}

// Only the program's own temp files are refused through a link; the user's own file, which the
// working file or the undo file may be, and any other name are opened as named.
TEST_F(TempFilesTest, OnlyTheProgramsOwnFilesAreNeverOpenedThroughALink) {
  ResetSessionState();
  Session.ClipboardPath = dir / "~STKCLIP.TMP";
  TestDocument().NewCopyPath = dir / "stknew";
  TestDocument().WorkingFilePath = dir / "stkwork";
  TestDocument().UndoFilePath = dir / "stkundo";
  struct Case {
    std::string path;
    uint8_t keepWorking, keepUndo;
    LinkRule rule;
  } cases[] = {
      {dir / "~STKCLIP.TMP", 0, 0, LinkRule::Refuse},
      {dir / "stknew", 1, 1, LinkRule::Refuse},
      {dir / "stkwork", 0, 1, LinkRule::Refuse},
      {dir / "stkwork", 1, 0, LinkRule::Follow},  // the user's file, opened in place
      {dir / "stkundo", 1, 0, LinkRule::Refuse},
      {dir / "stkundo", 0, 1, LinkRule::Follow},  // the user's file, the state before the edit
      {dir / "take.wav", 0, 0, LinkRule::Follow},
      {"", 0, 0, LinkRule::Follow},
  };
  for (const Case& c : cases) {
    TestDocument().KeepWorkingFile = c.keepWorking;
    TestDocument().KeepUndoFile = c.keepUndo;
    EXPECT_EQ(LinkRuleFor(c.path), c.rule) << c.path << " " << int(c.keepWorking) << int(c.keepUndo);
  }
  Session.ClipboardPath.clear();
  TestDocument().NewCopyPath.clear();
  TestDocument().UndoFilePath.clear();
  TestDocument().WorkingFilePath.clear();
  EXPECT_EQ(LinkRuleFor(""), LinkRule::Follow) << "no file of the session at all";
}

}  // namespace
