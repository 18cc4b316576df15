// A failing disk at every file call of every edit in turn: the edit returns the system's error
// with errno still telling why, the working file, the undo file and the clipboard stay as they
// were (the clipboard may only be gone when the edit was rewriting it), the session still
// describes the working file, and nothing stray is left.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "edit/edit_operations.h"
#include "edit/format_change.h"
#include "edit/new_file.h"
#include "edit/undo.h"
#include "platform/file_failure.h"
#include "platform/layouts/sound_header.h"
#include "session/error_codes.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/test_document.h"

namespace {

struct Scenario {
  const char* name;
  std::function<ErrorCode()> command;
  bool rewritesClipboard;
  bool emptyWorkingFile = false;
};

// Undo returns true or false; a false never counts as ErrorCode::None.
constexpr ErrorCode kFailedWithoutCode = ErrorCode(-100);  // no code of the program's
ErrorCode CodeOf(bool ok) {
  if (ok) return ErrorCode::None;
  return Session.LastError != ErrorCode::None ? Session.LastError : kFailedWithoutCode;
}

const Scenario kScenarios[] = {
    {"Cut", CutSelection, true},
    {"Copy", CopySelection, true},
    {"Paste", [] { return PasteClipboard(); }, false},
    {"Paste into an empty file", [] { return PasteClipboard(); }, false, true},
    {"Mix Paste", [] { return MixPasteClipboard(); }, false},
    {"Delete", DeleteSelectedFrames, false},
    {"Erase", EraseSelection, true},
    {"Trim", TrimToSelection, false},
    {"Insert Silence", [] { return InsertSilenceAtSelection(25); }, false},
    {"New", [] { return NewWorkingFile(); }, false},
    {"Change rate", [] { return ChangeSampleRate(); }, false},
    {"Change kind", [] { return ChangeFileKind(FileKindVoc); }, false},
};

class EditFailureTest : public EditEngineTest {
 protected:
  // A working file, an undo file and a clipboard, all temporary files of the program.
  void Prepare(const Scenario& scenario) {
    StartOver();
    if (scenario.emptyWorkingFile) {
      UseWorkingFile(PcmWav(1, 11025, 8, {}), Format(FileKindWav, 11025, 8, 0), 0);
    } else {
      UseWorkingFile(PcmWav(1, 11025, 8, SamplePattern(1000, 1)), Format(FileKindWav, 11025, 8, 0), 1000);
    }
    Session.DefaultFormat.sampleRate = 22050;
    TestDocument().UndoFilePath = dir / "stkundo01";
    TestDocument().UndoAvailable = 1;
    WriteFileBytes(TestDocument().UndoFilePath, PcmWav(1, 11025, 8, SamplePattern(500, 2)));
    PutClipboard(ClipboardFile("", 0, 30, 0, 0, 11025, 8, 0, 1, SamplePattern(30, 3)));
    Session.PasteAvailable = 1;
    Select(100, 200);
  }

  void ExpectNothingChanged(const Scenario& scenario) {
    EXPECT_EQ(Session.LastError, ErrorCode::System);
    if (scenario.emptyWorkingFile && TestDocument().WorkingFilePath != workingPath) {
      // Paste into an empty file fails after its new empty file in the clipboard's format was
      // made: that file is the working file now and the old one is the undo file.
      EXPECT_EQ(Working(), PcmWav(1, 11025, 8, {}));
      EXPECT_EQ(TestDocument().UndoFilePath, workingPath);
      EXPECT_EQ(ReadFileBytes(workingPath), working);
      EXPECT_EQ(Clipboard(), clipboard);
      ExpectOnlySessionFiles();
      return;
    }
    EXPECT_EQ(TestDocument().WorkingFilePath, workingPath);
    EXPECT_EQ(Working(), working);
    EXPECT_EQ(TestDocument().UndoFilePath, undoPath);
    EXPECT_EQ(ReadFileBytes(undoPath), undo);
    EXPECT_EQ(TestDocument().NewCopyPath, "");
    if (ClipboardExists() || !scenario.rewritesClipboard) {
      EXPECT_EQ(Clipboard(), clipboard);
    }
    EXPECT_EQ(std::memcmp(&Session.CurrentFormat, &format, sizeof format), 0);
    EXPECT_EQ(TestDocument().WorkingHeader->HeaderSize(), 44);
    EXPECT_EQ(TestDocument().WorkingHeader->sampleRate, 11025u);
    ExpectOnlySessionFiles();
  }

  void Snapshot() {
    workingPath = TestDocument().WorkingFilePath;
    working = Working();
    undoPath = TestDocument().UndoFilePath;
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
        ErrorCode code = scenario.command();
        ClearFileFailure();
        succeeded = code == ErrorCode::None;
        if (succeeded) break;  // every call of this kind has had its turn
        ++failures;
        EXPECT_EQ(code, ErrorCode::System);
        std::string text;  // what the report of the code says: errno is the failure's still
        EXPECT_TRUE(ErrorTextFor(code, text));
        EXPECT_EQ(text, kind == FileCallKind::Write ? "No space left on device" : "Permission denied");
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
    EXPECT_EQ(scenario.command(), ErrorCode::System) << scenario.name;
    EXPECT_EQ(Clipboard(), clipboard) << scenario.name;
  }
}

TEST_F(EditFailureTest, TempDirectoryHoldsAtMostTheWorkingUndoAndClipboardFiles) {
  Prepare(kScenarios[0]);
  auto step = [&](const char* what, ErrorCode code) {
    EXPECT_EQ(code, ErrorCode::None) << what;
    RefreshCount();
    ExpectOnlySessionFiles();
    EXPECT_LE(dir.Names().size(), 3u) << what;
  };
  step("Cut", CutSelection());
  Select(10, 10);
  step("Paste", PasteClipboard());
  Select(0, 50);
  step("Erase", EraseSelection());
  step("Mix Paste", MixPasteClipboard());
  step("Undo", CodeOf(UndoLastChange()));
  step("Copy", CopySelection());
  step("Insert Silence", InsertSilenceAtSelection(10));
  Select(5, 500);
  step("Trim", TrimToSelection());
  Select(20, 40);
  step("Delete", DeleteSelectedFrames());
  step("Change kind", ChangeFileKind(FileKindVoc));
  Select(0, 10);
  step("Cut from VOC", CutSelection());
  step("Change rate", ChangeSampleRate());
  step("Undo", CodeOf(UndoLastChange()));
  step("New", NewWorkingFile());
  step("Paste into new", PasteClipboard());
  step("Undo", CodeOf(UndoLastChange()));
}

}  // namespace
