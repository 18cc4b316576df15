// Edits on file systems that share blocks between files (XFS, btrfs, each on a small loop image
// of its own; skipped with the reason where the machine cannot make one) and in the test's own
// temp directory: every edit's new working file holds exactly the bytes worked out here from
// the old one, FIEMAP shows that Erase and Trim share the blocks they leave alone (and a copy
// of a whole file shares all of them), and a failing disk leaves every file as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "edit/edit_operations.h"
#include "edit/format_change.h"
#include "edit/overview.h"
#include "edit/transforms.h"
#include "platform/file_failure.h"
#include "platform/files.h"
#include "session/error_codes.h"
#include "soundfile/copy_file.h"
#include "soundfile/file_info.h"
#include "soundfile/run_files.h"
#include "platform/layouts/sound_header.h"
#include "soundfile/temp_files.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/loop_image.h"
#include "support/test_document.h"

namespace {

constexpr int kHeader = 44;
constexpr int kFrameBytes = 4;  // 16-bit stereo
constexpr int32_t kFrames = 300000;
// A rate at which 0.10 s of silence is 4096 frames, a whole number of 4096-byte blocks.
constexpr uint32_t kRate = 40960;

// Where the working file lives: "" for the test's own temp directory, else a loop image.
class BlockSharingTest : public EditEngineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    EditEngineTest::SetUp();
    kind = GetParam();
    if (kind.empty()) {
      place = dir.path();
    } else {
      image = std::make_unique<LoopImage>(kind, kind == "xfs" ? 300 : 128);
      if (!image->mounted()) GTEST_SKIP() << image->whyNot();
      place = image->path();
    }
    data = SamplePattern(size_t(kFrames) * kFrameBytes, 7);
  }
  void TearDown() override {
    EditEngineTest::TearDown();
    Clear();
    EndRun(false);  // the run's mark in the image's directory is closed before it is unmounted
    image.reset();
  }

  // A fresh session whose working file, a temporary copy of the program, holds data.
  void Start(const Bytes& samples) {
    Clear();
    ResetSessionState();
    ForgetOverview();  // the last case's working file had the same name and size
    Session.TempDir = place;
    Session.AutoRewind = 1;
    SoundFormat format = Format(FileKindWav, kRate, 16, 1);
    TestDocument().WorkingFilePath = place + "stkwork01";
    WriteFileBytes(TestDocument().WorkingFilePath, PcmWav(2, kRate, 16, samples));
    Session.CurrentFormat = Session.DefaultFormat = format;
    TestDocument().WorkingHeader = CreateSoundHeader(FileKindWav, CompressionNone, false, kRate, 16, 1);
    MeasureWorkingFile();
  }
  // Removes everything the last case left in place, the held data of deleted files included.
  void Clear() {
    FinishDeletingFiles();
    TestDocument().WorkingHeader.reset();
    if (place.empty()) return;
    for (const std::string& name : Names()) FileDelete(place + name);
  }
  std::vector<std::string> Names() const {
    std::vector<DirectoryEntry> entries;
    ListDirectory(place, "*", false, entries);
    std::vector<std::string> names;
    for (const DirectoryEntry& e : entries) {
      if (e.name.rfind(".", 0) != 0) names.push_back(e.name);  // a run's mark is hidden
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 public:  // what the table of cases works its expected files out from
  Bytes Frames(int64_t from, int64_t to) const {
    return Slice(data, size_t(from * kFrameBytes), size_t(to * kFrameBytes));
  }
  Bytes Clip(int32_t frames) const { return SamplePattern(size_t(frames) * kFrameBytes, 9); }

 protected:
  void PutClip(int32_t frames) {
    Session.ClipboardPath = place + "~STKCLIP.TMP";
    WriteFileBytes(Session.ClipboardPath, ClipboardFile("", 0, 0, 0, 0, kRate, 16, 1, 1, Clip(frames)));
    Session.PasteAvailable = 1;
  }
  // Every whole block of the file system inside [from, to) of the file, block 0 (which holds the
  // header, written after the copy) aside, is shared with another file.
  void ExpectShared(const std::string& path, int64_t from, int64_t to, const char* what) {
    OwnedFile file = FileOpenRead(path);
    int64_t block = FileBlockSize(file);
    file.Close();
    ASSERT_GT(block, 0);
    int64_t a = std::max(block, (from + block - 1) / block * block);
    int64_t b = to / block * block;
    ASSERT_LT(a, b) << what << ": a case too short to show sharing";
    EXPECT_EQ(SharedBytes(path, a, b), b - a) << what << ": bytes " << a << " to " << b;
  }

  std::string kind, place;
  std::unique_ptr<LoopImage> image;
  Bytes data;
};

Bytes Mixed(const Bytes& clip, const Bytes& work) {
  Bytes out = work;
  for (size_t i = 0; i + 1 < clip.size(); i += 2) {
    int sum = int16_t(clip[i] | clip[i + 1] << 8) + int16_t(work[i] | work[i + 1] << 8);
    sum = std::clamp(sum, -32767, 32767);
    out[i] = uint8_t(sum);
    out[i + 1] = uint8_t(uint16_t(sum) >> 8);
  }
  return out;
}

struct EditCase {
  const char* name;
  int32_t start, end;     // the selection
  int32_t clipFrames;     // a clipboard of that many frames first (0: none)
  std::function<ErrorCode()> edit;
  std::function<Bytes(const BlockSharingTest&)> expected;  // the new file's samples
};

// Selections that leave the run after an edit on the same distance from a block boundary in
// both files (whole 4096-byte blocks removed, inserted or kept in place) and ones that do not.
const EditCase kEdits[] = {
    {"Erase", 100000, 110000, 0, EraseSelection,
     [](const BlockSharingTest& t) {
       return Concat({t.Frames(0, 100000), Silence(Format(FileKindWav, kRate, 16, 1), 10000), t.Frames(110000, kFrames)});
     }},
    {"Trim to the first 90 %", 0, 270000, 0, TrimToSelection, [](const BlockSharingTest& t) { return t.Frames(0, 270000); }},
    {"Trim from a whole block in", 1024, 200000, 0, TrimToSelection,  // 4 x 1024 = 4096
     [](const BlockSharingTest& t) { return t.Frames(1024, 200000); }},
    {"Cut of the end", 280000, kFrames, 0, CutSelection, [](const BlockSharingTest& t) { return t.Frames(0, 280000); }},
    {"Cut of whole blocks", 120000, 121024, 0, CutSelection,
     [](const BlockSharingTest& t) { return Concat({t.Frames(0, 120000), t.Frames(121024, kFrames)}); }},
    {"Cut in the middle", 120000, 130001, 0, CutSelection,
     [](const BlockSharingTest& t) { return Concat({t.Frames(0, 120000), t.Frames(130001, kFrames)}); }},
    {"Delete", 7, 250000, 0, DeleteSelectedFrames,
     [](const BlockSharingTest& t) { return Concat({t.Frames(0, 7), t.Frames(250000, kFrames)}); }},
    {"Paste of whole blocks", 150000, 150000, 1024, [] { return PasteClipboard(); },
     [](const BlockSharingTest& t) { return Concat({t.Frames(0, 150000), t.Clip(1024), t.Frames(150000, kFrames)}); }},
    {"Paste", 150001, 150001, 1000, [] { return PasteClipboard(); },
     [](const BlockSharingTest& t) { return Concat({t.Frames(0, 150001), t.Clip(1000), t.Frames(150001, kFrames)}); }},
    {"Mix Paste", 60000, 60000, 20000, [] { return MixPasteClipboard(); },
     [](const BlockSharingTest& t) {
       return Concat({t.Frames(0, 60000), Mixed(t.Clip(20000), t.Frames(60000, 80000)), t.Frames(80000, kFrames)});
     }},
    {"Mix Paste past the end", 290000, 290000, 20000, [] { return MixPasteClipboard(); },
     [](const BlockSharingTest& t) {
       Bytes clip = t.Clip(20000);
       return Concat({t.Frames(0, 290000), Mixed(Slice(clip, 0, 40000), t.Frames(290000, kFrames)), Slice(clip, 40000, clip.size())});
     }},
    {"Insert Silence of whole blocks", 33333, 40000, 0, [] { return InsertSilenceAtSelection(10); },
     [](const BlockSharingTest& t) {
       return Concat({t.Frames(0, 33333), Silence(Format(FileKindWav, kRate, 16, 1), 4096), t.Frames(33333, kFrames)});
     }},
    {"Insert Silence", 33333, 40000, 0, [] { return InsertSilenceAtSelection(1); },
     [](const BlockSharingTest& t) {
       return Concat({t.Frames(0, 33333), Silence(Format(FileKindWav, kRate, 16, 1), 409), t.Frames(33333, kFrames)});
     }},
    {"Scale by 1.00", 5000, 200000, 0, [] { return ScaleSelectionBy(100); },
     [](const BlockSharingTest& t) { return t.Frames(0, kFrames); }},
    {"Change of rate", 0, 0, 0, [] { return ChangeSampleRate(); },
     [](const BlockSharingTest& t) { return t.Frames(0, kFrames); }},
};

TEST_P(BlockSharingTest, EveryEditHoldsExactlyItsBytes) {
  for (const EditCase& c : kEdits) {
    SCOPED_TRACE(c.name);
    Start(data);
    if (c.clipFrames > 0) PutClip(c.clipFrames);
    Session.DefaultFormat.sampleRate = 22050;  // what Change of rate takes
    Session.SelectionRange = {c.start, c.end};
    std::string old = TestDocument().WorkingFilePath;
    ASSERT_EQ(c.edit(), ErrorCode::None);
    uint32_t rate = std::string(c.name) == "Change of rate" ? 22050 : kRate;
    EXPECT_EQ(ReadFileBytes(TestDocument().WorkingFilePath), PcmWav(2, rate, 16, c.expected(*this)));
    EXPECT_EQ(ReadFileBytes(old), PcmWav(2, kRate, 16, data)) << "the old working file is the undo file, untouched";
  }
}

// What Erase and Trim leave alone stays on the disk only once: the new file shares those blocks
// with the old one (so do the runs before every edit, and the whole file for a copy of it).
// The same on the loop images alone.
class SharingImageTest : public BlockSharingTest {};

TEST_P(SharingImageTest, EraseTrimAndWholeCopiesShareTheBlocksTheyKeep) {
  const int64_t size = kHeader + int64_t(kFrames) * kFrameBytes;
  Start(data);
  Session.SelectionRange = {100000, 110000};
  ASSERT_EQ(EraseSelection(), ErrorCode::None);
  ExpectShared(TestDocument().WorkingFilePath, 0, kHeader + 100000 * kFrameBytes, "Erase, before the selection");
  ExpectShared(TestDocument().WorkingFilePath, kHeader + 110000 * kFrameBytes, size, "Erase, after the selection");

  Start(data);
  Session.SelectionRange = {0, 270000};
  ASSERT_EQ(TrimToSelection(), ErrorCode::None);
  ExpectShared(TestDocument().WorkingFilePath, 0, kHeader + 270000 * kFrameBytes, "Trim to the first 90 %");

  Start(data);
  Session.SelectionRange = {1024, 200000};
  ASSERT_EQ(TrimToSelection(), ErrorCode::None);
  ExpectShared(TestDocument().WorkingFilePath, 0, kHeader + (200000 - 1024) * kFrameBytes, "Trim from a whole block in");

  Start(data);
  Session.SelectionRange = {120000, 121024};
  ASSERT_EQ(CutSelection(), ErrorCode::None);
  ExpectShared(TestDocument().WorkingFilePath, kHeader + 120000 * kFrameBytes, size - 1024 * kFrameBytes,
               "Cut of whole blocks, after the selection");

  Start(data);
  ASSERT_TRUE(CopyFile(place + "saved.wav", TestDocument().WorkingFilePath));
  EXPECT_EQ(ReadFileBytes(place + "saved.wav"), PcmWav(2, kRate, 16, data));
  ExpectShared(place + "saved.wav", 0, size, "Save As onto the same file system");
}

struct FailingEdit {
  const char* name;
  int32_t start, end, clipFrames;
  std::function<ErrorCode()> edit;
};

// The edits whose runs are moved from block boundaries, with the bytes put back afterwards.
const FailingEdit kFailingEdits[] = {
    {"Erase", 100000, 110000, 0, EraseSelection},
    {"Paste of whole blocks", 150000, 150000, 1024, [] { return PasteClipboard(); }},
    {"Trim", 0, 270000, 0, TrimToSelection},
};

TEST_P(BlockSharingTest, AFailingCallLeavesEveryFileAsItWas) {
  for (const FailingEdit& c : kFailingEdits) {
    for (FileCallKind kind : {FileCallKind::Write, FileCallKind::Read, FileCallKind::Seek}) {
      bool succeeded = false;
      for (int skip = 0; skip < 60 && !succeeded; ++skip) {
        SCOPED_TRACE(std::string(c.name) + ", failing call " + std::to_string(skip) + " of kind " +
                     std::to_string(int(kind)));
        Start(data);
        if (c.clipFrames > 0) PutClip(c.clipFrames);
        Session.SelectionRange = {c.start, c.end};
        std::string old = TestDocument().WorkingFilePath;
        Bytes clipboard = c.clipFrames > 0 ? ReadFileBytes(Session.ClipboardPath) : Bytes{};
        InjectFileFailure(kind == FileCallKind::Write ? ENOSPC : EIO, kind, skip);
        ErrorCode code = c.edit();
        ClearFileFailure();
        succeeded = code == ErrorCode::None;
        if (succeeded) break;
        EXPECT_EQ(code, ErrorCode::System);
        EXPECT_EQ(TestDocument().WorkingFilePath, old);
        EXPECT_EQ(ReadFileBytes(old), PcmWav(2, kRate, 16, data));
        EXPECT_EQ(TestDocument().NewCopyPath, "");
        std::vector<std::string> left = Names();
        std::vector<std::string> allowed = {"stkwork01"};
        if (c.clipFrames > 0) {
          EXPECT_EQ(ReadFileBytes(Session.ClipboardPath), clipboard);
          allowed.push_back("~STKCLIP.TMP");
        }
        EXPECT_EQ(left, allowed);
        if (HasFailure()) return;
      }
      EXPECT_TRUE(succeeded);
    }
  }
}

// A disk that fills up in the middle of the part that cannot be shared.
TEST_P(SharingImageTest, AFullDiskFailsTheEditAndKeepsEverything) {
  Start(data);
  PutClip(150000);
  // Everything but about 200 kB taken: the pasted 600 kB do not fit.
  std::string filler = place + "filler";
  OwnedFile file = FileCreate(filler);
  for (int64_t chunk = int64_t(1) << 24; chunk >= 4096; chunk /= 2) {
    Bytes bytes(size_t(chunk), 0x55);
    while (FileWrite(file, bytes.data(), chunk) == chunk) {
    }
  }
  FileSync(file);
  file.Close();
  OwnedFile grow = FileOpenReadWrite(filler);
  FileShortenTo(grow, FileLength(grow) - 200000);
  FileSync(grow);
  grow.Close();
  std::string old = TestDocument().WorkingFilePath;
  Bytes clipboard = ReadFileBytes(Session.ClipboardPath);
  Session.SelectionRange = {150001, 150001};
  EXPECT_EQ(PasteClipboard(), ErrorCode::System);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(TestDocument().WorkingFilePath, old);
  EXPECT_EQ(ReadFileBytes(old), PcmWav(2, kRate, 16, data));
  EXPECT_EQ(ReadFileBytes(Session.ClipboardPath), clipboard);
  EXPECT_EQ(Names(), (std::vector<std::string>{"filler", "stkwork01", "~STKCLIP.TMP"}));
}

std::string PlaceName(const ::testing::TestParamInfo<const char*>& info) {
  return *info.param ? info.param : "temp_dir";
}
INSTANTIATE_TEST_SUITE_P(FileSystems, BlockSharingTest, ::testing::Values("", "xfs", "btrfs"), PlaceName);
INSTANTIATE_TEST_SUITE_P(FileSystems, SharingImageTest, ::testing::Values("xfs", "btrfs"), PlaceName);

}  // namespace
