// Saving on the headless kit: the one report of a failed save, and the Save As dialog with its
// questions.
#include "ui/save.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "edit/open_sound_file.h"
#include "edit/undo.h"
#include "platform/file_failure.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/seen_files.h"
#include "soundfile/temp_files.h"
#include "support/error_code_print.h"
#include "support/shell_fixture.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "ui/critical_error.h"
#include "ui/main_screen.h"
#include "ui/main_screen_windows.h"

namespace {

// Stands for whatever was at the target before a save. It is 3 bytes long where Contents() is 100,
// so one comparison tells whether the target was replaced or left alone.
const Bytes kOld = {'o', 'l', 'd'};

// True when one of the screen rows holds the text.
bool OnAnyRow(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& row : rows)
    if (row.find(text) != std::string::npos) return true;
  return false;
}

// Turns text into one key per char, not per character, so it suits plain ASCII names and paths.
std::vector<int> Typed(const std::string& text) {
  std::vector<int> keys;
  for (char c : text) keys.push_back(KitCharKey(char32_t(c)));
  return keys;
}

// Lets a test write typed text followed by special keys as one sequence. The right-hand side has
// to be spelled std::vector<int>{...}, since a bare braced list cannot be an operand of +.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class SaveTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    TestDocument().Modified = 1;
  }
  // A working file holding bytes 0..99 (a temporary file, or the user's own file in home).
  std::string Working(bool usersOwn, const std::string& name = "take.wav") {
    std::string path = UseWorkingFile(0, usersOwn, name);
    WriteFileBytes(path, Contents());
    return path;
  }
  static Bytes Contents() {
    Bytes b;
    for (int i = 0; i < 100; ++i) b.push_back(uint8_t(i));
    return b;
  }
  // Remembers the first screen on which text appears (the kit waiting for a key).
  void WatchFor(const std::string& text, std::vector<int> keys, std::vector<std::string>& rows) {
    StepWhenKeysRunOut(std::move(keys), [text, &rows](size_t) {
      if (rows.empty() && OnScreen(text)) rows = Screen();
    });
  }
};

