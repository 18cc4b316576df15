// A WAV file with more frames than a 32-bit count describes (a sparse file: nothing of its
// 2 GiB is written): it is never cut short. Every edit is refused with the reason, the file
// stays as it was, it plays to its real end, and saving it moves or copies it whole.
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>

#include "audio/transport.h"
#include "edit/format_change.h"
#include "edit/save_file.h"
#include "session/error_codes.h"
#include "soundfile/file_info.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "ui/edit_commands.h"
#include "ui/transform_commands.h"
#include "ui/transport_bar.h"

namespace {

constexpr int64_t kFrames = int64_t(INT32_MAX) + 4411;  // 8-bit mono: one byte a frame

class LongFileTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    SoundFormat f = Format(FileKindWav, 11025, 8, 0);
    UseWorkingFile(PcmWav(1, 11025, 8, {}), f, 0);
    ASSERT_EQ(truncate(TestDocument().WorkingFilePath.c_str(), 44 + kFrames), 0);
    ASSERT_TRUE(MeasureWorkingFile());
    header = Slice(ReadHead(), 0, 44);
  }
  Bytes ReadHead() const {
    Bytes head(64);
    FILE* f = std::fopen(TestDocument().WorkingFilePath.c_str(), "rb");
    size_t got = f ? std::fread(head.data(), 1, head.size(), f) : 0;
    if (f) std::fclose(f);
    head.resize(got);
    return head;
  }
  void WriteAt(int64_t offset, const Bytes& bytes) const {
    FILE* f = std::fopen(TestDocument().WorkingFilePath.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fseeko(f, off_t(offset), SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
  // Runs the tick as the key wait would until the play ends (false when it never does: a hung
  // transfer, not a speed check).
  static bool TickUntilStopped() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Session.TransportState == TransportPlaying && std::chrono::steady_clock::now() < until) {
      TransportTick();
      SleepMs(5);
    }
    return Session.TransportState != TransportPlaying;
  }
  // The offset of the first byte in which the files differ, -1 when they are the same.
  static int64_t FirstDifference(const std::string& a, const std::string& b) {
    FILE* fa = std::fopen(a.c_str(), "rb");
    FILE* fb = std::fopen(b.c_str(), "rb");
    int64_t at = 0, differs = (fa && fb) ? -1 : 0;
    std::vector<uint8_t> ba(1 << 20), bb(1 << 20);
    while (differs < 0) {
      size_t na = std::fread(ba.data(), 1, ba.size(), fa), nb = std::fread(bb.data(), 1, bb.size(), fb);
      if (na == nb && std::memcmp(ba.data(), bb.data(), na) == 0) {
        if (na == 0) break;
        at += int64_t(na);
        continue;
      }
      size_t same = 0;
      while (same < na && same < nb && ba[same] == bb[same]) ++same;
      differs = at + int64_t(same);
    }
    if (fa) std::fclose(fa);
    if (fb) std::fclose(fb);
    return differs;
  }
  static int64_t SizeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
  }
  Bytes header;
};

TEST_F(LongFileTest, TheCountStopsAtItsLargestValueButTheFileIsKnownToBeLonger) {
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, INT32_MAX);
  EXPECT_EQ(TestDocument().FileInfo.allFrames, kFrames);
  EXPECT_TRUE(WorkingFileTooLong());
}

TEST_F(LongFileTest, EveryEditIsRefusedWithTheReasonAndTheFileStaysWhole) {
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, Bytes(10, 0x90)));
  std::string working = TestDocument().WorkingFilePath;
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
      {"to VOC", [] { return ChangeFileKind(FileKindVoc) == ErrorCode::None; }, false},
      {"new rate", [] { return ChangeSampleRate() == ErrorCode::None; }, false},
  };
  Bytes clipboard = Clipboard();
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    screens.clear();
    Select(INT32_MAX - 1000, INT32_MAX);  // the last frames the count can name
    EXPECT_FALSE(e.run());
    EXPECT_EQ(Session.LastError, ErrorCode::FileTooLong);
    EXPECT_EQ(Shown("File too long to edit"), e.command);
    EXPECT_EQ(TestDocument().WorkingFilePath, working);
    EXPECT_EQ(SizeOf(working), 44 + kFrames);
    EXPECT_EQ(Slice(ReadHead(), 0, 44), header);
    EXPECT_EQ(Clipboard(), clipboard);
    EXPECT_EQ(TestDocument().UndoAvailable, 0);
    ExpectOnlySessionFiles();
  }
}

