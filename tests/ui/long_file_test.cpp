// A WAV file with more frames than a 32-bit count describes (a sparse file: nothing of its
// 2 GiB is written): it is never cut short. Every edit is refused with the reason, the file
// stays as it was, and saving it moves or copies it whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "session/error_codes.h"
#include "ui/save.h"
#include "ui/edit_commands.h"
#include "edit/format_change.h"
#include "ui/transform_commands.h"
#include "soundfile/file_info.h"
#include "support/edit_fixture.h"

namespace {

constexpr int64_t kFrames = int64_t(INT32_MAX) + 4411;  // 8-bit mono: one byte a frame

class LongFileTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    SoundFormat f = Format(FileKindWav, 11025, 8, 0);
    UseWorkingFile(WavFile(11025, 8, 1, {}), f, 0);
    ASSERT_EQ(truncate(Session.WorkingFilePath.c_str(), 44 + kFrames), 0);
    ASSERT_TRUE(ComputeFileInfo(Session.WorkingFilePath, Session.FileInfo));
    header = Slice(ReadHead(), 0, 44);
  }
  Bytes ReadHead() const {
    Bytes head(64);
    FILE* f = std::fopen(Session.WorkingFilePath.c_str(), "rb");
    size_t got = f ? std::fread(head.data(), 1, head.size(), f) : 0;
    if (f) std::fclose(f);
    head.resize(got);
    return head;
  }
  static int64_t SizeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
  }
  Bytes header;
};

TEST_F(LongFileTest, TheCountStopsAtItsLargestValueButTheFileIsKnownToBeLonger) {
  EXPECT_EQ(Session.FileInfo.sampleCount, INT32_MAX);
  EXPECT_EQ(Session.FileInfo.allFrames, kFrames);
  EXPECT_TRUE(WorkingFileTooLong());
}

TEST_F(LongFileTest, EveryEditIsRefusedWithTheReasonAndTheFileStaysWhole) {
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, Bytes(10, 0x90)));
  std::string working = Session.WorkingFilePath;
  struct Edit {
    const char* name;
    bool (*run)();
    bool command;  // a command reports its refusal; the format changes leave that to Setup
  } edits[] = {
      {"Cut", Cut, true},
      {"Copy", Copy, true},
      {"Paste", Paste, true},
      {"Mix Paste", MixPaste, true},
      {"Delete", DeleteSelection, true},
      {"Erase", Erase, true},
      {"Trim", Trim, true},
      {"Insert Silence", [] { return InsertSilenceOf(100); }, true},
      {"Find Peak", FindPeakCommand, true},
      {"Normalize", NormalizeCommand, true},
      {"Scale", ScaleCommand, true},
      {"to VOC", [] { return ChangeFileKind(FileKindVoc); }, false},
      {"new rate", ChangeSampleRate, false},
  };
  Bytes clipboard = Clipboard();
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    screens.clear();
    Select(INT32_MAX - 1000, INT32_MAX);  // the last frames the count can name
    EXPECT_FALSE(e.run());
    EXPECT_EQ(Session.LastError, ErrFileTooLong);
    EXPECT_EQ(Shown("File too long to edit"), e.command);
    EXPECT_EQ(Session.WorkingFilePath, working);
    EXPECT_EQ(SizeOf(working), 44 + kFrames);
    EXPECT_EQ(Slice(ReadHead(), 0, 44), header);
    EXPECT_EQ(Clipboard(), clipboard);
    EXPECT_EQ(Session.UndoAvailable, 0);
    ExpectOnlySessionFiles();
  }
}

TEST_F(LongFileTest, SaveAsMovesTheWholeFile) {
  std::string saved = home / "long.wav";
  ASSERT_EQ(SaveToPath(saved), 0);
  EXPECT_EQ(SizeOf(saved), 44 + kFrames);
  EXPECT_EQ(Session.WorkingFilePath, saved);
  EXPECT_EQ(Slice(ReadHead(), 0, 44), header);
}

}  // namespace