// Save's one report of a failed save (the file work itself: tests/edit/save_file_test.cpp):
// the system's words, or the file a refusal names; the disk's full and refused renames go to
// Save As, as every failure does.
TEST_F(SaveTest, AFailedSaveIsReportedInItsWordsAndGoesToSaveAs) {
  struct Case {
    const char* name;
    bool usersOwn;
    int error;  // injected into the call below; 0: the target is read-only
    FileCallKind call;
    std::string words;
  } cases[] = {
      {"rename", false, EACCES, FileCallKind::Rename, "Permission denied"},
      {"copy", true, ENOSPC, FileCallKind::Write, "No space left on device"},
      {"read-only", false, 0, FileCallKind::Any, home / "old.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(home / "old.wav", kOld);
    if (c.error == 0) {
      ASSERT_EQ(::chmod((home / "old.wav").c_str(), 0444), 0);
    }
    Working(c.usersOwn, "orig.wav");
    TestDocument().DisplayName = home / "old.wav";
    if (c.error != 0) InjectFileFailure(c.error, c.call);
    std::vector<std::string> rows, unable, saveAs;
    StepWhenKeysRunOut({kKeyEnter, kKeyEnter, kKeyEscape}, [&](size_t step) {
      (step == 0 ? rows : step == 1 ? unable : saveAs) = Screen();
    });
    EXPECT_EQ(SaveAction(3), 3);
    ClearFileFailure();
    EXPECT_TRUE(OnAnyRow(rows, c.words));
    EXPECT_TRUE(OnAnyRow(unable, "Unable to save file."));
    EXPECT_TRUE(OnAnyRow(saveAs, "File name:"));
    EXPECT_EQ(ReadFileBytes(home / "old.wav"), kOld);
    EXPECT_EQ(TestDocument().Modified, 1);
    ::chmod((home / "old.wav").c_str(), 0644);
    std::filesystem::remove(home / "orig.wav");
  }
}

TEST_F(SaveTest, AbortedDiskPromptFailsWithoutAMessage) {
  SetCriticalErrorPrompt(CriticalErrorHandler);
  std::string working = Working(false);
  TestDocument().DisplayName = home / "new.wav";
  std::vector<std::string> rows;
  KitHeadlessPushKey(KitCharKey('a'));  // the answer to the disk prompt
  StepWhenKeysRunOut({kKeyEnter}, [&](size_t) { rows = Screen(); });
  InjectFileFailure(EIO, FileCallKind::Rename);
  SaveAction(3);
  EXPECT_TRUE(OnAnyRow(rows, "Unable to save file.")) << "the first box after the prompt";
  EXPECT_EQ(Session.CriticalAbort, 0);
  EXPECT_EQ(ReadFileBytes(working), Contents());
  EXPECT_FALSE(std::filesystem::exists(home / "new.wav"));
}

TEST_F(SaveTest, ExtensionRuleWorksOnTheFileNameOnly) {
  struct Case {
    const char* path;
    int16_t kind;
    const char* expected;
  };
  // Only the last dot of the file name counts: the dots in my.songs and a.b are left alone, and
  // take.tar.wav becomes take.tar.voc. A dot that starts the name begins no extension, so .hidden
  // gains .wav, while .hidden.voc has its .voc replaced. A wrong extension is replaced in lower
  // case, as in take.WAV to take.voc.
  for (Case c : {Case{"/h/my.songs/take", FileKindWav, "/h/my.songs/take.wav"},
                 Case{"/h/my.songs/take.voc", FileKindWav, "/h/my.songs/take.wav"},
                 Case{"/h/a.b/take.tar.wav", FileKindVoc, "/h/a.b/take.tar.voc"},
                 Case{"take", FileKindVoc, "take.voc"}, Case{"/h/.hidden", FileKindWav, "/h/.hidden.wav"},
                 Case{"/h/.hidden.voc", FileKindWav, "/h/.hidden.wav"},
                 // an extension that names the kind is kept in its own case
                 Case{"/h/take.wav", FileKindWav, "/h/take.wav"}, Case{"/h/take.Wav", FileKindWav, "/h/take.Wav"},
                 Case{"/h/TAKE.WAV", FileKindWav, "/h/TAKE.WAV"}, Case{"/h/take.VOC", FileKindVoc, "/h/take.VOC"},
                 Case{"/h/take.WAV", FileKindVoc, "/h/take.voc"}, Case{"/h/take.aiff", FileKindWav, "/h/take.wav"},
                 Case{"/h/take.wave", FileKindWav, "/h/take.wav"}}) {
    EXPECT_EQ(WithKindExtension(c.path, c.kind), c.expected) << c.path;
  }
}

// Adds what the dialogs need: a temporary working file, so that a save goes by rename, and a
// painted main screen for the windows to be drawn over.
class SaveAsTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    Working(false);
    BuildMainScreen();
    PaintMainScreen();
  }
};

TEST_F(SaveAsTest, DialogShowsTheNameFieldAndATypedNameGetsTheKindsExtension) {
  std::filesystem::create_directory(home / "my.songs");
  std::string label, frame;
  uint8_t attr = 0;
  StepWhenKeysRunOut(Typed(home / "my.songs/song") + std::vector<int>{kKeyEnter}, [&](size_t step) {
    if (step > 0) return;
    label = Text(3, 1, 11);
    frame = Text(2, 0, 2) + Text(4, 41, 1);
    attr = Attr(3, 1);
  });
  EXPECT_EQ(SaveAsAction(3), 4);
  EXPECT_EQ(label, "File name: ");
  EXPECT_EQ(frame, "┌─┘");  // 1 x 40 at row 3, column 1, single-line frame
  EXPECT_EQ(attr, 0x70);
  EXPECT_EQ(TestDocument().DisplayName, home / "my.songs/song.wav");
  EXPECT_EQ(ReadFileBytes(home / "my.songs/song.wav"), Contents());
  EXPECT_EQ(TakeChosenCommand(), CmdSaveAs);  // for the main loop to run after the pull-down
  EXPECT_EQ(Session.SaveCancelled, 0);
  EXPECT_TRUE(OnScreen("Sonitrek  song.wav"));
}

