#include "edit/open_sound_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "edit/editable_selection.h"
#include "edit/format_change.h"
#include "edit/undo.h"
#include "platform/bytes.h"
#include "platform/file_failure.h"
#include "platform/layouts/sound_header.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/run_files.h"
#include "support/error_code_print.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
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

// A sound block of 400 bytes with the pack code (behind a type 8 block of the mode when
// extended), then a type 2 block of 300 bytes: several blocks, so the driver refuses the file.
Bytes MultiBlockVoc(bool extended, uint8_t pack, uint8_t mode) {
  Bytes b = VocFileHeaderBytes();
  if (extended) AppendVocBlock(b, 8, Type8Body(0xD2A7, pack, mode));
  AppendVocBlock(b, 1, Type1Body(165, extended ? 0 : pack, SoundBytes(400, 0x40)));
  AppendVocBlock(b, 2, SoundBytes(300, 0x50));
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
      // Several blocks whose first sound block has no format the driver can give: asked again
      // as a VOC file, it still has no rate, so whatever the blocks it cannot be taken as it is.
      {MultiBlockVoc(true, 1, 1), ProbeCannotExamine, 0, "several blocks, packed stereo first"},
      {MultiBlockVoc(false, 4, 0), ProbeCannotExamine, 0, "several blocks, compression 4 first"},
      {MultiBlockVoc(false, 5, 0), ProbeCannotExamine, 0, "several blocks, compression 5 first"},
      {OneBlockVoc(100, false), ProbeOpenNormally, 0, "one plain block: taken"},
      {OneBlockVoc(100, true), ProbeOpenNormally, 1, "one block behind a type 8 block: taken"},
      {PcmWav(2, 22050, 16, Bytes(400, 0x80)), ProbeOpenNormally, 0, "a WAV file: taken"},
      {MultiChunkSource(), ProbeMoreBlocks, 1, "several blocks"},
      {longerHeader, ProbeOneBlock, 0, "one block behind a 30-byte header"},
      {silenceFirst, ProbeCannotExamine, 0, "first block is not sound"},
      {cutHeader, ProbeCannotExamine, 0, "header cut short"},
  };
  for (const auto& c : cases) {
    TestDocument().NewCopyVocExtended = 1 - c.extended;
    EXPECT_EQ(Probe(c.bytes), c.verdict) << c.what;
    EXPECT_EQ(TestDocument().NewCopyVocExtended, c.extended) << c.what;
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
  EXPECT_EQ(TestDocument().NewCopyVocExtended, 0);
  EXPECT_EQ(Probe(OneBlockVoc(100, true)), ProbeOpenNormally);
  EXPECT_EQ(TestDocument().NewCopyVocExtended, 1);  // its samples begin at byte 40
  EXPECT_EQ(Probe(PcmWav(2, 22050, 16, Bytes(400, 0x80))), ProbeOpenNormally);
  EXPECT_EQ(TestDocument().NewCopyVocExtended, 0);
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
    WriteFileBytes(oldFile, PcmWav(1, 11025, 8, Bytes(100, 0x80)));
    TestDocument().WorkingFilePath = oldFile;
    TestDocument().DisplayName = oldFile;
    TestDocument().KeepWorkingFile = 1;
    TestDocument().Modified = 1;
    Session.CurrentFormat.sampleRate = 11025;
    Session.CurrentFormat.bitsPerSample = 8;
    Session.CurrentFormat.fileKind = FileKindWav;
    TestDocument().WorkingHeader = CreateSoundHeader(FileKindWav, 0, false, 11025, 8, 0);
  }
  void TearDown() override {
    ClearFileFailure();
    TestDocument().WorkingHeader.reset();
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
    for (const auto& e : std::filesystem::directory_iterator(dir / "tmp"))
      if (!IsRunFileName(e.path().filename().string())) names.push_back(e.path().string());
    return names;
  }
  // Nothing of the old working file or its format has changed.
  void ExpectOldFileStillLoaded(const char* what) {
    EXPECT_EQ(TestDocument().WorkingFilePath, oldFile) << what;
    EXPECT_EQ(TestDocument().KeepWorkingFile, 1) << what;
    EXPECT_EQ(TestDocument().Modified, 1) << what;
    EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav) << what;
    EXPECT_EQ(TestDocument().WorkingVocExtended, 0) << what;
    EXPECT_EQ(TestDocument().NewCopyVocExtended, 0) << what;
    EXPECT_TRUE(TestDocument().NewCopyPath.empty()) << what;
    EXPECT_TRUE(TempFiles().empty()) << what;
  }
  ScopedTempDir dir;
  std::string oldFile;
};

