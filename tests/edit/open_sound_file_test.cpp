#include "edit/open_sound_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/file_failure.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/sound_header.h"
#include "support/test_files.h"
#include "support/voc_fixtures.h"

namespace {

// Type 8 (22051 Hz), type 1 of 1002, type 2 of 500, silence, type 2 of 300.
Bytes MultiChunkSource() {
  Bytes b = VocFileHeaderBytes();
  AppendVocBlock(b, 8, Type8Body(0xD2A7, 0, 0));
  AppendVocBlock(b, 1, Type1Body(100, 0, SoundBytes(1000, 0x10)));
  AppendVocBlock(b, 2, SoundBytes(500, 0x20));
  AppendVocBlock(b, 3, {0x10, 0x27, 165});
  AppendVocBlock(b, 2, SoundBytes(300, 0x30));
  b.push_back(0);
  return b;
}

class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSessionState(); }
  void TearDown() override { ResetSessionState(); }
  int Probe(const Bytes& bytes) {
    WriteFileBytes(dir / "f.voc", bytes);
    return ProbeVocFile(dir / "f.voc");
  }
  ScopedTempDir dir;
};

TEST_F(ProbeTest, TheBlockStructureDecidesForFilesTheDriverRefuses) {
  Bytes silenceFirst = VocFileHeaderBytes();
  AppendVocBlock(silenceFirst, 3, {0x10, 0x27, 165});
  AppendVocBlock(silenceFirst, 1, Type1Body(165, 0, SoundBytes(10, 0)));
  silenceFirst.push_back(0);
  Bytes longerHeader = VocFileHeaderBytes(30);
  longerHeader.insert(longerHeader.end(), 4, 0);
  AppendVocBlock(longerHeader, 1, Type1Body(165, 0, SoundBytes(10, 0)));
  longerHeader.push_back(0);
  Bytes cutHeader = VocFileHeaderBytes();
  cutHeader.resize(22);
  struct Case { Bytes bytes; int verdict; int16_t extended; const char* what; } cases[] = {
      {OneBlockVoc(100, false), ProbeOpenNormally, 0, "one plain block: taken"},
      {OneBlockVoc(100, true), ProbeOpenNormally, 1, "one block behind a type 8 block: taken"},
      {WavPcmFile(22050, 16, 2, 400), ProbeOpenNormally, 0, "a WAV file: taken"},
      {MultiChunkSource(), ProbeMoreBlocks, 1, "several blocks"},
      {longerHeader, ProbeOneBlock, 0, "one block behind a 30-byte header"},
      {silenceFirst, ProbeCannotExamine, 0, "first block is not sound"},
      {cutHeader, ProbeCannotExamine, 0, "header cut short"},
  };
  for (const auto& c : cases) {
    Session.NewCopyVocExtended = 1 - c.extended;
    EXPECT_EQ(Probe(c.bytes), c.verdict) << c.what;
    EXPECT_EQ(Session.NewCopyVocExtended, c.extended) << c.what;
  }
  EXPECT_EQ(ProbeVocFile(dir / "missing.voc"), ProbeCannotExamine);
}

TEST_F(ProbeTest, SixteenMebibytesOrMoreIsTooBig) {
  // A first block of 100 samples, then one type 2 block that fills the file up to its
  // terminator byte: refused as a multi-chunk file.
  auto make = [&](int64_t size) {
    Bytes b = VocFileHeaderBytes();
    AppendVocBlock(b, 1, Type1Body(165, 0, SoundBytes(100, 0)));
    b.push_back(2);
    AppendLE24(b, uint32_t(size - int64_t(b.size()) - 3 - 1));
    WriteFileBytes(dir / "big.voc", b);
    std::filesystem::resize_file(dir / "big.voc", uintmax_t(size));  // the last byte is 0
  };
  make((int64_t(1) << 24) - 1);
  EXPECT_EQ(ProbeVocFile(dir / "big.voc"), ProbeMoreBlocks);
  make(int64_t(1) << 24);
  EXPECT_EQ(ProbeVocFile(dir / "big.voc"), ProbeTooBig);
}

