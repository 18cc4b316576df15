// Files put at the names the program uses in its temp directory, which other users may share:
// a link at a working copy's name, another user's well-formed clipboard. They are refused with
// a message, never read through, removed or written, and the user's work stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "edit/clipboard.h"
#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_keys.h"
#include "session/error_codes.h"
#include "support/error_code_print.h"
#include "support/kit_edit_fixture.h"
#include "support/test_document.h"
#include "ui/clipboard_info.h"
#include "ui/edit_commands.h"
#include "ui/transform_commands.h"

namespace {

struct Command {
  const char* name;
  std::function<bool()> run;
};

// Every command that reads the working file's samples.
const Command kReadingTheWorkingFile[] = {
    {"Cut", Cut},
    {"Copy", Copy},
    {"Paste", Paste},
    {"Mix Paste", MixPaste},
    {"Delete", DeleteSelection},
    {"Erase", Erase},
    {"Trim", Trim},
    {"Insert Silence", [] { return InsertSilenceOf(25); }},
    {"Find Peak", FindPeakCommand},
    {"Normalize", NormalizeCommand},
    {"Scale", [] {
       KitHeadlessPushText("0.5");
       KitHeadlessPushKey(kKeyEnter);
       return ScaleCommand();
     }},
};

uid_t OwnerOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : uid_t(-1);
}

class PlantedFilesTest : public KitEditTest {
 protected:
  // A working copy, an undo file and a clipboard, all the program's own temp files.
  void Prepare() {
    StartOver();
    UseWorkingFile(PcmWav(1, 11025, 8, SamplePattern(1000, 1)), Format(FileKindWav, 11025, 8, 0), 1000);
    TestDocument().UndoFilePath = dir / "stkundo01";
    TestDocument().UndoAvailable = 1;
    WriteFileBytes(TestDocument().UndoFilePath, PcmWav(1, 11025, 8, SamplePattern(500, 2)));
    PutClipboard(ClipboardFile("", 0, 30, 0, 0, 11025, 8, 0, 1, SamplePattern(30, 3)));
    Session.PasteAvailable = 1;
    Select(100, 200);
  }
};

TEST_F(PlantedFilesTest, ALinkAtAWorkingCopysNameIsRefusedAndNothingIsLost) {
  for (const Command& c : kReadingTheWorkingFile) {
    SCOPED_TRACE(c.name);
    Prepare();
    // The working copy replaced by a link to another file: never read as the user's work.
    Bytes elsewhere = PcmWav(1, 11025, 8, SamplePattern(1000, 9));
    WriteFileBytes(home / "elsewhere.wav", elsewhere);
    std::string working = TestDocument().WorkingFilePath, undo = TestDocument().UndoFilePath;
    ASSERT_EQ(std::remove(working.c_str()), 0);
    ASSERT_EQ(::symlink((home / "elsewhere.wav").c_str(), working.c_str()), 0);
    Bytes clipboard = Clipboard(), undoBytes = ReadFileBytes(undo);
    EXPECT_FALSE(c.run());
    EXPECT_TRUE(Shown("Not a regular file (a link, pipe or device)"));
    EXPECT_EQ(ReadFileBytes(home / "elsewhere.wav"), elsewhere);
    EXPECT_EQ(TestDocument().WorkingFilePath, working);
    EXPECT_EQ(TestDocument().UndoFilePath, undo);
    EXPECT_EQ(ReadFileBytes(undo), undoBytes);
    EXPECT_EQ(TestDocument().UndoAvailable, 1);
    EXPECT_EQ(TestDocument().Modified, 0);
    if (ClipboardExists()) {
      EXPECT_EQ(Clipboard(), clipboard);
    }
    ExpectOnlySessionFiles();
  }
}

TEST_F(PlantedFilesTest, AnotherUsersClipboardIsNoClipboardAndIsLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  Prepare();
  // Well formed, of the working file's own layout, but another user's.
  std::string path = dir / "~STKCLIP.TMP";
  Bytes planted = ClipboardFile("X", 0, 30, 0, 0, 11025, 8, 0, 1, SamplePattern(30, 7));
  PutClipboard(planted);
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  Bytes working = Working();

  EXPECT_EQ(ClipboardFrameCount(), -1);
  ClipboardHeader header;
  EXPECT_FALSE(ReadClipboardHeader(header));
  EXPECT_FALSE(ClipboardInfoCommand());
  EXPECT_TRUE(SawAt(5, 20, {" The Clipboard is empty. "}));
  for (const Command& c : {Command{"Paste", Paste}, Command{"Mix Paste", MixPaste}}) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.run());
    EXPECT_EQ(Session.LastError, ErrorCode::ClipboardEmpty);
    EXPECT_EQ(Working(), working);
  }
  // A copy would have to remove it first: it is named instead, and stays.
  screens.clear();
  EXPECT_FALSE(Copy());
  EXPECT_EQ(Session.LastError, ErrorCode::ClipboardNameTaken);
  EXPECT_TRUE(Shown(path));
  DeleteClipboardFile();  // as at the end of the run
  EXPECT_EQ(ReadFileBytes(path), planted);
  EXPECT_EQ(OwnerOf(path), 65534u);
  EXPECT_EQ(Working(), working);
  EXPECT_EQ(TestDocument().Modified, 0);
}

}  // namespace