// Play from a place and Play Range of a selection, on the real driver (SDL's disk back end):
// a play goes on past the frames a 32-bit count names, to the file's real end, and a range
// at the far end of the countable frames plays exactly those frames.
TEST_F(LongFileTest, PlayGoesOnToTheRealEndAndPlayRangePlaysItsFrames) {
  // Sound in the last 1000 frames the count names and in the 4411 after them; the rest of the
  // file is a hole.
  Bytes tail = Ramp(1000 + 4411, 1, 3);
  WriteAt(44 + int64_t(INT32_MAX) - 1000, tail);
  DiskAudio audio{home};
  ASSERT_EQ(audio.openResult(), 0);
  Session.DriverPresent = 1;

  Select(INT32_MAX - 1000, INT32_MAX);
  PlayRangeButton(3);
  ASSERT_EQ(Session.TransportState, TransportPlaying);
  EXPECT_TRUE(TickUntilStopped());
  EXPECT_TRUE(DeliveredExactly(audio.Delivered(), Slice(tail, 0, 1000), 1, 0x80));

  SetPlayPosition(INT32_MAX - 1000);
  PlayButton(3);
  ASSERT_EQ(Session.TransportState, TransportPlaying);
  EXPECT_TRUE(TickUntilStopped());
  EXPECT_TRUE(DeliveredExactly(audio.Delivered(), tail, 1, 0x80));
  EXPECT_EQ(SizeOf(TestDocument().WorkingFilePath), 44 + kFrames);
  EXPECT_EQ(Slice(ReadHead(), 0, 44), header);
}

TEST_F(LongFileTest, SaveAsMovesTheWholeFile) {
  std::string saved = home / "long.wav";
  ASSERT_EQ(SaveWorkingFile(saved, {}), ErrorCode::None);
  EXPECT_EQ(SizeOf(saved), 44 + kFrames);
  EXPECT_EQ(TestDocument().WorkingFilePath, saved);
  EXPECT_EQ(Slice(ReadHead(), 0, 44), header);
}

// Saving the user's own long file under another name copies it (a rename would take the
// original away): the copy holds every byte, those past the frames a 32-bit count names too.
// The copy really writes its 2 GiB.
TEST_F(LongFileTest, SaveAsByCopyKeepsEveryByte) {
  struct statvfs disk {};
  if (statvfs(home.path().c_str(), &disk) == 0 && uint64_t(disk.f_bavail) * disk.f_frsize < (uint64_t(6) << 30)) {
    GTEST_SKIP() << "the copy needs more than 2 GiB of free disk, with room to spare";
  }
  std::string own = home / "take.wav";
  ASSERT_EQ(std::rename(TestDocument().WorkingFilePath.c_str(), own.c_str()), 0);
  TestDocument().WorkingFilePath = own;
  TestDocument().KeepWorkingFile = 1;
  TestDocument().DisplayName = own;
  WriteAt(44, Ramp(4096, 7, 5));
  WriteAt(44 + int64_t(INT32_MAX) - 1000, Ramp(1000 + 4411, 1, 3));
  std::string saved = home / "copy.wav";
  ASSERT_EQ(SaveWorkingFile(saved, {}), ErrorCode::None);
  EXPECT_EQ(SizeOf(saved), 44 + kFrames);
  EXPECT_EQ(SizeOf(own), 44 + kFrames) << "the original stays";
  EXPECT_EQ(FirstDifference(own, saved), -1);
}

}  // namespace
