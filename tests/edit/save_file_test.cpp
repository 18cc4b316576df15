// The file work of Save and Save As: nothing, a copy or a rename (across file systems a copy
// beside the target renamed over it), the mode the saved file gets, what a save over the undo
// file leaves, and every refusal and failure with the file as it was; File > Delete's deletion.
#include "edit/save_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/file_failure.h"
#include "platform/files.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/paths.h"
#include "soundfile/temp_files.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/test_document.h"

namespace {

const Bytes kOld = {'o', 'l', 'd'};

uint32_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
}

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

// The words ReportError would show for a returned code.
std::string Words(ErrorCode code) {
  std::string text;
  return ErrorTextFor(code, text) ? text : "(nothing)";
}

class SaveFileTest : public EditEngineTest {
 protected:
  void SetUp() override {
    EditEngineTest::SetUp();
    TestDocument().Modified = 1;
  }
  // A working file holding bytes 0..99: a temporary file, or the user's own file in home.
  std::string Working(bool usersOwn, const std::string& name = "take.wav") {
    std::string path = usersOwn ? home / name : CreateUniqueFile(dir.path());
    WriteFileBytes(path, Contents());
    TestDocument().WorkingFilePath = path;
    TestDocument().KeepWorkingFile = usersOwn ? 1 : 0;
    return path;
  }
  static Bytes Contents() {
    Bytes b;
    for (int i = 0; i < 100; ++i) b.push_back(uint8_t(i));
    return b;
  }
  // A save that asks nothing: an in-place write is declined.
  static ErrorCode Save(const std::string& path) { return SaveWorkingFile(path, {}); }
  // The working file and Modified as they were before a save that failed.
  void ExpectUnsaved(const std::string& working) const {
    EXPECT_EQ(TestDocument().WorkingFilePath, working);
    EXPECT_EQ(ReadFileBytes(working), Contents());
    EXPECT_EQ(TestDocument().Modified, 1);
  }
};

TEST_F(SaveFileTest, SameFileUnderAnotherSpellingWritesNothing) {
  for (bool usersOwn : {false, true}) {
    std::string working = Working(usersOwn);
    std::string base = usersOwn ? home.path() : dir.path();
    std::filesystem::create_directory(base + "sub");
    std::string linked = base + "linked.wav";
    ::link(working.c_str(), linked.c_str());
    std::string name = NamePart(working);
    for (const std::string& spelling : {base + "./" + name, base + "sub/../" + name, linked}) {
      TestDocument().Modified = 1;
      EXPECT_EQ(Save(spelling), ErrorCode::None) << spelling;
      EXPECT_EQ(TestDocument().Modified, 0);
      EXPECT_EQ(TestDocument().WorkingFilePath, working);
      EXPECT_EQ(ReadFileBytes(working), Contents()) << spelling;
    }
    EXPECT_EQ(TestDocument().KeepWorkingFile, usersOwn ? 1 : 0);
    std::filesystem::remove(linked);
    std::filesystem::remove(base + "sub");
    std::filesystem::remove(working);
  }
  EXPECT_TRUE(dir.Names().empty());
}

TEST_F(SaveFileTest, UsersOwnFileIsCopiedAndStaysTheWorkingFile) {
  ScopedUmask mask(022);
  std::string working = Working(true, "orig.wav");
  EXPECT_EQ(Save(home / "copy.wav"), ErrorCode::None);
  EXPECT_EQ(ReadFileBytes(home / "copy.wav"), Contents());
  EXPECT_EQ(ReadFileBytes(working), Contents());
  EXPECT_EQ(TestDocument().WorkingFilePath, working);
  EXPECT_EQ(TestDocument().KeepWorkingFile, 1);
  EXPECT_EQ(TestDocument().Modified, 0);
  EXPECT_EQ(ModeOf(home / "copy.wav"), 0644u);
  EXPECT_EQ(home.Names(), (std::vector<std::string>{"copy.wav", "orig.wav"}));
}

