// File > Open and File > Delete, driven through the file browser on the headless kit.
#include "ui/file_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_failure.h"
#include "platform/files.h"
#include "platform/layouts/sound_header.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/headless_kit.h"
#include "support/key_steps.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "support/test_files.h"
#include "support/voc_fixtures.h"

namespace {

constexpr int kTab = kKeyTab, kEnter = kKeyEnter, kDown = kKeyDown, kEscape = kKeyEscape;
// From the name entry: to the format entry, switch All formats to WAV to VOC, leave it with Tab
// (now in the Directories), then Tab twice to the Files list.
const std::vector<int> kSwitchToVocThenFiles = {kTab, kTab, kKeySpace, kKeySpace, kTab, kTab, kTab};

class FileCommandsTest : public HeadlessKitTest {
 protected:
  void SetUp() override {
    HeadlessKitTest::SetUp();
    ResetSessionState();
    std::filesystem::create_directory(dir / "tmp");
    std::filesystem::create_directory(dir / "snd");
    Session.StartDir = dir.path();
    Session.TempDir = dir / "tmp/";
    Session.WorkDir = dir / "snd/";
    // The working file: the user's own 8-bit mono WAV file, outside the work directory.
    oldFile = dir / "old.wav";
    WriteFileBytes(oldFile, PcmWav(1, 11025, 8, Bytes(100, 0x80)));
    TestDocument().WorkingFilePath = oldFile;
    TestDocument().DisplayName = oldFile;
    TestDocument().KeepWorkingFile = 1;
    Session.CurrentFormat.sampleRate = 11025;
    Session.CurrentFormat.bitsPerSample = 8;
    Session.CurrentFormat.fileKind = FileKindWav;
    Session.DefaultFormat = Session.CurrentFormat;
    TestDocument().WorkingHeader = CreateSoundHeader(FileKindWav, 0, false, 11025, 8, 0);
    Session.MainScreenUp = 1;
  }
  void TearDown() override {
    TestDocument().WorkingHeader.reset();
    ResetSessionState();
    HeadlessKitTest::TearDown();
  }

  // Searches every recorded screen, since a question or message may be gone again by the last one.
  static bool EverShown(const KeySteps& steps, const std::string& text) {
    for (const ScreenShot& shot : steps.shots()) {
      if (shot.Shows(text)) return true;
    }
    return false;
  }

