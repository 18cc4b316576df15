// A failing disk at every file call of every command in turn: the working file, the undo file
// and the clipboard stay as they were (the clipboard may only be gone when the command was
// rewriting it), the session still describes the working file, and nothing stray is left.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "edit/format_change.h"
#include "edit/new_file.h"
#include "edit/undo.h"
#include "platform/file_failure.h"
#include "session/error_codes.h"
#include "soundfile/sound_header.h"
#include "support/edit_fixture.h"
#include "ui/edit_commands.h"
#include "ui/messages.h"

namespace {

struct Scenario {
  const char* name;
  std::function<bool()> command;
  bool rewritesClipboard;
  bool emptyWorkingFile = false;
};

// New and the format changes return their failure; the command handler reports it. The
// scenarios report it as the handler does, so that what the user sees is checked too.
bool ReportedAsTheHandlerDoes(bool ok) {
  if (!ok) ReportError(Session.LastError);
  return ok;
}

const Scenario kScenarios[] = {
    {"Cut", Cut, true},
    {"Copy", Copy, true},
    {"Paste", Paste, false},
    {"Paste into an empty file", Paste, false, true},
    {"Mix Paste", MixPaste, false},
    {"Delete", DeleteSelection, false},
    {"Erase", Erase, true},
    {"Trim", Trim, false},
    {"Insert Silence", [] { return InsertSilenceOf(25); }, false},
    {"New", [] { return ReportedAsTheHandlerDoes(NewWorkingFile()); }, false},
    {"Change rate", [] { return ReportedAsTheHandlerDoes(ChangeSampleRate()); }, false},
    {"Change kind", [] { return ReportedAsTheHandlerDoes(ChangeFileKind(FileKindVoc)); }, false},
};

class EditFailureTest : public EditTest {
 protected:
  // A working file, an undo file and a clipboard, all temporary files of the program.
  void Prepare(const Scenario& scenario) {
    StartOver();
    if (scenario.emptyWorkingFile) {
      UseWorkingFile(WavFile(11025, 8, 1, {}), Format(FileKindWav, 11025, 8, 0), 0);
    } else {
      UseWorkingFile(WavFile(11025, 8, 1, SamplePattern(1000, 1)), Format(FileKindWav, 11025, 8, 0), 1000);
    }
    Session.DefaultFormat.sampleRate = 22050;
    Session.UndoFilePath = dir / "stkundo01";
    Session.UndoAvailable = 1;
    WriteFileBytes(Session.UndoFilePath, WavFile(11025, 8, 1, SamplePattern(500, 2)));
    PutClipboard(ClipboardFile("", 0, 30, 0, 0, 11025, 8, 0, 1, SamplePattern(30, 3)));
    Session.PasteAvailable = 1;
    Select(100, 200);
  }

  void ExpectNothingChanged(const Scenario& scenario) {
    EXPECT_EQ(Session.LastError, ErrSystem);
    if (scenario.emptyWorkingFile && Session.WorkingFilePath != workingPath) {
      // Paste into an empty file fails after its new empty file in the clipboard's format was
      // made: that file is the working file now and the old one is the undo file.
      EXPECT_EQ(Working(), WavFile(11025, 8, 1, {}));
      EXPECT_EQ(Session.UndoFilePath, workingPath);
      EXPECT_EQ(ReadFileBytes(workingPath), working);
      EXPECT_EQ(Clipboard(), clipboard);
      ExpectOnlySessionFiles();
      return;
    }
    EXPECT_EQ(Session.WorkingFilePath, workingPath);
    EXPECT_EQ(Working(), working);
    EXPECT_EQ(Session.UndoFilePath, undoPath);
    EXPECT_EQ(ReadFileBytes(undoPath), undo);
    EXPECT_EQ(Session.NewCopyPath, "");
    if (ClipboardExists() || !scenario.rewritesClipboard) {
      EXPECT_EQ(Clipboard(), clipboard);
    }
    EXPECT_EQ(std::memcmp(&Session.CurrentFormat, &format, sizeof format), 0);
    EXPECT_EQ(Session.WorkingHeader->HeaderSize(), 44);
    EXPECT_EQ(Session.WorkingHeader->sampleRate, 11025u);
    ExpectOnlySessionFiles();
  }