TEST_F(SaveAsTest, ProposedNameTakesTheWorkingFilesKind) {
  struct Case {
    const char* shown;
    int16_t kind;
    const char* saved;
  };
  std::filesystem::create_directory(home / "my.songs");
  for (Case c : {Case{"my.songs/take", FileKindWav, "my.songs/take.wav"},
                 Case{"my.songs/other.voc", FileKindWav, "my.songs/other.wav"},
                 Case{"my.songs/take.wav", FileKindVoc, "my.songs/take.voc"},
                 Case{"my.songs/Take.WAV", FileKindWav, "my.songs/Take.WAV"}}) {
    Session.CurrentFormat.fileKind = c.kind;
    TestDocument().DisplayName = home / c.shown;
    Working(true, "orig.wav");
    KitHeadlessPushKey(kKeyEnter);
    SaveAsAction(3);
    EXPECT_EQ(TestDocument().DisplayName, home / c.saved);
    EXPECT_EQ(ReadFileBytes(home / c.saved), Contents()) << c.saved;
  }
}

TEST_F(SaveAsTest, ExistingFileIsReplacedOnlyAfterYes) {
  WriteFileBytes(home / "old.WAV", kOld);
  TestDocument().DisplayName = home / "old.WAV";
  std::vector<std::string> rows;
  std::vector<uint8_t> attrs;
  StepWhenKeysRunOut({kKeyEnter, kKeyDown, kKeyEnter, kKeyEscape}, [&](size_t) {
    if (rows.empty() && OnScreen("Overwrite existing file?")) {
      rows = {Text(3, 3, 24), Text(4, 3, 22), Text(5, 3, 14)};
      attrs = {Attr(3, 3), Attr(4, 3), Attr(5, 3)};
    }
  });
  SaveAsAction(3);
  EXPECT_EQ(rows, (std::vector<std::string>{"Overwrite existing file?", "    yes               ", "    no        "}));
  EXPECT_EQ(attrs, (std::vector<uint8_t>{0x70, 0x07, 0x70}));  // the first choice highlighted
  EXPECT_EQ(ReadFileBytes(home / "old.WAV"), kOld);  // "no", then Escape in the name field
  EXPECT_EQ(Session.SaveCancelled, 1);
  EXPECT_EQ(TestDocument().DisplayName, home / "old.WAV");
  EXPECT_EQ(TestDocument().Modified, 1);

  StepWhenKeysRunOut({kKeyEnter, kKeyEnter}, [](size_t) {});
  SaveAsAction(3);
  EXPECT_EQ(ReadFileBytes(home / "old.WAV"), Contents());
  EXPECT_EQ(Session.SaveCancelled, 0);
  EXPECT_EQ(TestDocument().Modified, 0);
}

TEST_F(SaveAsTest, TheOverwriteQuestionNamesTheFileALinkLeadsTo) {
  WriteFileBytes(home / "real.WAV", kOld);
  std::filesystem::create_symlink(home / "real.WAV", home / "link.WAV");
  TestDocument().DisplayName = home / "link.WAV";
  std::vector<std::string> rows;
  StepWhenKeysRunOut({kKeyEnter, kKeyDown, kKeyEnter, kKeyEscape}, [&](size_t) {
    if (rows.empty() && OnScreen("Overwrite existing file?")) rows = {Text(3, 3, 24), Text(4, 3, 60)};
  });
  SaveAsAction(3);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "Overwrite existing file?");
  EXPECT_EQ(rows[1].find(home / "real.WAV"), 0u) << rows[1];
  EXPECT_EQ(ReadFileBytes(home / "real.WAV"), kOld);
}

TEST_F(SaveAsTest, SaveOverAReadOnlyFileIsRefusedAndGoesToSaveAs) {
  WriteFileBytes(home / "kept.wav", kOld);
  ASSERT_EQ(::chmod((home / "kept.wav").c_str(), 0444), 0);
  TestDocument().DisplayName = home / "kept.wav";
  std::vector<std::string> refused, unable, dialog;
  StepWhenKeysRunOut({kKeyEnter, kKeyEnter, kKeyEscape}, [&](size_t) {
    if (refused.empty() && OnScreen("read-only")) refused = Screen();
    if (unable.empty() && OnScreen("Unable to save file.")) unable = Screen();
    if (dialog.empty() && OnScreen("File name:")) dialog = Screen();
  });
  EXPECT_EQ(SaveAction(3), 3);
  EXPECT_FALSE(refused.empty());
  EXPECT_FALSE(unable.empty());
  EXPECT_FALSE(dialog.empty()) << "Save As follows";
  EXPECT_EQ(ReadFileBytes(home / "kept.wav"), kOld);
  EXPECT_EQ(Session.SaveCancelled, 1);
  EXPECT_EQ(TestDocument().Modified, 1);
}

