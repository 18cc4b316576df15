#include "soundfile/copy_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/file_failure.h"
#include "soundfile/run_files.h"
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

// The copy's permission bits are set through the guarded file calls, so a refusal there is
// seen like any other failure: the old target stays and the unfinished copy goes.
TEST_F(CopyFileTest, ModeThatCannotBeSetFailsTheCopy) {
  Bytes oldTarget = Pattern(3000, 12);
  WriteFileBytes(dir / "src.wav", Pattern(9000, 13));
  WriteFileBytes(dir / "dst.wav", oldTarget);
  InjectFileFailure(EPERM, FileCallKind::Stat, 0, true);
  errno = 0;
  EXPECT_FALSE(CopyFile(dir / "dst.wav", dir / "src.wav"));
  EXPECT_EQ(errno, EPERM);
  ClearFileFailure();
  EXPECT_EQ(ReadFileBytes(dir / "dst.wav"), oldTarget);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"dst.wav", "src.wav"}));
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

// What a save's run keeps in its temp directory, for the tests of a save that is killed: the
// run file of the run (run files included, unlike ScopedTempDir::Names) and its text.
std::vector<std::string> EveryName(const ScopedTempDir& d) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(d.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string RunFileText(const ScopedTempDir& temp) {
  for (const std::string& name : EveryName(temp)) {
    if (!IsRunFileName(name)) continue;
    Bytes text = ReadFileBytes(temp / name);
    return std::string(text.begin(), text.end());
  }
  return "";
}

// The partial copies named in a run file's text.
std::vector<std::string> NamedPartials(const std::string& text) {
  std::vector<std::string> paths;
  for (size_t at = text.find("partial "); at != std::string::npos; at = text.find("partial ", at + 1)) {
    size_t end = text.find('\n', at);
    paths.push_back(text.substr(at + 8, end - at - 8));
  }
  return paths;
}

// Watches a copy's file calls: at the one that makes the partial copy (the first Create), what
// the run file names and whether that file exists yet; at the call after it, the files beside
// the target.
struct CreateWatch {
  const ScopedTempDir* temp = nullptr;
  const ScopedTempDir* target = nullptr;
  bool sawCreate = false, sawNext = false;
  std::vector<std::string> namedAtCreate;
  bool existedAtCreate = false;
  std::vector<std::string> besideTargetAfter;
} gWatch;

bool WatchCall(FileCallKind kind) {
  if (gWatch.sawCreate && !gWatch.sawNext) {
    gWatch.sawNext = true;
    gWatch.besideTargetAfter = gWatch.target->Names();
  }
  if (kind == FileCallKind::Create && !gWatch.sawCreate) {
    gWatch.sawCreate = true;
    gWatch.namedAtCreate = NamedPartials(RunFileText(*gWatch.temp));
    for (const std::string& path : gWatch.namedAtCreate) gWatch.existedAtCreate |= std::filesystem::exists(path);
  }
  return false;
}

// The save's partial copy beside the target is named in the run file before it exists, so a
// process that dies right after making it has already told the next start about it.
TEST_F(CopyFileTest, ThePartialCopyIsNamedForTheNextStartBeforeItIsMade) {
  EndRun(false);  // no run of an earlier test
  ScopedTempDir temp;
  RunFilePrefix(temp.path());
  WriteFileBytes(dir / "src.wav", Pattern(70000, 12));
  WriteFileBytes(dir / "dst.wav", Pattern(100, 13));
  gWatch = CreateWatch{};
  gWatch.temp = &temp;
  gWatch.target = &dir;
  FileFailureSeam = WatchCall;
  EXPECT_TRUE(CopyFile(dir / "dst.wav", dir / "src.wav"));
  FileFailureSeam = nullptr;
  ASSERT_TRUE(gWatch.sawNext);
  ASSERT_EQ(gWatch.namedAtCreate.size(), 1u) << "the run file named no partial copy when it was made";
  const std::string& named = gWatch.namedAtCreate[0];
  EXPECT_EQ(named.rfind(dir / ".dst.wav.sonitrek-partial-", 0), 0u) << named;
  EXPECT_FALSE(gWatch.existedAtCreate);
  EXPECT_EQ(gWatch.besideTargetAfter, (std::vector<std::string>{named.substr(dir.path().size()), "dst.wav", "src.wav"}));
  EXPECT_TRUE(NamedPartials(RunFileText(temp)).empty()) << "forgotten once the copy is in place";
  EXPECT_EQ(ReadFileBytes(dir / "dst.wav"), Pattern(70000, 12));
  EndRun(false);
}

// The call at which the child process below dies, and how many it has made.
int gDieAtCall = 0;
int gCalls = 0;
bool DieAtCall(FileCallKind) {
  if (gCalls++ == gDieAtCall) _exit(0);  // as kill -9: nothing more runs
  return false;
}

// A save killed at each of its file calls in turn (in a child process that dies there): the
// target is always the old or the new file, byte for byte, and once the next start has looked
// at the dead run, nothing else is left beside the target nor in the temp directory.
TEST_F(CopyFileTest, ASaveKilledAtAnyCallLeavesTheOldOrNewFileAndNothingTheNextStartKeeps) {
  EndRun(false);
  ScopedTempDir temp;
  const Bytes oldTarget = Pattern(5000, 14), source = Pattern(300000, 15);
  WriteFileBytes(dir / "src.wav", source);
  bool completed = false;
  int killedAt = 0;
  for (int call = 0; call < 100 && !completed; ++call) {
    SCOPED_TRACE("killed at file call " + std::to_string(call));
    WriteFileBytes(dir / "dst.wav", oldTarget);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RunFilePrefix(temp.path());
      gDieAtCall = call;
      gCalls = 0;
      FileFailureSeam = DieAtCall;
      bool copied = CopyFile(dir / "dst.wav", dir / "src.wav");
      _exit(copied ? 100 : 101);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 101) << "the copy failed";
    completed = WEXITSTATUS(status) == 100;
    if (!completed) ++killedAt;
    Bytes target = ReadFileBytes(dir / "dst.wav");
    EXPECT_TRUE(target == oldTarget || target == source) << "neither the old nor the new file";
    if (completed) {
      EXPECT_EQ(target, source);
    }
    EXPECT_TRUE(CleanDeadRuns(temp.path()).empty());
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"dst.wav", "src.wav"}));
    EXPECT_TRUE(EveryName(temp).empty());
    if (HasFailure()) break;
  }
  EXPECT_TRUE(completed);
  EXPECT_GE(killedAt, 5) << "the copy opens, makes, copies, syncs, closes and renames";
}

