// Undo, the edits and Insert Silence while the working file plays: the play is stopped before
// the working file is touched, and the position goes back to the start when a stop rewinds
// (Auto Rewind on, or a compressed file), as StopAndRewind does.
#include <gtest/gtest.h>

#include <functional>

#include "audio/transport.h"
#include "edit/edit_operations.h"
#include "edit/undo.h"
#include "session/error_codes.h"
#include "soundfile/file_info.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/fake_driver.h"
#include "support/test_document.h"

namespace {

using Ops = std::vector<std::string>;

constexpr int32_t kPlayingAt = 500;

class EditWhilePlayingTest : public EditEngineTest {
 protected:
  // A 1000-frame working file, an undo file and a clipboard; the file plays from kPlayingAt.
  void Prepare(bool autoRewind, bool compressed) {
    StartOver();
    UseSamples(Format(FileKindWav, 11025, 8, 0), SamplePattern(1000, 5));
    TestDocument().UndoFilePath = dir / "stkundo01";
    TestDocument().UndoAvailable = 1;
    WriteFileBytes(TestDocument().UndoFilePath, PcmWav(1, 11025, 8, SamplePattern(600, 2)));
    PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, SamplePattern(30, 3)));
    Session.DriverPresent = 1;
    Session.AutoRewind = autoRewind ? 1 : 0;
    if (compressed) Session.CurrentFormat.compression = Compression4Bit;
    Select(100, 200);
    driver.onCall = nullptr;
    driver.Forget();
    SetPlayPosition(kPlayingAt);
    ASSERT_EQ(StartPlay(), ErrorCode::None);
    ASSERT_EQ(Session.TransportState, TransportPlaying);
    ASSERT_EQ(driver.Ops(), (Ops{"setupPlay", "start"}));
    driver.Forget();
    // At the stop the working file must still be the one that was playing.
    working = TestDocument().WorkingFilePath;
    stoppedOnTheOldFile = false;
    driver.onCall = [this](const std::string& op) {
      if (op == "stop") {
        stoppedOnTheOldFile = TestDocument().WorkingFilePath == working && TestDocument().NewCopyPath.empty();
      }
    };
  }

  FakeClock clock;
  FakeDriver driver;
  std::string working;
  bool stoppedOnTheOldFile = false;
};

TEST_F(EditWhilePlayingTest, EachChangeStopsThePlayFirstAndRewindsByTheRule) {
  struct Change {
    const char* name;
    std::function<bool()> run;
    bool rewindsItself;  // Trim puts the position at 0 whatever the rule
  } changes[] = {
      {"Undo", [] { return UndoLastChange(); }, false},
      {"Cut", [] { return CutSelection() == ErrorCode::None; }, false},
      {"Copy", [] { return CopySelection() == ErrorCode::None; }, false},
      {"Paste", [] { return PasteClipboard() == ErrorCode::None; }, false},
      {"Mix Paste", [] { return MixPasteClipboard() == ErrorCode::None; }, false},
      {"Delete", [] { return DeleteSelectedFrames() == ErrorCode::None; }, false},
      {"Erase", [] { return EraseSelection() == ErrorCode::None; }, false},
      {"Trim", [] { return TrimToSelection() == ErrorCode::None; }, true},
      {"Insert Silence", [] { return InsertSilenceAtSelection(10) == ErrorCode::None; }, false},
  };
  struct Rule {
    const char* name;
    bool autoRewind, compressed, rewinds;
  } rules[] = {
      {"Auto Rewind on", true, false, true},
      {"Auto Rewind off", false, false, false},
      {"Auto Rewind off, a compressed file", false, true, true},
  };
  for (const Rule& rule : rules) {
    for (const Change& change : changes) {
      // The edits refuse a compressed file (Insert Silence before it asks for a length); Undo
      // takes it.
      if (rule.compressed && std::string(change.name) != "Undo") continue;
      SCOPED_TRACE(std::string(change.name) + ", " + rule.name);
      Prepare(rule.autoRewind, rule.compressed);
      EXPECT_TRUE(change.run());
      EXPECT_EQ(Session.TransportState, TransportStopped);
      EXPECT_EQ(driver.Ops(), (Ops{"stop"})) << "stopped once and not started again";
      EXPECT_TRUE(stoppedOnTheOldFile) << "stopped before the working file changed";
      int32_t expected = rule.rewinds || change.rewindsItself ? 0 : kPlayingAt;
      EXPECT_EQ(GetPlayPosition(), expected);
    }
  }
}

}  // namespace