TEST_F(SaveAsTest, NameInAMissingDirectoryIsNotAValidPath) {
  std::string message;
  StepWhenKeysRunOut(Typed(home / "nodir/x") + std::vector<int>{kKeyEnter, kKeyEnter, kKeyEscape}, [&](size_t) {
    if (message.empty() && OnScreen("Not a valid path.")) message = Text(3, 3, 17);
  });
  SaveAsAction(3);
  EXPECT_EQ(message, "Not a valid path.");  // at row 3, column 3
  EXPECT_EQ(Session.SaveCancelled, 1);
  EXPECT_EQ(TestDocument().DisplayName, "");
  EXPECT_FALSE(std::filesystem::exists(home / "nodir"));
}

TEST_F(SaveAsTest, EscapePutsTheNameBack) {
  TestDocument().DisplayName = home / "take.voc";
  KitHeadlessPushKey(kKeyEscape);
  EXPECT_EQ(SaveAsAction(3), 4);
  EXPECT_EQ(Session.SaveCancelled, 1);
  EXPECT_EQ(TestDocument().DisplayName, home / "take.voc");
  EXPECT_EQ(home.Names(), std::vector<std::string>{});
}

TEST_F(SaveAsTest, SaveWithANameSavesThereAndFallsBackToSaveAsOnFailure) {
  TestDocument().DisplayName = home / "direct.wav";
  EXPECT_EQ(SaveAction(3), 3);
  EXPECT_EQ(TakeChosenCommand(), CmdSave);
  EXPECT_EQ(ReadFileBytes(home / "direct.wav"), Contents());

  Working(false);
  TestDocument().DisplayName = home / "nodir/x.wav";
  std::vector<std::string> rows;
  WatchFor("Unable to save file.", {kKeyEnter, kKeyEscape}, rows);
  EXPECT_EQ(SaveAction(3), 3);
  EXPECT_FALSE(rows.empty());
  EXPECT_EQ(Session.SaveCancelled, 1);
}

TEST_F(SaveAsTest, SaveChangesAsksOnlyWhenModified) {
  TestDocument().Modified = 0;
  EXPECT_EQ(SaveChangesPrompt(), 0);
  EXPECT_EQ(KitHeadlessKeysLeft(), 0);

  struct Case {
    std::vector<int> keys;
    int result;
  };
  // Escape; "no"; "yes" then Escape in the name field; "yes" with a name typed.
  for (const Case& c : {Case{{kKeyEscape}, 1}, Case{{kKeyDown, kKeyEnter}, 0},
                        Case{{kKeyEnter, kKeyEscape}, 1},
                        Case{std::vector<int>{kKeyEnter} + Typed(home / "kept") + std::vector<int>{kKeyEnter}, 0}}) {
    TestDocument().Modified = 1;
    TestDocument().DisplayName.clear();
    std::vector<std::string> rows;
    WatchFor("Save changes?", c.keys, rows);
    EXPECT_EQ(SaveChangesPrompt(), c.result);
    EXPECT_FALSE(rows.empty());
  }
  EXPECT_EQ(ReadFileBytes(home / "kept.wav"), Contents());
}

TEST_F(SaveAsTest, BlanksAroundATypedNameAreDropped) {
  StepWhenKeysRunOut(Typed("  " + home / "my song  ") + std::vector<int>{kKeyEnter}, [](size_t) {});
  SaveAsAction(3);
  EXPECT_EQ(TestDocument().DisplayName, home / "my song.wav");
  EXPECT_EQ(home.Names(), std::vector<std::string>{"my song.wav"});
  EXPECT_EQ(ReadFileBytes(home / "my song.wav"), Contents());
}