TEST_F(OpenSoundFileTest, ConvertedFileBecomesATemporaryWorkingFile) {
  std::string name = dir / "snd/multi.voc";
  WriteFileBytes(name, MultiChunkSource());
  EXPECT_EQ(Open(name, MultiChunkConvert), std::vector<int>{ProbeMoreBlocks});
  ASSERT_EQ(TempFiles(), std::vector<std::string>{TestDocument().WorkingFilePath});
  EXPECT_EQ(TestDocument().DisplayName, name);
  EXPECT_EQ(TestDocument().WorkingVocExtended, 1);
  EXPECT_EQ(TestDocument().WorkingMultiChunk, 0);
  EXPECT_EQ(TestDocument().KeepWorkingFile, 0);  // a temporary copy: deleted when no longer needed
  EXPECT_EQ(TestDocument().Modified, 1);         // so the user is asked to save it
  EXPECT_EQ(TestDocument().UndoFilePath, oldFile);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 22051u);
  EXPECT_EQ(Session.CurrentFormat.stereo, 0);
  EXPECT_EQ(std::memcmp(&Session.DefaultFormat, &Session.CurrentFormat, sizeof(SoundFormat)), 0);
  ASSERT_NE(TestDocument().WorkingHeader, nullptr);
  EXPECT_EQ(TestDocument().WorkingHeader->HeaderSize(), 40);
  EXPECT_EQ(TestDocument().FileInfo.fileSize, 1841);
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 1800);
  EXPECT_EQ(Session.WorkDir, dir / "snd/");
  EXPECT_TRUE(TestDocument().NewCopyPath.empty());
  EXPECT_EQ(ReadFileBytes(name), MultiChunkSource());
}

TEST_F(OpenSoundFileTest, SecondChoiceLoadsTheMultiChunkFileUnchanged) {
  std::string name = dir / "snd/multi.voc";
  WriteFileBytes(name, MultiChunkSource());
  Session.PlayPosition = 77;
  Session.SelectionRange = {5, 9};
  EXPECT_EQ(Open(name, MultiChunkLoadAsIs), std::vector<int>{ProbeMoreBlocks});
  EXPECT_EQ(TestDocument().WorkingFilePath, name);
  EXPECT_EQ(TestDocument().WorkingMultiChunk, 1);  // edits are refused from now on
  EXPECT_EQ(TestDocument().WorkingVocExtended, 1);
  EXPECT_EQ(TestDocument().KeepWorkingFile, 1);
  EXPECT_EQ(TestDocument().Modified, 0);
  EXPECT_EQ(Session.PlayPosition, 0);
  EXPECT_EQ(Session.SelectionRange.start, 0);
  EXPECT_EQ(Session.SelectionRange.end, 0);
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(OpenSoundFileTest, CancelOrEscapeKeepsThePreviousFileAndEmptiesTheName) {
  std::string name = dir / "snd/multi.voc";
  WriteFileBytes(name, MultiChunkSource());
  for (int answer : {MultiChunkDoNotLoad, MultiChunkEscape}) {
    TestDocument().DisplayName = oldFile;
    EXPECT_EQ(Open(name, answer).size(), 1u);
    ExpectOldFileStillLoaded(answer == 0 ? "escape" : "cancel");
    EXPECT_EQ(TestDocument().DisplayName, "");
  }
}

TEST_F(OpenSoundFileTest, FailedConversionKeepsThePreviousFileAndItsName) {
  std::string name = dir / "snd/multi.voc";
  WriteFileBytes(name, MultiChunkSource());
  InjectFileFailure(ENOSPC, FileCallKind::Write, 2);
  Open(name, MultiChunkConvert);
  ClearFileFailure();
  ExpectOldFileStillLoaded("disk full");
  EXPECT_EQ(Session.LastError, ErrorCode::System);
  EXPECT_EQ(TestDocument().DisplayName, oldFile);  // a Save must not write the old sound over name
  EXPECT_EQ(ReadFileBytes(name), MultiChunkSource());
}

TEST_F(OpenSoundFileTest, NothingHappensAfterAnAbortedDiskPromptOrForAMissingFile) {
  std::string name = dir / "snd/multi.voc";
  WriteFileBytes(name, MultiChunkSource());
  Session.CriticalAbort = kCriticalAbortValue;
  EXPECT_TRUE(Open(name, MultiChunkConvert).empty());
  ExpectOldFileStillLoaded("critical abort");
  EXPECT_EQ(TestDocument().DisplayName, oldFile);
  Session.CriticalAbort = 0;
  EXPECT_TRUE(Open(dir / "snd/gone.voc", MultiChunkConvert).empty());
  ExpectOldFileStillLoaded("missing file");
  EXPECT_EQ(TestDocument().DisplayName, oldFile);
  EXPECT_EQ(Session.LastError, ErrorCode::FileNotFound);
}

TEST_F(OpenSoundFileTest, OneBlockVocIsOpenedInPlaceWithoutAPromptWhenTheDriverTakesIt) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended layout" : "plain layout");
    for (int16_t present : {0, 1}) {  // identification needs no sound device
      Session.DriverPresent = present;
      std::string name = dir / "snd/one.voc";
      WriteFileBytes(name, OneBlockVoc(100, extended));
      EXPECT_TRUE(Open(name, MultiChunkDoNotLoad).empty());
      EXPECT_EQ(TestDocument().WorkingFilePath, name);
      EXPECT_EQ(TestDocument().WorkingMultiChunk, 0);
      EXPECT_EQ(TestDocument().WorkingVocExtended, extended ? 1 : 0);
      EXPECT_EQ(TestDocument().KeepWorkingFile, 1);
      EXPECT_EQ(TestDocument().Modified, 0);
      EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
      EXPECT_EQ(TestDocument().WorkingHeader->HeaderSize(), extended ? 40 : 32);  // where its samples begin
      EXPECT_EQ(TestDocument().FileInfo.sampleCount, 100);
    }
  }
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 11025u);  // 0xA54D in the type 8 block
  WriteFileBytes(dir / "snd/one.voc", OneBlockVoc(100, false));
  Open(dir / "snd/one.voc", MultiChunkDoNotLoad);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 11111u);  // time constant 166
}