TEST_F(SaveFileTest, TemporaryFileIsRenamedAndGetsTheUsualPermissions) {
  ScopedUmask mask(027);
  std::string working = Working(false);
  ASSERT_EQ(ModeOf(working), 0600u);  // a unique temporary file is private
  EXPECT_EQ(Save(home / "new.wav"), ErrorCode::None);
  EXPECT_EQ(ReadFileBytes(home / "new.wav"), Contents());
  EXPECT_EQ(ModeOf(home / "new.wav"), 0640u);
  EXPECT_EQ(TestDocument().WorkingFilePath, home / "new.wav");
  EXPECT_EQ(TestDocument().KeepWorkingFile, 1);
  EXPECT_EQ(TestDocument().Modified, 0);
  EXPECT_TRUE(dir.Names().empty());  // the temporary file is gone
}

TEST_F(SaveFileTest, SavingOverTheUndoFileLeavesNothingToUndo) {
  // The user's file was edited: it is the undo file, and the edit is a temporary working file.
  WriteFileBytes(home / "song.wav", kOld);
  Working(false);
  TestDocument().UndoFilePath = home / "song.wav";
  TestDocument().KeepUndoFile = 1;
  TestDocument().UndoAvailable = 1;
  EXPECT_EQ(Save(home / "song.wav"), ErrorCode::None);
  EXPECT_EQ(ReadFileBytes(home / "song.wav"), Contents());
  EXPECT_EQ(TestDocument().WorkingFilePath, home / "song.wav");
  EXPECT_EQ(TestDocument().UndoAvailable, 0);
  EXPECT_TRUE(TestDocument().UndoFilePath.empty());
  EXPECT_EQ(TestDocument().KeepUndoFile, 0);
}

TEST_F(SaveFileTest, RenameReplacesAnExistingFileKeepingItsPermissions) {
  WriteFileBytes(home / "old.wav", kOld);
  ::chmod((home / "old.wav").c_str(), 0604);
  Working(false);
  EXPECT_EQ(Save(home / "old.wav"), ErrorCode::None);
  EXPECT_EQ(ReadFileBytes(home / "old.wav"), Contents());
  EXPECT_EQ(ModeOf(home / "old.wav"), 0604u);
  EXPECT_TRUE(dir.Names().empty());
}

TEST_F(SaveFileTest, AcrossFileSystemsTheFileIsCopiedBesideTheTargetThenTheTemporaryDeleted) {
  WriteFileBytes(home / "old.wav", kOld);
  Working(false);
  InjectFileFailure(EXDEV, FileCallKind::Rename);
  EXPECT_EQ(Save(home / "old.wav"), ErrorCode::None);
  EXPECT_EQ(ReadFileBytes(home / "old.wav"), Contents());
  EXPECT_EQ(home.Names(), std::vector<std::string>{"old.wav"});  // no copy left beside it
  EXPECT_TRUE(dir.Names().empty());
  EXPECT_EQ(TestDocument().WorkingFilePath, home / "old.wav");
  EXPECT_EQ(TestDocument().KeepWorkingFile, 1);
  EXPECT_EQ(TestDocument().Modified, 0);
}