TEST_F(SaveAsTest, SavingAnEditedFileUnderItsOwnNameReplacesItWhateverTheCaseOfItsExtension) {
  // The proposed name is the file's own: "Overwrite existing file?", yes, and no second file
  // beside it that differs only in case.
  for (const char* name : {"take.wav", "Take.Wav"}) {
    WriteFileBytes(home / name, kOld);
    TestDocument().DisplayName = home / name;
    Working(false);
    std::vector<std::string> rows;
    WatchFor("Overwrite existing file?", {kKeyEnter, KitCharKey(U'y')}, rows);
    SaveAsAction(3);
    EXPECT_FALSE(rows.empty()) << name;
    EXPECT_EQ(TestDocument().DisplayName, home / name);
    EXPECT_EQ(ReadFileBytes(home / name), Contents()) << name;
    EXPECT_EQ(home.Names(), std::vector<std::string>{name});
    std::filesystem::remove(home / name);
  }
}

// An imported copy may hold less than the file it came from (24 bits, metadata chunks): its
// first Save goes through Save As with that name, and replacing the file asks first.
TEST_F(SaveAsTest, FirstSaveOfAnImportedCopyAsksForTheNameAndBeforeReplacingTheOriginal) {
  std::string original = home / "take.WAV";
  WriteFileBytes(original, kOld);
  TestDocument().DisplayName = original;
  TestDocument().SaveAsFirst = 1;
  std::vector<std::string> seen;
  StepWhenKeysRunOut({kKeyEscape}, [&](size_t) { seen = Screen(); });
  SaveAction(3);
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& row) {
    return row.find("File name: ") != std::string::npos;
  }));
  EXPECT_EQ(ReadFileBytes(original), kOld);  // escaped: nothing written
  EXPECT_EQ(Session.SaveCancelled, 1);
  EXPECT_EQ(TestDocument().DisplayName, original);

  std::vector<std::string> rows;
  WatchFor("Overwrite existing file?", {kKeyEnter, kKeyEnter}, rows);
  SaveAction(3);
  EXPECT_FALSE(rows.empty());
  EXPECT_EQ(ReadFileBytes(original), Contents());
  EXPECT_EQ(TestDocument().SaveAsFirst, 0);
  EXPECT_EQ(TestDocument().Modified, 0);

  // From now on Save writes to the name at once.
  TestDocument().Modified = 1;
  StepWhenKeysRunOut({}, [](size_t) { ADD_FAILURE() << "Save asked for a name again"; });
  SaveAction(3);
  EXPECT_EQ(Session.SaveCancelled, 0);
}