// The program's readers take a VOC file's version and check words for what they are worth:
// nothing. Files stored with any of them (the 1.00 the program once wrote, the 1.10 it writes
// now, 1.20, or nonsense) open alike: one block as it is, several blocks by the conversion.
TEST_F(OpenSoundFileTest, VocFilesOpenAlikeWhateverTheirHeaderVersion) {
  struct Case { uint16_t version, check; } cases[] = {
      {0x0100, 0x1133}, {0x010A, 0x1129}, {0x0114, 0x111F}, {0x0000, 0x0000}, {0xFFFF, 0xABCD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Bytes one = VocFileHeaderBytes(26, c.version, c.check);
    AppendVocBlock(one, 8, Type8Body(0xA54D, 0, 0));
    AppendVocBlock(one, 1, Type1Body(166, 0, SoundBytes(100, 0x80)));
    one.push_back(0);
    std::string name = dir / "snd/one.voc";
    WriteFileBytes(name, one);
    EXPECT_TRUE(Open(name, MultiChunkDoNotLoad).empty());
    EXPECT_EQ(TestDocument().WorkingFilePath, name);
    EXPECT_EQ(Session.CurrentFormat.sampleRate, 11025u);
    EXPECT_EQ(TestDocument().FileInfo.sampleCount, 100);

    Bytes several = MultiChunkSource();
    PutLE16(&several[22], c.version);
    PutLE16(&several[24], c.check);
    std::string multi = dir / "snd/multi.voc";
    WriteFileBytes(multi, several);
    EXPECT_EQ(Open(multi, MultiChunkConvert), std::vector<int>{ProbeMoreBlocks});
    EXPECT_EQ(Session.CurrentFormat.sampleRate, 22051u);
    EXPECT_EQ(TestDocument().FileInfo.sampleCount, 1800);
  }
}

TEST_F(OpenSoundFileTest, WavFileGivesItsFormatToNewRecordings) {
  Session.DriverPresent = 1;
  std::string name = dir / "snd/take.wav";
  WriteFileBytes(name, PcmWav(2, 22050, 16, Bytes(4 * 22050, 0x80)));
  EXPECT_TRUE(Open(name, MultiChunkDoNotLoad).empty());
  EXPECT_EQ(TestDocument().WorkingFilePath, name);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 22050u);
  EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 16);
  EXPECT_EQ(Session.CurrentFormat.stereo, 1);
  EXPECT_EQ(std::memcmp(&Session.DefaultFormat, &Session.CurrentFormat, sizeof(SoundFormat)), 0);
  EXPECT_EQ(TestDocument().WorkingHeader->HeaderSize(), 44);
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 22050);
  EXPECT_EQ(TestDocument().FileInfo.seconds, 1u);
  EXPECT_EQ(TestDocument().FileInfo.hundredths, 0);
  EXPECT_EQ(Session.WorkDir, dir / "snd/");
  EXPECT_EQ(TestDocument().UndoFilePath, oldFile);
}