// A rename or a copy that fails leaves the old file and the working file as they were, and
// says why in the system's words.
TEST_F(SaveFileTest, AFailedRenameOrCopyKeepsTheOldFileAndTheWorkingFile) {
  struct Case {
    const char* name;
    bool usersOwn;  // the working file is copied, not renamed
    int error;
    FileCallKind call;
    const char* words;
  } cases[] = {
      {"rename", false, EACCES, FileCallKind::Rename, "Permission denied"},
      {"copy", true, ENOSPC, FileCallKind::Write, "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(home / "old.wav", kOld);
    std::string working = Working(c.usersOwn, "orig.wav");
    InjectFileFailure(c.error, c.call);
    ErrorCode result = Save(home / "old.wav");
    EXPECT_EQ(result, ErrorCode::System);
    EXPECT_EQ(Words(result), c.words);
    EXPECT_EQ(ReadFileBytes(home / "old.wav"), kOld);
    ExpectUnsaved(working);
    EXPECT_EQ(TestDocument().KeepWorkingFile, c.usersOwn ? 1 : 0);
    std::vector<std::string> names = {"old.wav"};
    if (c.usersOwn) names.push_back("orig.wav");
    EXPECT_EQ(home.Names(), names);
    ClearFileFailure();
    std::filesystem::remove(working);
  }
}

TEST_F(SaveFileTest, SavingThroughALinkReplacesWhatItPointsAt) {
  WriteFileBytes(home / "real.wav", kOld);
  std::filesystem::create_symlink(home / "real.wav", home / "link.wav");
  Working(false);
  EXPECT_EQ(Save(home / "link.wav"), ErrorCode::None);
  EXPECT_TRUE(std::filesystem::is_symlink(home / "link.wav"));
  EXPECT_EQ(ReadFileBytes(home / "real.wav"), Contents());
}

TEST_F(SaveFileTest, AnotherUsersLinkInASharedDirectoryIsNeverWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  // In a sticky, world-writable directory, another user's out.wav leads to the victim's file.
  std::string shared = home / "shared/";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  WriteFileBytes(home / "victim.wav", kOld);
  std::string link = shared + "out.wav";
  ASSERT_EQ(::symlink((home / "victim.wav").c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
  for (bool usersOwn : {false, true}) {
    SCOPED_TRACE(usersOwn ? "copy" : "rename");
    std::string working = Working(usersOwn);
    EXPECT_EQ(Save(link), ErrorCode::ForeignLink);
    EXPECT_EQ(Session.LastErrorPath, link);
    EXPECT_EQ(ReadFileBytes(home / "victim.wav"), kOld);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    ExpectUnsaved(working);
  }
}

TEST_F(SaveFileTest, AnotherUsersLinkAtTheEndOfTheUsersOwnLinkIsNeverWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  // The user's mine.wav leads to out.wav in a shared directory, which another user planted as
  // a link to the victim's file; a link of the user's own to a shared directory holding it.
  std::string shared = home / "shared/";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  WriteFileBytes(home / "victim.wav", kOld);
  std::string planted = shared + "out.wav";
  ASSERT_EQ(::symlink((home / "victim.wav").c_str(), planted.c_str()), 0);
  ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::symlink(planted.c_str(), (home / "mine.wav").c_str()), 0);
  ASSERT_EQ(::symlink(shared.c_str(), (home / "box").c_str()), 0);
  for (const std::string& saved : {home / "mine.wav", home / "box/out.wav"}) {
    for (bool usersOwn : {false, true}) {
      SCOPED_TRACE(saved + (usersOwn ? " copy" : " rename"));
      std::string working = Working(usersOwn);
      EXPECT_EQ(Save(saved), ErrorCode::ForeignLink);
      EXPECT_EQ(Session.LastErrorPath, planted);
      EXPECT_EQ(ReadFileBytes(home / "victim.wav"), kOld);
      EXPECT_TRUE(std::filesystem::is_symlink(planted));
      ExpectUnsaved(working);
    }
  }
}

// A link put at the name of the program's own temporary working file is neither copied
// through nor moved into the user's place; the user's own file opened in place may be a link
// of the user's, and is saved from as usual.
TEST_F(SaveFileTest, ALinkAtTheTemporaryWorkingFilesNameIsNeverSaved) {
  const Bytes other = {'o', 't', 'h', 'e', 'r'};
  for (bool acrossFileSystems : {false, true}) {
    SCOPED_TRACE(acrossFileSystems ? "copy" : "rename");
    WriteFileBytes(home / "old.wav", kOld);
    WriteFileBytes(home / "elsewhere.wav", other);
    std::string working = Working(false);
    ASSERT_EQ(std::remove(working.c_str()), 0);
    ASSERT_EQ(::symlink((home / "elsewhere.wav").c_str(), working.c_str()), 0);
    if (acrossFileSystems) InjectFileFailure(EXDEV, FileCallKind::Rename);
    ErrorCode result = Save(home / "old.wav");
    ClearFileFailure();
    EXPECT_EQ(result, ErrorCode::System);
    EXPECT_EQ(Words(result), "Not a regular file (a link, pipe or device)");
    EXPECT_FALSE(std::filesystem::is_symlink(home / "old.wav"));
    EXPECT_EQ(ReadFileBytes(home / "old.wav"), kOld);
    EXPECT_EQ(ReadFileBytes(home / "elsewhere.wav"), other);
    EXPECT_TRUE(std::filesystem::is_symlink(working));
    EXPECT_EQ(TestDocument().WorkingFilePath, working);
    EXPECT_EQ(TestDocument().Modified, 1);
    std::remove(working.c_str());
  }
  // The user's own take.wav is the user's link to real.wav: Save As copies what it leads to.
  std::string own = Working(true);
  ASSERT_EQ(std::rename(own.c_str(), (home / "real.wav").c_str()), 0);
  ASSERT_EQ(::symlink((home / "real.wav").c_str(), own.c_str()), 0);
  EXPECT_EQ(Save(home / "copy.wav"), ErrorCode::None);
  EXPECT_EQ(ReadFileBytes(home / "copy.wav"), Contents());
  EXPECT_EQ(ReadFileBytes(home / "real.wav"), Contents());
}

TEST_F(SaveFileTest, AFileTheUserMadeReadOnlyIsNotReplaced) {
  for (bool usersOwn : {false, true}) {
    SCOPED_TRACE(usersOwn ? "copy" : "rename");
    WriteFileBytes(home / "kept.wav", kOld);
    ASSERT_EQ(::chmod((home / "kept.wav").c_str(), 0444), 0);
    std::string working = Working(usersOwn);
    EXPECT_EQ(Save(home / "kept.wav"), ErrorCode::ReadOnlyFile);
    EXPECT_EQ(Session.LastErrorPath, home / "kept.wav");
    EXPECT_EQ(ReadFileBytes(home / "kept.wav"), kOld);
    EXPECT_EQ(ModeOf(home / "kept.wav"), 0444u);
    ExpectUnsaved(working);
    ::chmod((home / "kept.wav").c_str(), 0644);
  }
}

TEST_F(SaveFileTest, ACopyAcrossFileSystemsRemovesWhatAKilledOneLeftButNotOneInProgress) {
  WriteFileBytes(home / "old.wav", kOld);
  // A leftover of a save that was killed, and the copy of a save still running (its lock held).
  WriteFileBytes(home / ".old.wav.sonitrek-partial-Ab3dE9", {1, 2});
  std::string running;
  OwnedFile held = CreateLockedUniqueFile(home.path(), ".other.wav.sonitrek-partial-", running);
  ASSERT_NE(held, kNoFile);
  Working(false);
  InjectFileFailure(EXDEV, FileCallKind::Rename);
  EXPECT_EQ(Save(home / "old.wav"), ErrorCode::None);
  EXPECT_EQ(ReadFileBytes(home / "old.wav"), Contents());
  EXPECT_EQ(home.Names(), (std::vector<std::string>{NamePart(running), "old.wav"}));
  held.Close();
}

TEST_F(SaveFileTest, ACopyInProgressHasAHiddenNameThatSaysWhatItIs) {
  // The copy fails while it is written: the unfinished file is there at that moment.
  WriteFileBytes(home / "old.wav", kOld);
  Working(true);
  std::vector<std::string> during;
  InjectFileFailure(ENOSPC, FileCallKind::Write);
  struct Look {
    const ScopedTempDir& home;
    std::vector<std::string>& names;
  } look{home, during};
  SetFileFailureHook([](void* c) { static_cast<Look*>(c)->names = static_cast<Look*>(c)->home.Names(); }, &look);
  EXPECT_EQ(Save(home / "old.wav"), ErrorCode::System);
  SetFileFailureHook(nullptr, nullptr);
  ASSERT_EQ(during.size(), 3u);  // the user's take.wav, old.wav and the unfinished copy
  EXPECT_TRUE(WildcardMatch(".old.wav.sonitrek-partial-??????", during[0])) << during[0];
  EXPECT_EQ(home.Names(), (std::vector<std::string>{"old.wav", "take.wav"}));
}

TEST_F(SaveFileTest, DeleteRemovesTheFileOrSaysWhyNot) {
  WriteFileBytes(home / "gone.wav", kOld);
  EXPECT_EQ(DeleteUserFile(home / "gone.wav"), ErrorCode::None);
  EXPECT_TRUE(home.Names().empty());
  ErrorCode result = DeleteUserFile(home / "gone.wav");
  int error = errno;
  EXPECT_EQ(result, ErrorCode::System);
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