// After a Save As under a new name the document lives under that name. Undo of an edit made
// before it brings the earlier state back under the new name: a later Save writes there at
// once, never over the file the document came from. An undo file that is another document (the
// file open before this one) keeps its own name.
TEST_F(SaveAsTest, UndoAfterASaveAsUnderANewNameKeepsTheNewName) {
  const Bytes otherBytes = PcmWav(1, 11025, 8, Ramp(40, 0x20));
  const Bytes before = PcmWav(1, 11025, 8, Ramp(50, 0x10));
  const Bytes edited = PcmWav(1, 11025, 8, Ramp(30, 0x90));
  // 24 bits: 0x123456 and -2^23, which the import makes 0x1234 and -32768.
  const Bytes deep = WavFile({WavFormatChunk(1, 1, 8000, 24), RiffChunk("data", {0x56, 0x34, 0x12, 0x00, 0x00, 0x80})});
  const Bytes deepCopy = PcmWav(1, 8000, 16, {0x34, 0x12, 0x00, 0x80});
  const std::string other = home / "other.wav", original = home / "a.wav", deepName = home / "deep.wav";
  const std::string renamed = home / "b.wav";
  struct Case {
    const char* what;
    bool import;  // the document is an imported copy of deep.wav, not a.wav itself
    bool edit;    // an edit after the open: the undo file is an earlier state of the document
    std::string undoneName;
    const Bytes* undoneBytes;  // what a Save after the Undo writes to undoneName
  } cases[] = {
      {"a.wav edited, then saved as b.wav", false, true, renamed, &before},
      {"an imported copy edited, then saved as b.wav", true, true, renamed, &deepCopy},
      {"a.wav opened after other.wav, then saved as b.wav", false, false, other, &otherBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(other, otherBytes);
    WriteFileBytes(original, before);
    WriteFileBytes(deepName, deep);
    std::filesystem::remove(renamed);
    TestDocument().WorkingFilePath = other;
    TestDocument().KeepWorkingFile = 1;
    TestDocument().DisplayName = other;
    TestDocument().SaveAsFirst = 0;
    TestDocument().Modified = 0;
    OpenQuestions questions;
    questions.multiChunk = [](int, bool) { return int(MultiChunkDoNotLoad); };
    questions.import = [](const ImportSource&, ImportChoice&) { return true; };
    questions.refuse = [](ImportCheck, const ImportSource&) {};
    ASSERT_EQ(OpenSoundFileWith(c.import ? deepName : original, questions), ErrorCode::None);
    ASSERT_EQ(TestDocument().SaveAsFirst, c.import ? 1 : 0);
    if (c.edit) {
      std::string copy = CreateTempFile();
      WriteFileBytes(copy, edited);
      CommitWorkingCopy(copy);
    }
    StepWhenKeysRunOut(Typed(renamed) + std::vector<int>{kKeyEnter}, [](size_t) {});
    SaveAsAction(3);
    ASSERT_EQ(TestDocument().DisplayName, renamed);
    ASSERT_EQ(Session.SaveCancelled, 0);

    ASSERT_TRUE(UndoLastChange());
    EXPECT_EQ(TestDocument().DisplayName, c.undoneName);
    EXPECT_EQ(TestDocument().SaveAsFirst, 0);
    TestDocument().Modified = 1;
    StepWhenKeysRunOut({}, [](size_t) { ADD_FAILURE() << "Save asked for a name"; });
    SaveAction(3);
    EXPECT_EQ(Session.SaveCancelled, 0);
    EXPECT_EQ(ReadFileBytes(c.undoneName), *c.undoneBytes);
    EXPECT_EQ(ReadFileBytes(original), before);
    EXPECT_EQ(ReadFileBytes(deepName), deep);
    if (c.undoneName != other) {
      EXPECT_EQ(ReadFileBytes(other), otherBytes);
    }
  }
}


// Undo brings back a state together with whether the disk holds it: "Save changes?" is asked at
// Exit exactly when what Undo shows is not what its name holds. (After a Save the earlier state
// is no longer on disk under that name; the file open before this one still is. A save over the
// user's own file that the undo state is leaves nothing to undo.)
TEST_F(SaveAsTest, UndoBringsBackAStateAsModifiedUnlessTheDiskHoldsIt) {
  const std::string a = home / "a.wav", other = home / "other.wav", renamed = home / "b.wav";
  enum Step { OpenOther, EditOther, OpenA, Edit, Save, SaveAsB };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int16_t modifiedAfterUndo;
  } cases[] = {
      {"a.wav edited, then undone: a.wav as on disk", {OpenA, Edit}, 0},
      {"a.wav edited twice and saved, then undone: the first edit, no longer on disk", {OpenA, Edit, Edit, Save}, 1},
      {"a.wav edited twice, then undone", {OpenA, Edit, Edit}, 1},
      {"other.wav edited, a.wav opened, then undone: other.wav's unsaved edit", {OpenOther, EditOther, OpenA}, 1},
      {"other.wav, then a.wav opened and saved as b.wav, then undone: other.wav as on disk",
       {OpenOther, OpenA, SaveAsB}, 0},
      {"a.wav edited and saved as b.wav, then undone: b.wav holds the edit", {OpenA, Edit, SaveAsB}, 1},
  };
  OpenQuestions questions;
  questions.multiChunk = [](int, bool) { return int(MultiChunkDoNotLoad); };
  questions.import = [](const ImportSource&, ImportChoice&) { return true; };
  questions.refuse = [](ImportCheck, const ImportSource&) {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(a, PcmWav(1, 11025, 8, Ramp(50, 0x10)));
    WriteFileBytes(other, PcmWav(1, 11025, 8, Ramp(40, 0x20)));
    std::filesystem::remove(renamed);
    for (Step step : c.steps) {
      switch (step) {
        case OpenOther: ASSERT_EQ(OpenSoundFileWith(other, questions), ErrorCode::None); break;
        case OpenA: ASSERT_EQ(OpenSoundFileWith(a, questions), ErrorCode::None); break;
        case Edit:
        case EditOther: {
          std::string copy = CreateTempFile();
          WriteFileBytes(copy, PcmWav(1, 11025, 8, Ramp(30, 0x90)));
          CommitWorkingCopy(copy);
          break;
        }
        case Save:
          StepWhenKeysRunOut({}, [](size_t) { ADD_FAILURE() << "Save asked something"; });
          SaveAction(3);
          ASSERT_EQ(TestDocument().Modified, 0);
          break;
        case SaveAsB:
          StepWhenKeysRunOut(Typed(renamed) + std::vector<int>{kKeyEnter}, [](size_t) {});
          SaveAsAction(3);
          ASSERT_EQ(TestDocument().DisplayName, renamed);
          break;
      }
    }
    ASSERT_TRUE(UndoLastChange());
    EXPECT_EQ(TestDocument().Modified, c.modifiedAfterUndo);
  }
}
}  // namespace