  ScopedCurrentDirectory cwd;
  ScopedTempDir dir;
  std::string oldFile;
};

// --- Delete --------------------------------------------------------------------------------

TEST_F(FileCommandsTest, DeleteRemovesTheChosenFileOnlyWhenTheAnswerIsYes) {
  struct Case {
    std::vector<int> keys;
    bool asked, deleted;
    const char* what;
  } cases[] = {
      {{kTab, kEnter, kEnter}, true, true, "yes, the first choice"},
      {{kTab, kEnter, kDown, kEnter}, true, false, "no"},
      {{kTab, kEnter, kEscape}, true, false, "Escape at the question"},
      {{kEscape}, false, false, "Escape in the browser"},
      // Ctrl+C as Escape: what follows it would delete the file if it were read
      {{kTab, kEnter, KitCharKey(0x03), kEnter}, true, false, "Ctrl+C at the question"},
      {{KitCharKey(0x03), kTab, kEnter, kEnter}, false, false, "Ctrl+C in the browser"},
  };
  for (const Case& c : cases) {
    std::string take = dir / "snd/take.wav";
    WriteFileBytes(take, {1, 2, 3});
    KeySteps steps(c.keys);
    DeleteFileCommand();
    EXPECT_TRUE(steps.shots()[0].Shows(" Delete a File")) << c.what;
    EXPECT_EQ(EverShown(steps, "Are you sure you want to delete"), c.asked) << c.what;
    EXPECT_EQ(EverShown(steps, "take.wav? "), c.asked) << c.what;
    EXPECT_EQ(StatPath(take).exists, !c.deleted) << c.what;
    EXPECT_EQ(Session.MainScreenUp, 1) << c.what;
    EXPECT_EQ(TestDocument().WorkingFilePath, oldFile) << c.what;
  }
}

// A file that cannot be deleted is named once with the system's reason, and stays.
TEST_F(FileCommandsTest, AFailedDeleteIsReportedOnceAndTheFileStays) {
  WriteFileBytes(dir / "snd/take.wav", {1, 2});
  WriteFileBytes(dir / "snd/other.wav", {3});
  InjectFileFailure(EACCES, FileCallKind::Delete);
  KeySteps steps({kTab, kEnter, kEnter});  // the first file, then yes
  DeleteFileCommand();
  ClearFileFailure();
  const std::string report = " Cannot delete other.wav: Permission denied ";
  int reports = 0;
  for (const ScreenShot& shot : steps.shots()) reports += shot.Shows(report) ? 1 : 0;
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(ReadFileBytes(dir / "snd/other.wav"), Bytes({3}));
  EXPECT_EQ(ReadFileBytes(dir / "snd/take.wav"), Bytes({1, 2}));
  EXPECT_EQ(Session.MainScreenUp, 1);
}

TEST_F(FileCommandsTest, TheDeleteQuestionShowsTheNameAndBothChoices) {
  WriteFileBytes(dir / "snd/take.wav", {1});
  KeySteps steps({kTab, kEnter, kDown});
  DeleteFileCommand();
  ASSERT_EQ(steps.shots().size(), 4u);
  const ScreenShot& question = steps.shots()[2];
  EXPECT_TRUE(question.Shows("Are you sure you want to delete"));
  EXPECT_TRUE(question.Shows("take.wav? "));
  EXPECT_TRUE(question.Shows("    yes                    "));
  EXPECT_TRUE(question.Shows("    no              "));
  EXPECT_FALSE(question.Shows(dir / "snd/take.wav"));  // the name alone, not the path
}

TEST_F(FileCommandsTest, DeleteKeepsASwitchedKindForNewFilesOnly) {
  WriteFileBytes(dir / "snd/a.voc", {1});
  KeySteps steps(kSwitchToVocThenFiles + std::vector<int>{kEnter, kDown, kEnter});  // "no"
  DeleteFileCommand();
  EXPECT_TRUE(EverShown(steps, "a.voc? "));
  EXPECT_TRUE(StatPath(dir / "snd/a.voc").exists);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
  EXPECT_EQ(Session.DefaultFormat.fileKind, FileKindVoc);
}

// --- Open ----------------------------------------------------------------------------------

// Open lists every file of the work directory that Sonitrek opens, whatever the working file's
// kind: its own kinds and those the import converts.
TEST_F(FileCommandsTest, OpenStartsInTheWorkDirectoryListingEveryFileItOpens) {
  WriteFileBytes(dir / "snd/b.voc", {1});
  WriteFileBytes(dir / "snd/a.wav", {1});
  WriteFileBytes(dir / "snd/c.flac", {1});
  WriteFileBytes(dir / "snd/d.txt", {1});
  Session.CurrentFormat.fileKind = FileKindVoc;
  KeySteps steps({});
  OpenFileCommand();
  const ScreenShot& shot = steps.Last();
  EXPECT_TRUE(shot.Shows(" Open a File"));
  EXPECT_TRUE(shot.Shows("Current Directory: " + dir / "snd/"));
  EXPECT_EQ(shot.Text(8, 4, 8), " a.wav  ");
  EXPECT_EQ(shot.Text(9, 4, 8), " b.voc  ");
  EXPECT_EQ(shot.Text(10, 4, 8), " c.flac ");
  EXPECT_EQ(shot.Text(11, 4, 8), "        ");
  EXPECT_EQ(shot.Text(8, 23, 24), "File format: All formats");
  EXPECT_EQ(Session.MainScreenUp, 1);
}

TEST_F(FileCommandsTest, OpenCancelledAtSaveChangesShowsNoBrowser) {
  TestDocument().Modified = 1;
  KeySteps steps({kEscape});
  OpenFileCommand();
  EXPECT_TRUE(steps.shots()[0].Shows("Save changes?"));
  EXPECT_FALSE(EverShown(steps, " Open a File"));
  EXPECT_EQ(Session.MainScreenUp, 1);  // the main screen was never closed
  EXPECT_EQ(TestDocument().Modified, 1);
}

TEST_F(FileCommandsTest, OpenCancelledKeepsTheWorkingKindAndGivesNewFilesTheSwitchedOne) {
  KeySteps steps(kSwitchToVocThenFiles + std::vector<int>{kEscape});
  OpenFileCommand();
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
  EXPECT_EQ(Session.DefaultFormat.fileKind, FileKindVoc);
  EXPECT_EQ(TestDocument().WorkingFilePath, oldFile);
  EXPECT_EQ(Session.MainScreenUp, 1);

  // Without a switch, new files keep a kind of their own.
  Session.DefaultFormat.fileKind = FileKindVoc;
  KeySteps cancel({kEscape});
  OpenFileCommand();
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
  EXPECT_EQ(Session.DefaultFormat.fileKind, FileKindVoc);
}

TEST_F(FileCommandsTest, OpenLoadsTheChosenFile) {
  Session.DriverPresent = 1;
  std::string take = dir / "snd/take.wav";
  WriteFileBytes(take, PcmWav(2, 22050, 16, Bytes(4 * 22050, 0x80)));
  KeySteps steps({kTab, kEnter});
  OpenFileCommand();
  EXPECT_EQ(TestDocument().WorkingFilePath, take);
  EXPECT_EQ(TestDocument().DisplayName, take);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 22050u);
  EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 16);
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 22050);
  EXPECT_EQ(Session.MainScreenUp, 1);
  EXPECT_EQ(GetPlayPosition(), 0);
}

TEST_F(FileCommandsTest, OpenAfterASwitchLoadsAFileOfTheOtherKind) {
  Session.DriverPresent = 1;
  std::string one = dir / "snd/one.voc";
  WriteFileBytes(one, OneBlockVoc(100, false));
  KeySteps steps(kSwitchToVocThenFiles + std::vector<int>{kEnter});
  OpenFileCommand();
  EXPECT_EQ(TestDocument().WorkingFilePath, one);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 11111u);
  EXPECT_EQ(Session.DefaultFormat.fileKind, FileKindVoc);
}

TEST_F(FileCommandsTest, AChosenFileThatIsNotLoadedLeavesTheWorkingKindAsItWas) {
  // A ".voc" file that is no sound file at all: no conversion is offered, it is called corrupt
  // at once, so the old WAV working file stays, and so must the kind in its format record.
  Session.DriverPresent = 1;
  WriteFileBytes(dir / "snd/odd.voc", {'n', 'o', 't', ' ', 'V', 'O', 'C'});
  KeySteps steps(kSwitchToVocThenFiles + std::vector<int>{kEnter, kEnter});
  OpenFileCommand();
  EXPECT_TRUE(EverShown(steps, "Corrupt file - cannot open"));
  EXPECT_FALSE(EverShown(steps, "Do you want to convert"));
  EXPECT_EQ(TestDocument().WorkingFilePath, oldFile);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
  EXPECT_EQ(Session.DefaultFormat.fileKind, FileKindVoc);
}

}  // namespace