TEST_F(ProbeTest, WithDriverFilesItTakesOpenNormally) {
  Session.DriverPresent = 1;
  EXPECT_EQ(Probe(OneBlockVoc(100, false)), ProbeOpenNormally);
  EXPECT_EQ(Session.NewCopyVocExtended, 0);
  EXPECT_EQ(Probe(OneBlockVoc(100, true)), ProbeOpenNormally);
  EXPECT_EQ(Session.NewCopyVocExtended, 1);  // its samples begin at byte 40
  EXPECT_EQ(Probe(WavPcmFile(22050, 16, 2, 400)), ProbeOpenNormally);
  EXPECT_EQ(Session.NewCopyVocExtended, 0);
  EXPECT_EQ(Probe(MultiChunkSource()), ProbeMoreBlocks);  // refused: the block structure decides
}

TEST(MultiChunkPrompt, Texts) {
  EXPECT_EQ(MultiChunkPromptText(ProbeMoreBlocks),
            "This is a Multi-chunk file that is too big for a\nVOC file.  Do you want to convert it to a WAV file?");
  for (int verdict : {ProbeOneBlock, ProbeTooBig, ProbeCannotExamine}) {
    EXPECT_EQ(MultiChunkPromptText(verdict), "This is a multi-chunk file.\nDo you want to convert it?");
  }
  EXPECT_EQ(MultiChunkPromptChoices(),
            (std::vector<std::string>{" yes (load this file)          ", " no (load this file)        ",
                                      " cancel (do NOT load this file)  "}));
}

class OpenSoundFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSessionState();
    std::filesystem::create_directory(dir / "tmp");
    std::filesystem::create_directory(dir / "snd");
    Session.TempDir = dir / "tmp/";
    Session.WorkDir = dir.path();
    // The working file before: the user's own 8-bit mono WAV file.
    oldFile = dir / "old.wav";
    WriteFileBytes(oldFile, WavPcmFile(11025, 8, 1, 100));
    Session.WorkingFilePath = oldFile;
    Session.DisplayName = oldFile;
    Session.KeepWorkingFile = 1;
    Session.Modified = 1;
    Session.CurrentFormat.sampleRate = 11025;
    Session.CurrentFormat.bitsPerSample = 8;
    Session.CurrentFormat.fileKind = FileKindWav;
    Session.WorkingHeader = CreateSoundHeader(FileKindWav, 0, false, 11025, 8, 0);
  }
  void TearDown() override {
    ClearFileFailure();
    DestroySoundHeader(Session.WorkingHeader);
    ResetSessionState();
  }
  // Opens name, answering the prompt with answer; returns the verdicts the prompt was asked with.
  std::vector<int> Open(const std::string& name, int answer) {
    std::vector<int> asked;
    OpenSoundFileWith(name, [&](int verdict) {
      asked.push_back(verdict);
      return answer;
    });
    return asked;
  }
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir / "tmp")) names.push_back(e.path().string());
    return names;
  }
  // Nothing of the old working file or its format has changed.
  void ExpectOldFileStillLoaded(const char* what) {
    EXPECT_EQ(Session.WorkingFilePath, oldFile) << what;
    EXPECT_EQ(Session.KeepWorkingFile, 1) << what;
    EXPECT_EQ(Session.Modified, 1) << what;
    EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav) << what;
    EXPECT_EQ(Session.WorkingVocExtended, 0) << what;
    EXPECT_EQ(Session.NewCopyVocExtended, 0) << what;
    EXPECT_TRUE(Session.NewCopyPath.empty()) << what;
    EXPECT_TRUE(TempFiles().empty()) << what;
  }
  ScopedTempDir dir;
  std::string oldFile;
};