namespace {

// Another program's change to a file: written anew and renamed over it (as a save does), or
// written in place with the same length at a later time.
enum class Change { None, Renamed, InPlace };

void ChangeBehindTheProgramsBack(const std::string& path, Change change) {
  const Bytes theirs = {'t', 'h', 'y'};
  if (change == Change::Renamed) {
    WriteFileBytes(path + ".theirs", theirs);
    std::filesystem::rename(path + ".theirs", path);
  } else if (change == Change::InPlace) {
    WriteFileBytes(path, theirs);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    struct timespec later[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
  }
}

}  // namespace

// Save writes over the file it opened: when another program has changed it since, Save asks
// first with "no" highlighted. "no" (or Escape) leaves the other program's file and goes to
// Save As; "yes" replaces it. A file the program saved itself since it was seen asks nothing.
TEST_F(SaveAsTest, AFileChangedByAnotherProgramSinceItWasOpenedIsReplacedOnlyAfterYes) {
  const std::string question = "take.wav was changed by another program since it was opened. Replace it?";
  struct Case {
    const char* name;
    Change change;
    std::vector<int> keys;
    bool asked, replaced;
  } cases[] = {
      {"unchanged", Change::None, {}, false, true},
      {"renamed over, no", Change::Renamed, {kKeyEnter, kKeyEscape}, true, false},
      {"renamed over, Escape", Change::Renamed, {kKeyEscape, kKeyEscape}, true, false},
      {"renamed over, yes", Change::Renamed, {kKeyUp, kKeyEnter}, true, true},
      {"written in place, no", Change::InPlace, {kKeyEnter, kKeyEscape}, true, false},
      {"written in place, yes", Change::InPlace, {KitCharKey(U'y')}, true, true},
  };
  const std::string path = home / "take.wav";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(path, kOld);
    NoteFileSeen(path);  // as opening it does
    ChangeBehindTheProgramsBack(path, c.change);
    Bytes before = ReadFileBytes(path);
    Working(false);
    TestDocument().Modified = 1;
    TestDocument().DisplayName = path;
    bool asked = false, saveAsFollowed = false;
    StepWhenKeysRunOut(c.keys, [&](size_t step) {
      if (step == 0) asked = OnScreen(question);
      saveAsFollowed |= OnScreen("File name:");
    });
    EXPECT_EQ(SaveAction(3), 3);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(ReadFileBytes(path), c.replaced ? Contents() : before);
    EXPECT_EQ(saveAsFollowed, !c.replaced);
    EXPECT_EQ(TestDocument().Modified, c.replaced ? 0 : 1);
    if (c.replaced) {
      // Saved by this program: the next Save asks nothing.
      Working(false);
      TestDocument().Modified = 1;
      bool askedAgain = false;
      StepWhenKeysRunOut({kKeyEscape}, [&](size_t) { askedAgain = true; });
      EXPECT_EQ(SaveAction(3), 3);
      EXPECT_FALSE(askedAgain);
      EXPECT_EQ(TestDocument().Modified, 0);
      EXPECT_EQ(ReadFileBytes(path), Contents());
    }
    std::filesystem::remove(path);
  }
}