TEST_F(OpenSoundFileTest, NameWithoutDirectoryLeavesWorkDir) {
  Session.DriverPresent = 1;
  ScopedCurrentDirectory keep;
  ASSERT_TRUE(ChangeDirectory(dir / "snd/"));
  WriteFileBytes(dir / "snd/take.wav", PcmWav(1, 11025, 8, Bytes(50, 0x80)));
  Open("take.wav", MultiChunkDoNotLoad);
  EXPECT_EQ(TestDocument().WorkingFilePath, "take.wav");
  EXPECT_EQ(Session.WorkDir, dir.path());
}

// --- Files the program does not take as they are: import, refusals, not sound at all ------

// A 24-bit mono WAV at the rate with the frames' samples: libsndfile reads it, the program
// does not take it as it is.
Bytes Wav24(uint32_t rate, const std::vector<int32_t>& samples) {
  Bytes data;
  for (int32_t v : samples) {
    data.push_back(uint8_t(v));
    data.push_back(uint8_t(v >> 8));
    data.push_back(uint8_t(v >> 16));
  }
  return WavFile({WavFormatChunk(1, 1, rate, 24), RiffChunk("data", data)});
}

class ImportOpenTest : public OpenSoundFileTest {
 protected:
  struct Asked {
    std::vector<std::pair<int, bool>> multiChunk;  // verdict, whether "as it is" was offered
    int import = 0;
    std::vector<ImportCheck> refusals;
    std::vector<int> progress;
  };
  // Opens name answering the import question with importAnswer and the multi-chunk prompt with
  // multiChunkAnswer; progress says stop once it has been called stopAfter times (0: never).
  Asked OpenWith(const std::string& name, bool importAnswer, int multiChunkAnswer = MultiChunkDoNotLoad,
                 size_t stopAfter = 0) {
    Asked asked;
    OpenQuestions q;
    q.multiChunk = [&](int verdict, bool asIs) {
      asked.multiChunk.push_back({verdict, asIs});
      return multiChunkAnswer;
    };
    q.import = [&](const ImportSource&, ImportChoice&) {
      ++asked.import;
      return importAnswer;
    };
    q.refuse = [&](ImportCheck why, const ImportSource&) { asked.refusals.push_back(why); };
    q.progress = [&](int percent) {
      asked.progress.push_back(percent);
      return stopAfter == 0 || asked.progress.size() < stopAfter;
    };
    OpenSoundFileWith(name, q);
    return asked;
  }
  void ExpectNothingChanged(const char* what) {
    ExpectOldFileStillLoaded(what);
    EXPECT_EQ(TestDocument().DisplayName, oldFile) << what;  // a Save must not write over the other file
    EXPECT_EQ(TestDocument().SaveAsFirst, 0) << what;
  }
};

TEST_F(ImportOpenTest, AFileThatIsNoSoundFileIsCorruptAtOnce) {
  Bytes riffOnly = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E'};
  Bytes vocCut = VocFileHeaderBytes();
  vocCut.resize(22);
  struct Case { const char* what; Bytes bytes; } cases[] = {
      {"a text file", Bytes(300, 'x')},
      {"an empty file", {}},
      {"a WAV header cut short", riffOnly},
      {"a VOC header cut short", vocCut},
  };
  for (const Case& c : cases) {
    std::string name = dir / "snd/f.wav";
    WriteFileBytes(name, c.bytes);
    Asked asked = OpenWith(name, true, MultiChunkConvert);
    EXPECT_TRUE(asked.multiChunk.empty()) << c.what;
    EXPECT_EQ(asked.import, 0) << c.what;
    EXPECT_EQ(Session.LastError, ErrorCode::CorruptFile) << c.what;
    ExpectNothingChanged(c.what);
    EXPECT_EQ(ReadFileBytes(name), c.bytes) << c.what;
  }
}

