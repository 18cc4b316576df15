// The screen events: what the engine tells the screen reaches the installed handlers, and
// nothing is told without them. The sample-rate notice comes from every path that makes a file
// the working file and reads its format back: Undo, New, the finish of an edit's new copy and
// opening a file.
#include "session/screen_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "edit/new_copy.h"
#include "edit/new_file.h"
#include "edit/open_sound_file.h"
#include "edit/undo.h"
#include "platform/files.h"
#include "session/error_codes.h"
#include "soundfile/temp_files.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/test_document.h"

namespace {

std::vector<ErrorCode> gNotices;
void RecordNotice(ErrorCode code) { gNotices.push_back(code); }

class ScreenEventsTest : public EditEngineTest {
 protected:
  void SetUp() override {
    EditEngineTest::SetUp();
    gNotices.clear();
    ScreenEvents sink;
    sink.notice = RecordNotice;
    InstallScreenEvents(sink);
  }
  // An 8-bit mono WAV working file at 11025 Hz, the user's own.
  void UseOrdinaryFile() {
    UseWorkingFile(PcmWav(1, 11025, 8, SamplePattern(200, 1)), Format(FileKindWav, 11025, 8, 0),
                   200, true, true);
  }
};

TEST_F(ScreenEventsTest, NoticeAndNothingElseReachesTheSinkAndNothingWithoutOne) {
  NotifyNotice(ErrorCode::InvalidRate);
  NotifyNotice(ErrorCode::None);  // nothing to tell
  NotifyPositionMoved();  // no handler for it: nothing happens
  EXPECT_EQ(gNotices, std::vector<ErrorCode>{ErrorCode::InvalidRate});
  InstallScreenEvents({});
  NotifyNotice(ErrorCode::InvalidRate);
  EXPECT_EQ(gNotices.size(), 1u);
}

// Each path with a file whose rate the program cannot describe (3906 Hz, below the lowest
// valid rate, and 2000 Hz) tells the notice once; with a valid rate it tells nothing.
TEST_F(ScreenEventsTest, TheSampleRateNoticeComesFromEveryPathThatReadsAFormatBack) {
  struct Case {
    const char* name;
    // Makes a file of the rate the working file; true when it did.
    std::function<bool(uint32_t)> run;
  } paths[] = {
      {"Undo",
       [this](uint32_t rate) {
         TestDocument().UndoFilePath = dir / "stkundo01";
         TestDocument().UndoAvailable = 1;
         WriteFileBytes(TestDocument().UndoFilePath, PcmWav(1, rate, 8, SamplePattern(100, 2)));
         return UndoLastChange();
       }},
      {"New",
       [](uint32_t rate) {
         Session.DefaultFormat = Format(FileKindWav, rate, 8, 0);
         return NewWorkingFile() == ErrorCode::None;
       }},
      {"the finish of a new copy",
       [](uint32_t rate) {
         OwnedFile file = CreateNewCopy();
         if (file == kNoFile) return false;
         Bytes bytes = PcmWav(1, rate, 8, SamplePattern(100, 3));
         bool written = FileWrite(file, bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size());
         file.Close();
         return written && FinishWorkingCopy();
       }},
      // Opening a file at such a rate is refused before anything is read back; unsaved work an
      // earlier run left is opened as it is.
      {"unsaved work",
       [](uint32_t rate) {
         std::string name = CreateTempFile();
         WriteFileBytes(name, PcmWav(1, rate, 8, SamplePattern(100, 4)));
         return OpenUnsavedWork(name) == ErrorCode::None && TestDocument().WorkingFilePath == name;
       }},
  };
  struct Rate {
    uint32_t rate;
    std::vector<ErrorCode> notices;
  } rates[] = {{3906, {ErrorCode::InvalidRate}}, {2000, {ErrorCode::InvalidRate}}, {22050, {}}, {3907, {}}};
  for (const Case& path : paths) {
    for (const Rate& r : rates) {
      SCOPED_TRACE(std::string(path.name) + " at " + std::to_string(r.rate) + " Hz");
      StartOver();
      UseOrdinaryFile();
      ASSERT_TRUE(path.run(r.rate));
      EXPECT_EQ(gNotices, r.notices);
      EXPECT_EQ(TestDocument().WorkingRateInvalid, r.notices.empty() ? 0 : 1);
    }
  }
}

}  // namespace