  void Snapshot() {
    workingPath = Session.WorkingFilePath;
    working = Working();
    undoPath = Session.UndoFilePath;
    undo = ReadFileBytes(undoPath);
    clipboard = Clipboard();
    format = Session.CurrentFormat;
  }

  std::string workingPath, undoPath;
  Bytes working, undo, clipboard;
  SoundFormat format;
};

TEST_F(EditFailureTest, EveryFailingFileCallLeavesTheFilesAsTheyWere) {
  const FileCallKind kinds[] = {FileCallKind::Write, FileCallKind::Create, FileCallKind::Open,
                                FileCallKind::Seek};
  for (const Scenario& scenario : kScenarios) {
    for (FileCallKind kind : kinds) {
      int failures = 0;
      bool succeeded = false;
      for (int skip = 0; skip < 100 && !succeeded; ++skip) {
        SCOPED_TRACE(std::string(scenario.name) + ", failing call " + std::to_string(skip) +
                     " of kind " + std::to_string(int(kind)));
        Prepare(scenario);
        Snapshot();
        InjectFileFailure(kind == FileCallKind::Write ? ENOSPC : EACCES, kind, skip);
        succeeded = scenario.command();
        ClearFileFailure();
        EXPECT_FALSE(ScreenNowShows("Please wait"));
        if (succeeded) break;  // every call of this kind has had its turn
        ++failures;
        EXPECT_TRUE(Shown(kind == FileCallKind::Write ? "No space left on device" : "Permission denied"));
        ExpectNothingChanged(scenario);
        if (HasFailure()) return;
      }
      EXPECT_TRUE(succeeded) << scenario.name;
      if (kind == FileCallKind::Write) {
        EXPECT_GT(failures, 0) << scenario.name;
      }
    }
  }
}

TEST_F(EditFailureTest, FirstFailingWriteOfACutOrEraseKeepsTheClipboard) {
  for (const Scenario& scenario : kScenarios) {
    if (!scenario.rewritesClipboard || std::string(scenario.name) == "Copy") continue;
    Prepare(scenario);
    Snapshot();
    InjectFileFailure(ENOSPC, FileCallKind::Write);  // the new working copy's header
    EXPECT_FALSE(scenario.command());
    EXPECT_EQ(Clipboard(), clipboard) << scenario.name;
  }
}

TEST_F(EditFailureTest, TempDirectoryHoldsAtMostTheWorkingUndoAndClipboardFiles) {
  Prepare(kScenarios[0]);
  auto step = [&](const char* what, bool ok) {
    EXPECT_TRUE(ok) << what;
    RefreshCount();
    EXPECT_TRUE(screens.empty()) << what;  // nothing reported
    ExpectOnlySessionFiles();
    EXPECT_LE(dir.Names().size(), 3u) << what;
  };
  step("Cut", Cut());
  Select(10, 10);
  step("Paste", Paste());
  Select(0, 50);
  step("Erase", Erase());
  step("Mix Paste", MixPaste());
  step("Undo", UndoLastChange());
  step("Copy", Copy());
  step("Insert Silence", InsertSilenceOf(10));
  Select(5, 500);
  step("Trim", Trim());
  Select(20, 40);
  step("Delete", DeleteSelection());
  step("Change kind", ChangeFileKind(FileKindVoc));
  Select(0, 10);
  step("Cut from VOC", Cut());
  step("Change rate", ChangeSampleRate());
  step("Undo", UndoLastChange());
  step("New", NewWorkingFile());
  step("Paste into new", Paste());
  step("Undo", UndoLastChange());
}

}  // namespace