TEST_F(ImportOpenTest, AnImportedCopyBecomesTheWorkingFileAndTheOriginalStaysAsItWas) {
  std::string name = dir / "snd/take.wav";
  // -2^23, 2^23-1 clip and round to -32768 and 32767; 0x0180 rounds up to 2, 0x017F down to 1;
  // -0x0180 (a half) rounds up to -1; 0x123456 down to 0x1234.
  Bytes source = Wav24(22050, {-8388608, 8388607, 0x0180, 0x017F, -0x0180, 0x123456});
  WriteFileBytes(name, source);
  Asked asked = OpenWith(name, true);
  EXPECT_EQ(asked.import, 1);
  EXPECT_TRUE(asked.multiChunk.empty());
  ASSERT_EQ(TempFiles(), std::vector<std::string>{TestDocument().WorkingFilePath});
  EXPECT_EQ(ReadFileBytes(TestDocument().WorkingFilePath),
            PcmWav(1, 22050, 16, {0x00, 0x80, 0xFF, 0x7F, 2, 0, 1, 0, 0xFF, 0xFF, 0x34, 0x12}));
  EXPECT_EQ(TestDocument().DisplayName, name);
  EXPECT_EQ(TestDocument().SaveAsFirst, 1);      // the copy holds less than the original: Save asks
  EXPECT_EQ(TestDocument().KeepWorkingFile, 0);  // a temporary copy
  EXPECT_EQ(TestDocument().Modified, 1);
  EXPECT_EQ(TestDocument().UndoFilePath, oldFile);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 22050u);
  EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 16);
  EXPECT_EQ(Session.CurrentFormat.stereo, 0);
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 6);
  EXPECT_EQ(asked.progress.front(), 0);
  EXPECT_EQ(asked.progress.back(), 100);
  EXPECT_EQ(ReadFileBytes(name), source);
}