// Writing over a file in place (a directory that refuses a new file): the same file (inode,
// owner and permission bits) ends up holding exactly the source, shorter or longer than it was,
// through a link too; a missing source or target fails and changes nothing.
TEST_F(CopyFileTest, InPlaceTheSameFileGetsTheSourceWhateverItsOldLength) {
  struct Case {
    const char* name;
    size_t oldLength, newLength;
    bool throughLink;
  } cases[] = {{"Shorter", 5000, 1200, false}, {"Longer", 10, 70000, false}, {"Empty", 300, 0, false},
               {"ThroughALink", 300, 200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir / "take.wav", Pattern(c.oldLength, 3));
    ASSERT_EQ(::chmod((dir / "take.wav").c_str(), 0664), 0);
    struct stat before;
    ASSERT_EQ(::stat((dir / "take.wav").c_str(), &before), 0);
    Bytes source = Pattern(c.newLength, 4);
    WriteFileBytes(dir / "src", source);
    std::string named = dir / "take.wav";
    if (c.throughLink) {
      std::filesystem::create_symlink(dir / "take.wav", dir / "link.wav");
      named = dir / "link.wav";
    }
    ASSERT_TRUE(CopyFileInPlace(named, dir / "src"));
    struct stat after;
    ASSERT_EQ(::stat((dir / "take.wav").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ModeOf(dir / "take.wav"), 0664u);
    EXPECT_EQ(ReadFileBytes(dir / "take.wav"), source);
    if (c.throughLink) {
      EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.wav"));
    }
    std::filesystem::remove(dir / "link.wav");
  }
  Bytes kept = ReadFileBytes(dir / "take.wav");
  EXPECT_FALSE(CopyFileInPlace(dir / "take.wav", dir / "missing"));
  EXPECT_EQ(ReadFileBytes(dir / "take.wav"), kept);
  EXPECT_FALSE(CopyFileInPlace(dir / "gone.wav", dir / "src"));
  EXPECT_FALSE(std::filesystem::exists(dir / "gone.wav"));
}

}  // namespace