TEST_F(OpenSoundFileTest, ConvertedFileBecomesATemporaryWorkingFile) {
  std::string name = dir / "snd/multi.voc";
  WriteFileBytes(name, MultiChunkSource());
  EXPECT_EQ(Open(name, MultiChunkConvert), std::vector<int>{ProbeMoreBlocks});
  ASSERT_EQ(TempFiles(), std::vector<std::string>{Session.WorkingFilePath});
  EXPECT_EQ(Session.DisplayName, name);
  EXPECT_EQ(Session.WorkingVocExtended, 1);
  EXPECT_EQ(Session.WorkingMultiChunk, 0);
  EXPECT_EQ(Session.KeepWorkingFile, 0);  // a temporary copy: deleted when no longer needed
  EXPECT_EQ(Session.Modified, 1);         // so the user is asked to save it
  EXPECT_EQ(Session.UndoFilePath, oldFile);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 22051u);
  EXPECT_EQ(Session.CurrentFormat.stereo, 0);
  EXPECT_EQ(std::memcmp(&Session.DefaultFormat, &Session.CurrentFormat, sizeof(SoundFormat)), 0);
  ASSERT_NE(Session.WorkingHeader, nullptr);
  EXPECT_EQ(Session.WorkingHeader->HeaderSize(), 40);
  EXPECT_EQ(Session.FileInfo.fileSize, 1841);
  EXPECT_EQ(Session.FileInfo.sampleCount, 1800);
  EXPECT_EQ(Session.WorkDir, dir / "snd/");
  EXPECT_TRUE(Session.NewCopyPath.empty());
  EXPECT_EQ(ReadFileBytes(name), MultiChunkSource());
}

TEST_F(OpenSoundFileTest, SecondChoiceLoadsTheMultiChunkFileUnchanged) {
  std::string name = dir / "snd/multi.voc";
  WriteFileBytes(name, MultiChunkSource());
  Session.PlayPosition = 77;
  Session.SelectionRange = {5, 9};
  EXPECT_EQ(Open(name, MultiChunkLoadAsIs), std::vector<int>{ProbeMoreBlocks});
  EXPECT_EQ(Session.WorkingFilePath, name);
  EXPECT_EQ(Session.WorkingMultiChunk, 1);  // edits are refused from now on
  EXPECT_EQ(Session.WorkingVocExtended, 1);
  EXPECT_EQ(Session.KeepWorkingFile, 1);
  EXPECT_EQ(Session.Modified, 0);
  EXPECT_EQ(Session.PlayPosition, 0);
  EXPECT_EQ(Session.SelectionRange.start, 0);
  EXPECT_EQ(Session.SelectionRange.end, 0);
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(OpenSoundFileTest, CancelOrEscapeKeepsThePreviousFileAndEmptiesTheName) {
  std::string name = dir / "snd/multi.voc";
  WriteFileBytes(name, MultiChunkSource());
  for (int answer : {MultiChunkDoNotLoad, MultiChunkEscape}) {
    Session.DisplayName = oldFile;
    EXPECT_EQ(Open(name, answer).size(), 1u);
    ExpectOldFileStillLoaded(answer == 0 ? "escape" : "cancel");
    EXPECT_EQ(Session.DisplayName, "");
  }
}

TEST_F(OpenSoundFileTest, FailedConversionKeepsThePreviousFileAndItsName) {
  std::string name = dir / "snd/multi.voc";
  WriteFileBytes(name, MultiChunkSource());
  InjectFileFailure(ENOSPC, FileCallKind::Write, 2);
  Open(name, MultiChunkConvert);
  ClearFileFailure();
  ExpectOldFileStillLoaded("disk full");
  EXPECT_EQ(Session.LastError, ErrSystem);
  EXPECT_EQ(Session.DisplayName, oldFile);  // a Save must not write the old sound over name
  EXPECT_EQ(ReadFileBytes(name), MultiChunkSource());
}

TEST_F(OpenSoundFileTest, NothingHappensAfterAnAbortedDiskPromptOrForAMissingFile) {
  std::string name = dir / "snd/multi.voc";
  WriteFileBytes(name, MultiChunkSource());
  Session.CriticalAbort = kCriticalAbortValue;
  EXPECT_TRUE(Open(name, MultiChunkConvert).empty());
  ExpectOldFileStillLoaded("critical abort");
  EXPECT_EQ(Session.DisplayName, oldFile);
  Session.CriticalAbort = 0;
  EXPECT_TRUE(Open(dir / "snd/gone.voc", MultiChunkConvert).empty());
  ExpectOldFileStillLoaded("missing file");
  EXPECT_EQ(Session.DisplayName, oldFile);
  EXPECT_EQ(Session.LastError, ErrFileNotFound);
}

TEST_F(OpenSoundFileTest, OneBlockVocIsOpenedInPlaceWithoutAPromptWhenTheDriverTakesIt) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended layout" : "plain layout");
    for (int16_t present : {0, 1}) {  // identification needs no sound device
      Session.DriverPresent = present;
      std::string name = dir / "snd/one.voc";
      WriteFileBytes(name, OneBlockVoc(100, extended));
      EXPECT_TRUE(Open(name, MultiChunkDoNotLoad).empty());
      EXPECT_EQ(Session.WorkingFilePath, name);
      EXPECT_EQ(Session.WorkingMultiChunk, 0);
      EXPECT_EQ(Session.WorkingVocExtended, extended ? 1 : 0);
      EXPECT_EQ(Session.KeepWorkingFile, 1);
      EXPECT_EQ(Session.Modified, 0);
      EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
      EXPECT_EQ(Session.WorkingHeader->HeaderSize(), extended ? 40 : 32);  // where its samples begin
      EXPECT_EQ(Session.FileInfo.sampleCount, 100);
    }
  }
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 11025u);  // 0xA54D in the type 8 block
  WriteFileBytes(dir / "snd/one.voc", OneBlockVoc(100, false));
  Open(dir / "snd/one.voc", MultiChunkDoNotLoad);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 11111u);  // time constant 166
}