TEST_F(ImportOpenTest, CancelledOrFailedImportLeavesEverythingAsItWas) {
  std::string name = dir / "snd/long.wav";
  std::vector<int32_t> samples(30000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int32_t(i * 251) - 4000000;
  Bytes source = Wav24(8000, samples);
  WriteFileBytes(name, source);

  Asked declined = OpenWith(name, false);
  EXPECT_EQ(declined.import, 1);
  EXPECT_TRUE(declined.progress.empty());
  ExpectNothingChanged("cancelled at the question");

  Asked stopped = OpenWith(name, true, MultiChunkDoNotLoad, 2);  // Escape after the first block
  EXPECT_EQ(stopped.progress.size(), 2u);
  EXPECT_GT(stopped.progress.back(), 0);
  EXPECT_LT(stopped.progress.back(), 100);
  ExpectNothingChanged("stopped while converting");  // the partial copy is gone

  InjectFileFailure(ENOSPC, FileCallKind::Write, 1);
  OpenWith(name, true);
  ClearFileFailure();
  EXPECT_EQ(Session.LastError, ErrorCode::System);
  ExpectNothingChanged("disk full");
  EXPECT_EQ(ReadFileBytes(name), source);

  // A read that fails half-way through a long file is not taken for its end: no shortened
  // copy. (The failure comes well after the few reads that identify the file.)
  std::vector<int32_t> many(1000000, 12345);
  WriteFileBytes(name, Wav24(8000, many));
  InjectFileFailure(EBADF, FileCallKind::Read, 80);
  Asked failed = OpenWith(name, true);
  ClearFileFailure();
  EXPECT_EQ(failed.import, 1);
  EXPECT_GT(failed.progress.size(), 1u);
  EXPECT_EQ(Session.LastError, ErrorCode::System);
  ExpectNothingChanged("read error");
}

// A rate the program cannot play and edit, on every way a file opens (as it is, through the
// multi-chunk prompt, through the import): refused before anything is asked or loaded, with the
// rate and the kind whose range it falls outside of.
TEST_F(ImportOpenTest, FilesWithARateTheProgramCannotTakeAreRefusedWithTheRate) {
  auto voc = [](uint8_t tc, bool severalBlocks) {
    Bytes b = VocFileHeaderBytes();
    AppendVocBlock(b, 1, Type1Body(tc, 0, SoundBytes(100, 0x40)));
    if (severalBlocks) AppendVocBlock(b, 2, SoundBytes(50, 0x50));
    b.push_back(0);
    return b;
  };
  struct Case { const char* what; Bytes bytes; uint32_t rate; int16_t kind; } cases[] = {
      {"16-bit WAV at 3906 Hz, as it is", PcmWav(1, 3906, 16, Bytes(400, 0x80)), 3906, FileKindWav},
      {"16-bit WAV at 192001 Hz, as it is", PcmWav(1, 192001, 16, Bytes(400, 0x80)), 192001, FileKindWav},
      {"8-bit stereo WAV at 1 Hz, as it is", PcmWav(2, 1, 8, Bytes(400, 0x80)), 1, FileKindWav},
      {"one-block VOC, time constant 0 (3906 Hz)", voc(0, false), 3906, FileKindVoc},
      {"one-block VOC, time constant 250 (166666 Hz)", voc(250, false), 166666, FileKindVoc},
      {"multi-block VOC, time constant 250", voc(250, true), 166666, FileKindVoc},
      {"24-bit WAV at 2000 Hz, an import", Wav24(2000, {1, 2, 3}), 2000, FileKindWav},
      {"24-bit WAV at 384000 Hz, an import", Wav24(384000, {1, 2, 3}), 384000, FileKindWav},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = dir / "snd/f.wav";
    WriteFileBytes(name, c.bytes);
    ImportSource refused;
    OpenQuestions q;
    int asked = 0;
    q.multiChunk = [&](int, bool) { return ++asked, int(MultiChunkConvert); };
    q.import = [&](const ImportSource&, ImportChoice&) { return ++asked, true; };
    q.refuse = [&](ImportCheck why, const ImportSource& source) {
      EXPECT_EQ(why, ImportCheck::RateOutOfRange);
      refused = source;
    };
    EXPECT_EQ(OpenSoundFileWith(name, q), ErrorCode::None);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(refused.refusedRate, c.rate);
    EXPECT_EQ(refused.refusedKind, c.kind);
    ExpectNothingChanged(c.what);
    EXPECT_EQ(ReadFileBytes(name), c.bytes);
  }
}

// A VOC file of one type 9 sound block (16-bit, or 8-bit of one or two channels) is read by the
// import, whatever its header's version word (libsndfile refuses 0x0100, FFmpeg reads it): no
// multi-chunk prompt; a 16-bit block becomes a 16-bit WAV copy, an 8-bit one an 8-bit copy, the
// samples as they were.
TEST_F(ImportOpenTest, ATypeNineVocOfOneBlockOpensThroughTheImport) {
  auto typeNine = [](uint16_t version, uint16_t check, uint32_t rate, uint8_t bits, uint8_t channels, uint16_t codec,
                     const Bytes& data) {
    Bytes body;
    AppendLE32(body, rate);
    body.push_back(bits);
    body.push_back(channels);
    AppendLE16(body, codec);
    AppendLE32(body, 0);
    body.insert(body.end(), data.begin(), data.end());
    Bytes b = VocFileHeaderBytes(26, version, check);
    AppendVocBlock(b, 9, body);
    b.push_back(0);
    return b;
  };
  Bytes words;
  for (int i = 0; i < 300; ++i) AppendLE16(words, uint16_t(int16_t(i * 211 - 30000)));
  Bytes bytes = SoundBytes(300, 0x10);
  struct Case { const char* what; Bytes file; uint32_t rate; int16_t bits, stereo; Bytes data; } cases[] = {
      {"16-bit mono, version 1.00", typeNine(0x0100, 0x1133, 22050, 16, 1, 4, words), 22050, 16, 0, words},
      {"16-bit stereo, version 1.00", typeNine(0x0100, 0x1133, 11025, 16, 2, 4, words), 11025, 16, 1, words},
      {"8-bit stereo, version 1.00", typeNine(0x0100, 0x1133, 8000, 8, 2, 0, bytes), 8000, 8, 1, bytes},
      {"16-bit mono, version 1.20", typeNine(0x0114, 0x111F, 44100, 16, 1, 4, words), 44100, 16, 0, words},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = dir / "snd/nine.voc";
    WriteFileBytes(name, c.file);
    Asked asked = OpenWith(name, true, MultiChunkConvert);
    EXPECT_TRUE(asked.multiChunk.empty());
    EXPECT_EQ(asked.import, 1);
    ASSERT_NE(TestDocument().WorkingFilePath, name);
    EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
    EXPECT_EQ(Session.CurrentFormat.sampleRate, c.rate);
    EXPECT_EQ(Session.CurrentFormat.bitsPerSample, c.bits);
    EXPECT_EQ(Session.CurrentFormat.stereo, c.stereo);
    EXPECT_EQ(ReadFileBytes(TestDocument().WorkingFilePath), PcmWav(uint16_t(c.stereo + 1), c.rate, uint16_t(c.bits), c.data));
    EXPECT_EQ(ReadFileBytes(name), c.file);
  }
}

TEST_F(ImportOpenTest, MultiChunkVocLoadedAsItIsShowsItsOwnFormat) {
  // The working file before: 16-bit stereo at 44100 Hz.
  WriteFileBytes(oldFile, PcmWav(2, 44100, 16, Bytes(400, 0x80)));
  Session.CurrentFormat = Format(FileKindWav, 44100, 16, 1);
  std::string name = dir / "snd/multi.voc";
  WriteFileBytes(name, MultiChunkSource());
  Asked asked = OpenWith(name, true, MultiChunkLoadAsIs);
  ASSERT_EQ(asked.multiChunk.size(), 1u);
  EXPECT_TRUE(asked.multiChunk[0].second);  // its format can be shown: "as it is" is offered
  EXPECT_EQ(TestDocument().WorkingFilePath, name);
  EXPECT_EQ(TestDocument().WorkingMultiChunk, 1);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 22051u);  // its type 8 block
  EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 8);
  EXPECT_EQ(Session.CurrentFormat.stereo, 0);
}

