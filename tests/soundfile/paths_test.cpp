/*
 * Tests how typed names become full paths, how the current directory is changed, and which paths
 * count as existing files. The fixture makes a temp directory holding my.songs/take.wav and moves
 * into it, so relative names resolve there. The current directory, the HOME variable and Session
 * are shared by the whole process, which is why the tests check or restore them.
 */
#include "soundfile/paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "platform/files.h"
#include "session/session_state.h"
#include "support/test_files.h"

namespace {

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSessionState();
    ASSERT_TRUE(MakeDirectories(dir / "my.songs/"));
    WriteFileBytes(dir / "my.songs/take.wav", {1});
    ChangeDirectory(dir.path());
  }
  void TearDown() override { ResetSessionState(); }
  // Declared before dir, so it is constructed before SetUp moves into the temp directory and
  // destroyed after dir.
  ScopedCurrentDirectory cwd;
  ScopedTempDir dir;
};

TEST_F(PathsTest, MakeFullPathResolvesRelativeNamesAgainstTheCurrentDirectory) {
  // A missing directory gives false, but the path is still completed. Dot parts and doubled
  // slashes are resolved away.
  struct Case {
    std::string typed, full;
    bool result;
  } cases[] = {
      {"my.songs/take.wav", dir / "my.songs/take.wav", true},
      {"./my.songs/../my.songs/take.wav", dir / "my.songs/take.wav", true},
      {"new.wav", dir / "new.wav", true},  // the directory exists, the file need not
      {"none/new.wav", dir / "none/new.wav", false},
      {dir / "my.songs//x.voc", dir / "my.songs/x.voc", true},
  };
  for (Case c : cases) {
    std::string path = c.typed;
    EXPECT_EQ(MakeFullPath(path), c.result) << c.typed;
    EXPECT_EQ(path, c.full);
  }
  EXPECT_EQ(CurrentDirectory(), dir.path());
}

TEST_F(PathsTest, TildeMeansTheHomeDirectory) {
  const char* saved = std::getenv("HOME");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  std::string old = saved ? saved : "";
  setenv("HOME", (dir / "my.songs").c_str(), 1);
  std::string path = "~/take.wav";
  EXPECT_TRUE(MakeFullPath(path));
  EXPECT_EQ(path, dir / "my.songs/take.wav");
  setenv("HOME", old.c_str(), 1);
}

TEST_F(PathsTest, ChangeToDirectoryOfAndTheExistenceTests) {
  EXPECT_TRUE(ChangeToDirectoryOf(dir / "my.songs/take.wav"));
  EXPECT_EQ(CurrentDirectory(), dir / "my.songs/");
  EXPECT_FALSE(ChangeToDirectoryOf(dir / "gone/take.wav"));
  EXPECT_EQ(CurrentDirectory(), dir / "my.songs/");  // unchanged after a failure
  EXPECT_TRUE(ChangeToDirectoryOf("/x"));  // the root
  EXPECT_EQ(CurrentDirectory(), "/");
  EXPECT_TRUE(IsExistingDirectoryPart(dir / "my.songs/anything"));
  // The test for a directory must leave the current directory alone, even when the directory
  // exists.
  EXPECT_EQ(CurrentDirectory(), "/");
  EXPECT_FALSE(IsExistingDirectoryPart(dir / "gone/x"));
  EXPECT_TRUE(FileExists(dir / "my.songs/take.wav"));
  EXPECT_FALSE(FileExists(dir / "my.songs/none.wav"));
  EXPECT_FALSE(FileExists(dir / "my.songs"));  // a directory is not a file
}

TEST_F(PathsTest, AnAbortedDiskPromptStopsEveryServiceUntilRecovered) {
  Session.StartDir = dir / "my.songs/";
  // While this value is set, the calls below fail without touching the path or the current
  // directory, although take.wav exists.
  Session.CriticalAbort = kCriticalAbortValue;
  std::string path = "take.wav";
  EXPECT_FALSE(MakeFullPath(path));
  EXPECT_EQ(path, "take.wav");
  EXPECT_FALSE(ChangeToDirectoryOf(dir / "my.songs/take.wav"));
  EXPECT_FALSE(FileExists(dir / "my.songs/take.wav"));
  EXPECT_EQ(CurrentDirectory(), dir.path());
  // Recovery clears the mark and moves to StartDir. A second call returns false, as there is
  // nothing left to recover from.
  EXPECT_TRUE(RecoverFromCriticalAbort());
  EXPECT_EQ(Session.CriticalAbort, 0);
  EXPECT_EQ(CurrentDirectory(), dir / "my.songs/");
  EXPECT_FALSE(RecoverFromCriticalAbort());
}

TEST_F(PathsTest, DirectoryAndNameParts) {
  EXPECT_EQ(DirectoryPart("/a/my.songs/take.wav"), "/a/my.songs/");
  EXPECT_EQ(NamePart("/a/my.songs/take.wav"), "take.wav");
  EXPECT_EQ(DirectoryPart("take.wav"), "");
  EXPECT_EQ(NamePart("take.wav"), "take.wav");
}

TEST_F(PathsTest, ATypedNameLosesOnlyTheBlanksAroundIt) {
  // Blanks inside a name stay, even the one before the extension; a name of blanks alone becomes
  // empty.
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"take.wav", "take.wav"},           {"  take.wav", "take.wav"},
      {"take.wav   ", "take.wav"},        {" my song .wav ", "my song .wav"},
      {" /a/b c/ ", "/a/b c/"},           {"   ", ""},
      {"", ""},                           {" x ", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimmedTypedName(c.typed), c.kept) << '"' << c.typed << '"';
}

}  // namespace

namespace {

TEST_F(PathsTest, APipeIsNoFileToOpen) {
  // Opening a pipe for reading waits for a writer, and none exists here, so a FileExists that
  // opened it would hang this test.
  ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
  EXPECT_FALSE(FileExists(dir / "pipe.wav"));  // and returns at once instead of blocking
}

}  // namespace