TEST_F(OpenSoundFileTest, WavFileGivesItsFormatToNewRecordings) {
  Session.DriverPresent = 1;
  std::string name = dir / "snd/take.wav";
  WriteFileBytes(name, WavPcmFile(22050, 16, 2, 4 * 22050));
  EXPECT_TRUE(Open(name, MultiChunkDoNotLoad).empty());
  EXPECT_EQ(Session.WorkingFilePath, name);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 22050u);
  EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 16);
  EXPECT_EQ(Session.CurrentFormat.stereo, 1);
  EXPECT_EQ(std::memcmp(&Session.DefaultFormat, &Session.CurrentFormat, sizeof(SoundFormat)), 0);
  EXPECT_EQ(Session.WorkingHeader->HeaderSize(), 44);
  EXPECT_EQ(Session.FileInfo.sampleCount, 22050);
  EXPECT_EQ(Session.FileInfo.seconds, 1u);
  EXPECT_EQ(Session.FileInfo.hundredths, 0);
  EXPECT_EQ(Session.WorkDir, dir / "snd/");
  EXPECT_EQ(Session.UndoFilePath, oldFile);
}

TEST_F(OpenSoundFileTest, NameWithoutDirectoryLeavesWorkDir) {
  Session.DriverPresent = 1;
  ScopedCurrentDirectory keep;
  ASSERT_TRUE(ChangeDirectory(dir / "snd/"));
  WriteFileBytes(dir / "snd/take.wav", WavPcmFile(11025, 8, 1, 50));
  Open("take.wav", MultiChunkDoNotLoad);
  EXPECT_EQ(Session.WorkingFilePath, "take.wav");
  EXPECT_EQ(Session.WorkDir, dir.path());
}

}  // namespace