TEST_F(ImportOpenTest, AVocFileWhoseFormatCannotBeToldIsOnlyOfferedTheConversion) {
  Bytes b = VocFileHeaderBytes();
  AppendVocBlock(b, 3, {0x10, 0x27, 165});  // a silence block and nothing else
  b.push_back(0);
  std::string name = dir / "snd/odd.voc";
  WriteFileBytes(name, b);
  Asked asked = OpenWith(name, true, MultiChunkLoadAsIs);
  ASSERT_EQ(asked.multiChunk.size(), 1u);
  EXPECT_EQ(asked.multiChunk[0], std::make_pair(int(ProbeCannotExamine), false));
  ExpectOldFileStillLoaded("not loaded as it is");  // an answer not offered counts as cancel
}

// Several blocks whose first sound block has no format that can be shown (packed stereo, or a
// compression code of 4 or more): after a 16-bit stereo WAV file, loading it as it is would show
// it with that file's format, so only the conversion is offered.
TEST_F(ImportOpenTest, AMultiBlockVocWhoseFirstSoundBlockHasNoFormatIsNotOfferedAsItIs) {
  WriteFileBytes(oldFile, PcmWav(2, 44100, 16, Bytes(400, 0x80)));
  struct Case { const char* what; Bytes bytes; } cases[] = {
      {"packed stereo", MultiBlockVoc(true, 1, 1)},
      {"2.6-bit packed stereo", MultiBlockVoc(true, 2, 1)},
      {"compression 4", MultiBlockVoc(false, 4, 0)},
      {"compression 6", MultiBlockVoc(false, 6, 0)},
  };
  for (const Case& c : cases) {
    Session.CurrentFormat = Format(FileKindWav, 44100, 16, 1);
    TestDocument().DisplayName = oldFile;
    std::string name = dir / "snd/multi.voc";
    WriteFileBytes(name, c.bytes);
    Asked asked = OpenWith(name, true, MultiChunkLoadAsIs);
    EXPECT_EQ(asked.import, 0) << c.what;
    ASSERT_EQ(asked.multiChunk.size(), 1u) << c.what;
    EXPECT_EQ(asked.multiChunk[0], std::make_pair(int(ProbeCannotExamine), false)) << c.what;
    ExpectOldFileStillLoaded(c.what);  // the answer that was not offered counts as cancel
    EXPECT_EQ(TestDocument().WorkingMultiChunk, 0) << c.what;
    EXPECT_EQ(Session.CurrentFormat.sampleRate, 44100u) << c.what;
    EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 16) << c.what;
    EXPECT_EQ(Session.CurrentFormat.stereo, 1) << c.what;
    EXPECT_EQ(ReadFileBytes(name), c.bytes) << c.what;
  }
}

TEST_F(ImportOpenTest, UndoAfterAnOpenBringsBackThePreviousFileWithItsName) {
  std::string name = dir / "snd/b.wav";
  WriteFileBytes(name, PcmWav(1, 11025, 8, Bytes(40, 0x80)));
  OpenWith(name, true);
  ASSERT_EQ(TestDocument().WorkingFilePath, name);
  ASSERT_EQ(TestDocument().DisplayName, name);
  ASSERT_TRUE(UndoLastChange());
  // Save would now write the old file's sound: it goes to the old file's own name.
  EXPECT_EQ(TestDocument().WorkingFilePath, oldFile);
  EXPECT_EQ(TestDocument().DisplayName, oldFile);

  // The same after an import: the copy comes back with its name and its Save As.
  std::string imported = dir / "snd/c.wav";
  WriteFileBytes(imported, Wav24(8000, {1, 2, 3, 4}));
  OpenWith(imported, true);
  ASSERT_EQ(TestDocument().SaveAsFirst, 1);
  OpenWith(name, true);
  EXPECT_EQ(TestDocument().SaveAsFirst, 0);
  ASSERT_TRUE(UndoLastChange());
  EXPECT_EQ(TestDocument().DisplayName, imported);
  EXPECT_EQ(TestDocument().SaveAsFirst, 1);
}

