#include "platform/file_failure.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <thread>

#include "support/test_files.h"

namespace {

int gPromptCalls = 0;
bool gPromptAnswer = true;
bool CountingPrompt(int error) {
  EXPECT_EQ(error, EIO);
  ++gPromptCalls;
  return gPromptAnswer;
}

class FilesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ClearFileFailure();
    SetCriticalErrorPrompt(nullptr);
  }
  ScopedTempDir dir;
};

TEST_F(FilesTest, InjectedFailureHitsTheChosenCallOnce) {
  FileHandle f = FileCreate(dir / "a");
  ASSERT_NE(f, kNoFile);
  InjectFileFailure(ENOSPC, FileCallKind::Write, 1);
  EXPECT_EQ(FileWrite(f, "ab", 2), 2);  // skipped
  EXPECT_EQ(FileWrite(f, "cd", 2), -1);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(FileWrite(f, "ef", 2), 2);  // fired once only
  FileClose(f);
  EXPECT_EQ(ReadFileBytes(dir / "a"), (Bytes{'a', 'b', 'e', 'f'}));
}

TEST_F(FilesTest, DeviceNotReadyAsksThePromptAndRetries) {
  WriteFileBytes(dir / "x", {1, 2, 3});
  SetCriticalErrorPrompt(CountingPrompt);
  gPromptCalls = 0;
  gPromptAnswer = true;
  InjectFileFailure(EIO, FileCallKind::Open);
  FileHandle f = FileOpenRead(dir / "x");
  EXPECT_NE(f, kNoFile);
  EXPECT_EQ(gPromptCalls, 1);
  FileClose(f);

  gPromptAnswer = false;  // "A" at the prompt: the call fails
  InjectFileFailure(EIO, FileCallKind::Open);
  EXPECT_EQ(FileOpenRead(dir / "x"), kNoFile);
  EXPECT_EQ(gPromptCalls, 2);
  EXPECT_EQ(errno, EIO);
}

TEST_F(FilesTest, OtherErrorsDoNotAskThePrompt) {
  SetCriticalErrorPrompt(CountingPrompt);
  gPromptCalls = 0;
  EXPECT_EQ(FileOpenRead(dir / "missing"), kNoFile);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(gPromptCalls, 0);
}

TEST_F(FilesTest, UniqueFilesNeverCollide) {
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    std::string path = CreateUniqueFile(dir.path());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(dir.path(), 0), 0u);
    EXPECT_EQ(FindFileSize(path), 0);
    names.insert(path);
  }
  EXPECT_EQ(names.size(), 20u);
  EXPECT_TRUE(CreateUniqueFile(dir / "no-such-dir/").empty());
}

TEST_F(FilesTest, ExclusiveCreateRefusesExistingFilesAndLinks) {
  WriteFileBytes(dir / "target", {9});
  ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
  EXPECT_EQ(FileCreateExclusive(dir / "link"), kNoFile);
  EXPECT_EQ(FileCreateExclusive(dir / "target"), kNoFile);
  EXPECT_EQ(ReadFileBytes(dir / "target"), Bytes{9});
  FileHandle f = FileCreateExclusive(dir / "new");
  EXPECT_NE(f, kNoFile);
  FileClose(f);
  struct stat st;
  ASSERT_EQ(::stat((dir / "new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // nobody else reads the user's clipboard
}

TEST_F(FilesTest, SameFileComparesIdentityNotSpelling) {
  WriteFileBytes(dir / "take.wav", {1});
  EXPECT_TRUE(SameFile(dir / "take.wav", dir.path() + "./take.wav"));
  WriteFileBytes(dir / "other.wav", {1});
  EXPECT_FALSE(SameFile(dir / "take.wav", dir / "other.wav"));
  EXPECT_FALSE(SameFile(dir / "take.wav", dir / "missing.wav"));
}

TEST_F(FilesTest, WildcardsMatchCaseInsensitively) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.VOC", "dog.voc", true},   {"*.VOC", "dog.wav", false}, {"*.wav", "A.WAV", true},
      {"t?ke.*", "take.wav", true}, {"*", "anything", true},     {"*.voc", "x.voc.bak", false},
      {"a*b*c", "aXXbYYc", true},   {"a*b*c", "aXXbYY", false},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(FilesTest, ListDirectoryFiltersFilesAndDirectories) {
  WriteFileBytes(dir / "b.wav", {});
  WriteFileBytes(dir / "a.WAV", {});
  WriteFileBytes(dir / "c.voc", {});
  ASSERT_TRUE(MakeDirectories(dir / "sub.dir/"));
  ASSERT_TRUE(MakeDirectories(dir / ".hidden/"));
  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(ListDirectory(dir.path(), "*.wav", false, entries));
  std::set<std::string> files;
  for (const auto& e : entries) files.insert(e.name);
  EXPECT_EQ(files, (std::set<std::string>{"a.WAV", "b.wav"}));
  ASSERT_TRUE(ListDirectory(dir.path(), "*", true, entries));
  std::set<std::string> dirs;
  for (const auto& e : entries) {
    dirs.insert(e.name);
    EXPECT_EQ(e.hidden, e.name == ".hidden");
  }
  EXPECT_EQ(dirs, (std::set<std::string>{".", "..", ".hidden", "sub.dir"}));
}

TEST_F(FilesTest, CopyBytesCopiesFromTheCurrentPositions) {
  Bytes data(200000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  WriteFileBytes(dir / "src", data);
  FileHandle in = FileOpenRead(dir / "src");
  FileHandle out = FileCreate(dir / "dst");
  ASSERT_EQ(FileWrite(out, "HDR", 3), 3);
  ASSERT_EQ(FileSeek(in, 1000), 1000);
  EXPECT_EQ(FileCopyBytes(in, out, 150000), 150000);
  EXPECT_EQ(FileCopyBytes(in, out, 100000), 49000);  // the source ends first
  FileClose(in);
  FileClose(out);
  Bytes expected = {'H', 'D', 'R'};
  expected.insert(expected.end(), data.begin() + 1000, data.end());
  EXPECT_EQ(ReadFileBytes(dir / "dst"), expected);
}

}  // namespace

namespace {

TEST_F(FilesTest, OtherThreadsNeverAskThePrompt) {
  WriteFileBytes(dir / "x", {1});
  SetCriticalErrorPrompt(CountingPrompt);
  gPromptCalls = 0;
  gPromptAnswer = true;
  FileHandle f = kNoFile;
  std::thread worker([&] {
    InjectFileFailure(EIO, FileCallKind::Open);
    f = FileOpenRead(dir / "x");
  });
  worker.join();
  EXPECT_EQ(f, kNoFile);
  EXPECT_EQ(gPromptCalls, 0);
}

}  // namespace

namespace {

TEST_F(FilesTest, PipesAndDevicesAreNotListedAsFiles) {
  WriteFileBytes(dir / "a.wav", {});
  ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(ListDirectory(dir.path(), "*.wav", false, entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "a.wav");
  EXPECT_FALSE(StatPath(dir / "pipe.wav").isRegular);
}

}  // namespace
