/*
 * Checks how a VOC of many blocks is rewritten as one extended VOC, and that a refused or failed
 * conversion leaves everything as it was. Convert writes the source, names it in NewCopyPath and
 * runs the conversion. On success NewCopyPath must name the one new file in tmp; on failure it
 * must name the source again and tmp must be empty. Expected copies are put together by hand and
 * compared byte for byte. The session, the document, the injected failure and the buffer limit
 * outlive a test, so the fixture resets them.
 */
#include "soundfile/multichunk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/bytes.h"
#include "platform/file_failure.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/copy_buffer.h"
#include "support/error_code_print.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "support/test_files.h"
#include "support/voc_fixtures.h"
#include "soundfile/run_files.h"

namespace {

class MultiChunkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSessionState();
    std::filesystem::create_directory(dir / "tmp");
    // Set after the reset so that it stays in force. The source lies beside tmp, not in it, so
    // TempFiles sees just what a conversion made.
    Session.TempDir = dir / "tmp/";
    source = dir / "multi.voc";
  }
  void TearDown() override {
    ClearFileFailure();
    // The test without a copy buffer leaves the limit at 0; later tests could not convert if it
    // stayed.
    SetCopyBufferMemoryLimit(SIZE_MAX);
    ResetSessionState();
  }
  // Converts the source as opening does (the path is NewCopyPath itself).
  ErrorCode Convert(const Bytes& bytes, int verdict = 2) {
    WriteFileBytes(source, bytes);
    // Set anew for each call, because a successful conversion has moved NewCopyPath to its output.
    TestDocument().NewCopyPath = source;
    return ConvertMultiChunkVoc(TestDocument().NewCopyPath, verdict);
  }
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir / "tmp"))
      if (!IsRunFileName(e.path().filename().string())) names.push_back(e.path().string());
    return names;
  }
  // The converted file, checked to be the one file in the temp directory.
  Bytes Converted() {
    EXPECT_EQ(TempFiles(), std::vector<std::string>{TestDocument().NewCopyPath});
    return ReadFileBytes(TestDocument().NewCopyPath);
  }
  // What every failed conversion leaves: no file, the source named again, no buffer held.
  void ExpectNothingLeft(const Bytes& original, const std::string& what) {
    EXPECT_TRUE(TempFiles().empty()) << what;
    EXPECT_EQ(TestDocument().NewCopyPath, source) << what;
    EXPECT_EQ(ReadFileBytes(source), original) << what;
    EXPECT_FALSE(CopyBufferHeld()) << what;
  }
  ScopedTempDir dir;
  std::string source;
};

