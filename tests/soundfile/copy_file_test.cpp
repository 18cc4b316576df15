#include "soundfile/copy_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/file_failure.h"
#include "support/test_files.h"

namespace {

class CopyFileTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearFileFailure(); }
  static Bytes Pattern(size_t count, uint32_t seed) {
    Bytes b(count);
    for (size_t i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      b[i] = uint8_t(seed >> 16);
    }
    return b;
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
  }
  ScopedTempDir dir;
};

TEST_F(CopyFileTest, CopiesByteForByteIntoANewFile) {
  Bytes source = Pattern(300000, 1);
  WriteFileBytes(dir / "src.wav", source);
  mode_t mask = ::umask(022);
  bool copied = CopyFile(dir / "dst.wav", dir / "src.wav");
  ::umask(mask);
  EXPECT_TRUE(copied);
  EXPECT_EQ(ReadFileBytes(dir / "dst.wav"), source);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"dst.wav", "src.wav"}));
  EXPECT_EQ(ModeOf(dir / "dst.wav"), mode_t(0644));  // as any newly created file
}

TEST_F(CopyFileTest, ReplacesALongerFileAndKeepsItsPermissions) {
  WriteFileBytes(dir / "src.wav", Pattern(1000, 2));
  WriteFileBytes(dir / "dst.wav", Pattern(5000, 3));
  ASSERT_EQ(::chmod((dir / "dst.wav").c_str(), 0600), 0);
  EXPECT_TRUE(CopyFile(dir / "dst.wav", dir / "src.wav"));
  EXPECT_EQ(ReadFileBytes(dir / "dst.wav"), Pattern(1000, 2));
  EXPECT_EQ(ModeOf(dir / "dst.wav"), mode_t(0600));
}

TEST_F(CopyFileTest, EmptySource) {
  WriteFileBytes(dir / "src.wav", {});
  WriteFileBytes(dir / "dst.wav", Pattern(10, 4));
  EXPECT_TRUE(CopyFile(dir / "dst.wav", dir / "src.wav"));
  EXPECT_TRUE(ReadFileBytes(dir / "dst.wav").empty());
}

TEST_F(CopyFileTest, OntoItselfLeavesTheFileWhole) {
  WriteFileBytes(dir / "a.wav", Pattern(4000, 5));
  EXPECT_TRUE(CopyFile(dir / "a.wav", dir / "a.wav"));
  EXPECT_EQ(ReadFileBytes(dir / "a.wav"), Pattern(4000, 5));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.wav"}));
}

TEST_F(CopyFileTest, ThroughASymbolicLinkReplacesTheFileItNames) {
  WriteFileBytes(dir / "src.wav", Pattern(100, 6));
  WriteFileBytes(dir / "real.wav", Pattern(200, 7));
  std::filesystem::create_symlink(dir / "real.wav", dir / "link.wav");
  EXPECT_TRUE(CopyFile(dir / "link.wav", dir / "src.wav"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.wav"));
  EXPECT_EQ(ReadFileBytes(dir / "real.wav"), Pattern(100, 6));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"link.wav", "real.wav", "src.wav"}));
}

// Every way the copy can fail leaves the old target as it was and no temporary file.
TEST_F(CopyFileTest, FailureLeavesTheOldTargetAndNothingElse) {
  struct Case { int error; FileCallKind kind; const char* what; } cases[] = {
      {ENOSPC, FileCallKind::Write, "disk full while copying"},
      {EACCES, FileCallKind::Create, "temporary file cannot be made"},
      {EACCES, FileCallKind::Open, "source cannot be opened"},
      {EXDEV, FileCallKind::Rename, "rename refused"},
  };
  Bytes oldTarget = Pattern(5000, 8);
  WriteFileBytes(dir / "src.wav", Pattern(70000, 9));
  for (const auto& c : cases) {
    WriteFileBytes(dir / "dst.wav", oldTarget);
    InjectFileFailure(c.error, c.kind);
    errno = 0;
    EXPECT_FALSE(CopyFile(dir / "dst.wav", dir / "src.wav")) << c.what;
    EXPECT_EQ(errno, c.error) << c.what;  // kept for the report of the failure
    ClearFileFailure();
    EXPECT_EQ(ReadFileBytes(dir / "dst.wav"), oldTarget) << c.what;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"dst.wav", "src.wav"})) << c.what;
  }
}

TEST_F(CopyFileTest, MissingSourceFails) {
  WriteFileBytes(dir / "dst.wav", Pattern(10, 10));
  EXPECT_FALSE(CopyFile(dir / "dst.wav", dir / "nothing.wav"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(ReadFileBytes(dir / "dst.wav"), Pattern(10, 10));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"dst.wav"}));
}

TEST_F(CopyFileTest, FailureOnANewTargetLeavesNoFileAtAll) {
  WriteFileBytes(dir / "src.wav", Pattern(1000, 11));
  InjectFileFailure(ENOSPC, FileCallKind::Write);
  EXPECT_FALSE(CopyFile(dir / "new.wav", dir / "src.wav"));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"src.wav"}));
}

}  // namespace