// A header rate the program cannot describe (a 2000 Hz WAV file) in unsaved work an earlier run
// left (opening such a file is refused): it is shown at 11025 Hz and may be played, but no edit
// writes a header at another rate; a new rate may be chosen.
TEST_F(ImportOpenTest, AWorkingFileWithAnInvalidRateIsNeverRewrittenAtAnotherRate) {
  std::string name = dir / "tmp/stkABCDEF-slow01";
  Bytes file = PcmWav(1, 2000, 16, Bytes(400, 0x80));
  WriteFileBytes(name, file);
  ASSERT_EQ(OpenUnsavedWork(name), ErrorCode::None);
  ASSERT_EQ(TestDocument().WorkingFilePath, name);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 11025u);
  EXPECT_EQ(TestDocument().WorkingRateInvalid, 1);
  Session.SelectionRange = {0, 10};
  EXPECT_NE(CheckEditableSelection(), ErrorCode::None);
  EXPECT_EQ(Session.LastError, ErrorCode::InvalidRate);
  EXPECT_NE(ChangeFileKind(FileKindVoc), ErrorCode::None);
  EXPECT_EQ(Session.LastError, ErrorCode::InvalidRate);
  EXPECT_EQ(ReadFileBytes(name), file);
  EXPECT_EQ(TestDocument().WorkingFilePath, name);
  // Another file: edits are allowed again.
  WriteFileBytes(dir / "snd/ok.wav", PcmWav(1, 8000, 16, Bytes(400, 0x80)));
  OpenWith(dir / "snd/ok.wav", true);
  EXPECT_EQ(TestDocument().WorkingRateInvalid, 0);
  Session.SelectionRange = {0, 10};
  EXPECT_EQ(CheckEditableSelection(), ErrorCode::None);
}

// Every layout the program writes itself (the eight header classes, any compression code in
// a VOC file) is identified and opens as it is, with its own figures.
TEST_F(ImportOpenTest, EveryLayoutTheProgramWritesOpensAsItIs) {
  struct Case { int16_t kind, compression; bool extended; uint32_t rate; int16_t bits, stereo; } cases[] = {
      {FileKindWav, CompressionNone, false, 22050, 16, 1}, {FileKindWav, CompressionNone, false, 8000, 8, 0},
      {FileKindWav, CompressionNone, false, 11025, 4, 0},  {FileKindWav, CompressionAdpcm4, false, 11025, 4, 0},
      {FileKindWav, CompressionDviAdpcm, false, 22050, 4, 1}, {FileKindWav, CompressionMma4, false, 11025, 4, 0},
      {FileKindWav, CompressionALaw, false, 8000, 8, 1},   {FileKindWav, CompressionMuLaw, false, 8000, 8, 0},
      {FileKindVoc, CompressionNone, true, 22053, 8, 1},  // a rate its time constant gives back
      {FileKindVoc, CompressionNone, false, 11025, 8, 0},
      {FileKindVoc, Compression4Bit, false, 11025, 8, 0},  {FileKindVoc, CompressionAdpcm4, true, 11025, 8, 0},
  };
  for (const Case& c : cases) {
    std::string what = std::to_string(c.kind) + "/" + std::to_string(c.compression) + "/" + std::to_string(c.bits);
    std::string name = dir / "snd/own.snd";
    OwnedFile f = FileCreate(name);
    std::unique_ptr<SoundHeader> h = CreateSoundHeader(c.kind, c.compression, c.extended, c.rate, c.bits, c.stereo);
    ASSERT_TRUE(h->WriteHeader(f)) << what;
    Bytes samples(64, 0x55);
    ASSERT_EQ(FileWrite(f, samples.data(), 64), 64);
    if (c.kind == FileKindVoc) {
      ASSERT_TRUE(FinishVocSoundBlock(f, c.extended));
    } else if (c.compression == CompressionNone) {
      ASSERT_TRUE(FinishWavPcmHeader(f));
    }
    f.Close();
    Asked asked = OpenWith(name, true, MultiChunkConvert);
    EXPECT_TRUE(asked.multiChunk.empty()) << what;
    EXPECT_EQ(asked.import, 0) << what;
    EXPECT_EQ(TestDocument().WorkingFilePath, name) << what;
    EXPECT_EQ(Session.CurrentFormat.fileKind, c.kind) << what;
    EXPECT_EQ(Session.CurrentFormat.compression, c.compression) << what;
    EXPECT_EQ(Session.CurrentFormat.sampleRate, c.rate) << what;
    EXPECT_EQ(Session.CurrentFormat.stereo, c.stereo) << what;
    EXPECT_EQ(TestDocument().WorkingVocExtended, c.kind == FileKindVoc && c.extended ? 1 : 0) << what;
    if (c.kind == FileKindWav) {
      EXPECT_EQ(Session.CurrentFormat.bitsPerSample, c.bits) << what;
    }
  }
}

}  // namespace