// The 26-byte file header and bytes 26..39 of the extended layout, written out by hand.
Bytes ExtendedHead(uint16_t tc16, uint8_t pack, uint8_t mode, uint32_t type1Length, uint8_t tc8, uint8_t pack1) {
  // The offsets are fixed: block type 8 at 26, its length at 27, time constant at 30, pack at 32,
  // mode at 33, then block type 1 at 34, its length at 35, its two parameters at 38 and 39. Sound
  // starts at 40.
  Bytes b = VocFileHeaderBytes(26, 0x010A, 0x1129);
  b.push_back(8);
  AppendLE24(b, 4);
  AppendLE16(b, tc16);
  b.push_back(pack);
  b.push_back(mode);
  b.push_back(1);
  // The caller's length must count the two parameter bytes as well as the sound: 1800 bytes of
  // sound give 1802.
  AppendLE24(b, type1Length);
  b.push_back(tc8);
  b.push_back(pack1);
  return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// Type 8, type 1 of 1002, type 2 of 500, silence, type 2 of 300.
Bytes TypicalSource() {
  Bytes b = VocFileHeaderBytes();
  // The type 8 block comes first, so its rate holds and the 100 of the type 1 block after it does
  // not reach the copy.
  AppendVocBlock(b, 8, Type8Body(0xD2A7, 0, 0));
  AppendVocBlock(b, 1, Type1Body(100, 0, SoundBytes(1000, 0x10)));
  AppendVocBlock(b, 2, SoundBytes(500, 0x20));
  AppendVocBlock(b, 3, {0x10, 0x27, 165});  // 10000 samples of silence
  AppendVocBlock(b, 2, SoundBytes(300, 0x30));
  b.push_back(0);
  return b;
}

TEST_F(MultiChunkTest, KeepsOnlyTheSoundDataInOneExtendedBlock) {
  ASSERT_EQ(Convert(TypicalSource()), ErrorCode::None);
  // 0xD2A7 is 53927, and 256000000 / (65536 - 53927) is about 22052 Hz. In the 8-bit form that is
  // 256 - 1000000 / 22052 = 256 - 45 = 211.
  Bytes expected = Concat({ExtendedHead(0xD2A7, 0, 0, 1802, 211, 0), SoundBytes(1000, 0x10),
                           SoundBytes(500, 0x20), SoundBytes(300, 0x30), Bytes{0}});
  Bytes result = Converted();
  // 40 bytes of headers, 1800 of sound and the terminator.
  EXPECT_EQ(result.size(), 1841u);
  EXPECT_EQ(GetLE24(&result[35]), 1802u);
  EXPECT_EQ(result, expected);
  EXPECT_EQ(TestDocument().NewCopyVocExtended, 1);
  EXPECT_EQ(Session.LastError, ErrorCode::None);
  EXPECT_FALSE(CopyBufferHeld());
  EXPECT_EQ(ReadFileBytes(source), TypicalSource());  // the source is never touched
}

TEST_F(MultiChunkTest, FirstTypeOneBlockGivesTheParametersAndLaterOnesAreDropped) {
  Bytes b = VocFileHeaderBytes(26);
  AppendVocBlock(b, 1, Type1Body(165, 0, SoundBytes(100, 0)));
  AppendVocBlock(b, 5, {'h', 'i', 0});
  AppendVocBlock(b, 4, {1, 0});
  // Just the parameters of this block are dropped: its 50 bytes still join the sound. The later
  // type 8 block changes nothing either.
  AppendVocBlock(b, 1, Type1Body(211, 0x81, SoundBytes(50, 100)));
  AppendVocBlock(b, 8, Type8Body(0xE954, 0, 1));
  AppendVocBlock(b, 6, {0xFF, 0xFF});
  AppendVocBlock(b, 7, {});
  AppendVocBlock(b, 9, Bytes(12, 0xEE));
  AppendVocBlock(b, 2, SoundBytes(20, 150));
  b.push_back(0);
  ASSERT_EQ(Convert(b), ErrorCode::None);
  // The runs start at 0, 100 and 150, so joined in order they equal one run of 170, and a lost or
  // swapped run would show. The 165 stands for 10989 Hz, which comes out as 11025 Hz: 166 and
  // 0xA54D.
  EXPECT_EQ(Converted(), Concat({ExtendedHead(0xA54D, 0, 0, 172, 166, 0), SoundBytes(170, 0), Bytes{0}}));
}

TEST_F(MultiChunkTest, ParametersOfTheFirstBlockAreCarriedOver) {
  // In the 16-bit constant stereo counts twice: 11025 Hz gives 65536 - 256000000 / 22050 = 0xD2A7.
  // The 8-bit one stays at 166, and the stereo mark is bit 0x80 of its pack byte.
  struct Case { Bytes firstBlock; Bytes head; const char* what; } cases[] = {
      {Type8Body(0xE954, 0, 1), ExtendedHead(0xE954, 0, 1, 12, 211, 0x80), "stereo type 8 at 22053 Hz"},
      {Type1Body(165, 0x01, {}), ExtendedHead(0xA54D, 1, 0, 12, 166, 0x01), "4-bit packed type 1"},
      {Type1Body(165, 0x80, {}), ExtendedHead(0xD2A7, 0, 1, 12, 166, 0x80), "stereo mark of type 1"},
      {Type1Body(235, 0, {}), ExtendedHead(0xEB2B, 0, 0, 12, 236, 0), "48000 Hz, the highest VOC rate, stays"},
      {Type1Body(236, 0, {}), ExtendedHead(0xA54D, 0, 0, 12, 166, 0), "50000 Hz is above 48000: 11025"},
      {Type8Body(0xF000, 0, 0), ExtendedHead(0xA54D, 0, 0, 12, 166, 0), "64000 Hz becomes 11025"},
  };
  for (const auto& c : cases) {
    Bytes b = VocFileHeaderBytes();
    // A type 8 body has 4 bytes and a type 1 body without sound has 2, so the size tells which
    // block to write.
    AppendVocBlock(b, c.firstBlock.size() == 4 ? 8 : 1, c.firstBlock);
    AppendVocBlock(b, 2, SoundBytes(10, 7));
    b.push_back(0);
    ASSERT_EQ(Convert(b), ErrorCode::None) << c.what;
    EXPECT_EQ(Converted(), Concat({c.head, SoundBytes(10, 7), Bytes{0}})) << c.what;
    // Converted expects a single file in tmp, so each copy must go before the next case.
    FileDelete(TestDocument().NewCopyPath);
  }
}

TEST_F(MultiChunkTest, SourceCutShortInsideASoundBlockGivesWhatItHas) {
  Bytes b = VocFileHeaderBytes();
  AppendVocBlock(b, 1, Type1Body(165, 0, SoundBytes(1000, 0)));
  b.resize(b.size() - 400);  // 600 of the 1000 bytes, no terminator
  ASSERT_EQ(Convert(b), ErrorCode::None);
  Bytes result = Converted();
  EXPECT_EQ(result.size(), 40u + 600 + 1);
  // The length counts the 600 bytes found plus 2, not the 1002 that the source block claims.
  EXPECT_EQ(GetLE24(&result[35]), 602u);
}

TEST_F(MultiChunkTest, EveryFailedWriteLeavesNothingBehind) {
  const Bytes original = TypicalSource();
  // Header, type 8 and 1 headers, three runs of sound, the terminator, the length patch.
  for (int skip = 0; skip < 7; ++skip) {
    // The skip lets that many writes succeed first, so the loop fails each of the seven in turn,
    // the last being the patch of a file otherwise complete.
    InjectFileFailure(ENOSPC, FileCallKind::Write, skip);
    EXPECT_NE(Convert(original), ErrorCode::None) << skip;
    ClearFileFailure();
    EXPECT_EQ(Session.LastError, ErrorCode::System) << skip;
    // The cause must outlast the clean-up, which makes file calls of its own after the failed
    // write.
    EXPECT_EQ(errno, ENOSPC) << skip;
    ExpectNothingLeft(original, "write " + std::to_string(skip));
  }
  ASSERT_EQ(Convert(original), ErrorCode::None);  // and with nothing injected the same source converts
  EXPECT_EQ(Converted().size(), 1841u);
}

TEST_F(MultiChunkTest, OtherFailuresLeaveNothingBehind) {
  struct Case { int error; FileCallKind kind; int skip; const char* what; } cases[] = {
      {EACCES, FileCallKind::Open, 0, "source cannot be opened"},
      {ENOSPC, FileCallKind::Create, 0, "temporary file cannot be made"},
      {EACCES, FileCallKind::Open, 1, "temporary file cannot be opened"},
      {EINVAL, FileCallKind::Read, 3, "read error in a block header"},
      {EINVAL, FileCallKind::Seek, 4, "seek error skipping the silence"},
      {ENOSPC, FileCallKind::Close, 0, "late write error on closing"},
  };
  const Bytes original = TypicalSource();
  for (const auto& c : cases) {
    // The skip counts calls of the named kind: the first open is the source, the second the
    // temporary file.
    InjectFileFailure(c.error, c.kind, c.skip);
    EXPECT_NE(Convert(original), ErrorCode::None) << c.what;
    ClearFileFailure();
    EXPECT_EQ(Session.LastError, ErrorCode::System) << c.what;
    ExpectNothingLeft(original, c.what);
  }
}

TEST_F(MultiChunkTest, NoCopyBufferIsError5) {
  SetCopyBufferMemoryLimit(0);
  EXPECT_NE(Convert(TypicalSource()), ErrorCode::None);
  EXPECT_EQ(Session.LastError, ErrorCode::NoMemory);
  ExpectNothingLeft(TypicalSource(), "no buffer");
}

TEST_F(MultiChunkTest, FilesThatAreNoReadableVocAreRefused) {
  Bytes noSoundBlock = VocFileHeaderBytes();
  noSoundBlock.push_back(0);
  // Parameters that come later do not help: sound must follow a block that gives its rate.
  Bytes dataBeforeParameters = VocFileHeaderBytes();
  AppendVocBlock(dataBeforeParameters, 2, SoundBytes(10, 0));
  AppendVocBlock(dataBeforeParameters, 1, Type1Body(165, 0, SoundBytes(10, 0)));
  dataBeforeParameters.push_back(0);
  // Unlike a source cut inside a sound block, which converts, one that ends after a whole block
  // with no terminator is refused.
  Bytes noTerminator = VocFileHeaderBytes();
  AppendVocBlock(noTerminator, 1, Type1Body(165, 0, SoundBytes(10, 0)));
  Bytes wav = PcmWav(1, 11025, 8, Bytes(100, 0x80));
  Bytes shortTypeOne = VocFileHeaderBytes();
  AppendVocBlock(shortTypeOne, 1, {165});
  shortTypeOne.push_back(0);
  struct Case { Bytes bytes; const char* what; } cases[] = {
      {noSoundBlock, "no sound block"},
      {dataBeforeParameters, "sound data before any parameters"},
      {noTerminator, "ends at a block boundary without terminator"},
      {wav, "a WAV file"},
      {shortTypeOne, "type 1 block shorter than its parameters"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(Convert(c.bytes), ErrorCode::None) << c.what;
    EXPECT_EQ(Session.LastError, ErrorCode::CorruptFile) << c.what;
    ExpectNothingLeft(c.bytes, c.what);
  }
}

// One sound block holds at most 0xFFFFFF - 2 bytes of sound (its length also counts the time
// constant and pack byte). More is refused before it is written.
TEST_F(MultiChunkTest, SoundDataBeyondOneBlockIsRefused) {
  // The sound is 0x7FFFFE + 0x7FFFFF = 0xFFFFFD bytes; with the 2 parameter bytes the length is
  // 0xFFFFFF, the most 24 bits hold.
  Bytes b = VocFileHeaderBytes();
  AppendVocBlock(b, 1, Type1Body(165, 0, Bytes(0x7FFFFE, 0x55)));
  AppendVocBlock(b, 2, Bytes(0x7FFFFF, 0x66));
  b.push_back(0);
  ASSERT_EQ(Convert(b, 3), ErrorCode::None);  // exactly the largest block
  ASSERT_EQ(TempFiles(), std::vector<std::string>{TestDocument().NewCopyPath});
  EXPECT_EQ(FindFileSize(TestDocument().NewCopyPath), 40 + 0xFFFFFD + 1);
  OwnedFile f = FileOpenRead(TestDocument().NewCopyPath);
  uint8_t length[3] = {};
  EXPECT_EQ(FileSeek(f, 35), 35);
  EXPECT_EQ(FileRead(f, length, 3), 3);
  f.Close();
  EXPECT_EQ(GetLE24(length), 0xFFFFFFu);
  // The copy must be gone before the second half, which expects tmp to be empty.
  FileDelete(TestDocument().NewCopyPath);

  // The terminator comes off so that the new block is read; behind it the block would be ignored.
  // The length would now be 0x1000000, one too many for 24 bits.
  b.pop_back();
  AppendVocBlock(b, 2, {0x77});  // one byte more
  b.push_back(0);
  EXPECT_NE(Convert(b, 3), ErrorCode::None);
  EXPECT_EQ(Session.LastError, ErrorCode::SizeLimit);
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_EQ(TestDocument().NewCopyPath, source);
  EXPECT_EQ(FindFileSize(source), int64_t(b.size()));
}

}  // namespace
