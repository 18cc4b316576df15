// KplGetFileFormat: the identify rule that ProbeVocFile and CheckSampleRate decide from.
#include <gtest/gtest.h>

#include "platform/sound/kpl.h"
#include "support/sound_fixtures.h"

namespace {

// Checks what KplGetFileFormat answers for files built in memory and written to a temporary
// directory. A table pairs each file with its expected result and format, and one test asks about
// every row as VOC, as WAV and as raw. The answer has two parts: the return code says whether the
// file is taken, and a nonzero rate says that it is of the kind asked for. The later tests cover
// unreadable paths, a refused VOC that still reports its format, and the two-step question that
// finds a file's kind.
constexpr uint8_t kTc11025 = 165;
// The division truncates to 5804, so decoding gives 256000000 / 5804 = 44107 for both channels and
// 22053 for one, which is why the tests expect 22053 and not 22050. The one-byte code 165 works
// out to 1000000 / 91 = 10989, yet its rows expect 11025.
constexpr uint16_t kTc22050Stereo = 0xE954;  // 65536 - 256000000 / 44100

// Refused rows stop after the result, because the test compares the format fields only when the
// result is 0.
struct IdentifyCase {
  const char* name;
  Bytes file;
  // Compared directly with the kind asked for, so 0 must stay equal to FileKindVoc and 1 to
  // FileKindWav.
  int16_t kind = -1;  // the kind the file holds when taken, -1 when refused
  int16_t result = 0;
  uint32_t rate = 0;
  int16_t bits = 0, stereo = 0, compression = 0;
};

std::vector<IdentifyCase> Cases() {
  Bytes s = Ramp(64, 1);
  // The body has an even length, so the chunk needs no pad byte and its mere presence is what gets
  // the two WAV rows refused.
  Bytes list = RiffChunk("LIST", Bytes(10, 'i'));
  // In the sound block's codec byte, 0x80 marks stereo and the low bits give the packing: 0x81 is
  // expected as stereo 1, compression 1. Packed VOC rows still expect 8 bits, while the ADPCM WAV
  // rows expect the coded width, 4.
  return {
      {"one-block plain VOC", Concat({VocHeader(), VocSoundBlock(kTc11025, 0, s), kVocTerminator}), 0, 0, 11025, 8, 0, 0},
      {"one-block extended stereo VOC: the rate of one channel",
       Concat({VocHeader(), VocExtendedBlock(kTc22050Stereo, 0, 1), VocSoundBlock(211, 0x80, s), kVocTerminator}), 0, 0,
       22053, 8, 1, 0},
      {"one-block VOC without its terminator", Concat({VocHeader(), VocSoundBlock(kTc11025, 0, s)}), 0, 0, 11025, 8, 0, 0},
      {"packed 2.6-bit VOC", Concat({VocHeader(), VocSoundBlock(kTc11025, 2, s), kVocTerminator}), 0, 0, 11025, 8, 0, 2},
      {"multi-chunk VOC", Concat({VocHeader(), VocSoundBlock(kTc11025, 0, s), VocBlock(2, s), kVocTerminator}), -1,
       -305},
      {"VOC with a text block first", Concat({VocHeader(), VocBlock(5, {'h', 0}), VocSoundBlock(kTc11025, 0, s), kVocTerminator}),
       -1, -305},
      {"VOC whose header size is 30", Concat({VocHeader(30), VocSoundBlock(kTc11025, 0, s), kVocTerminator}), -1, -305},
      {"VOC with bytes after its terminator", Concat({VocHeader(), VocSoundBlock(kTc11025, 0, s), kVocTerminator, {9}}), -1,
       -305},
      // Layouts the program writes itself are identified even where the player cannot play them.
      {"silence-compressed VOC (not played)", Concat({VocHeader(), VocSoundBlock(kTc11025, 4, s), kVocTerminator}), 0, 0,
       11025, 8, 0, 4},
      {"packed stereo VOC (not played)", Concat({VocHeader(), VocSoundBlock(kTc11025, 0x81, s), kVocTerminator}), 0, 0,
       11025, 8, 1, 1},
      {"PCM WAV, the 44-byte layout", PcmWav(2, 22050, 16, s), 1, 0, 22050, 16, 1, 0},
      {"PCM WAV at 96000 Hz", PcmWav(1, 96000, 8, s), 1, 0, 96000, 8, 0, 0},
      {"8-bit WAV with an odd data size and its pad byte", PcmWav(1, 8000, 8, Ramp(63, 1)), 1, 0, 8000, 8, 0, 0},
      {"WAV with a chunk before its data", WavFile({WavFormatChunk(1, 1, 8000, 8), list, RiffChunk("data", s)}), -1, -305},
      {"WAV with a chunk after its data", WavFile({WavFormatChunk(1, 1, 8000, 8), RiffChunk("data", s), list}), -1, -305},
      {"24-bit PCM WAV", PcmWav(1, 8000, 24, s), -1, -305},
      {"WAV without a data chunk", WavFile({WavFormatChunk(1, 1, 8000, 8)}), -1, -305},
      {"the program's mu-law layout", ProgramMuLawWav(s), 1, 0, 11025, 8, 1, 9},
      {"IMA ADPCM WAV", ImaAdpcmWav(Bytes(8, 0)), 1, 0, 8000, 4, 0, 6},
      {"Yamaha ADPCM WAV in the program's 58-byte layout (not played)",
       WavFile({WavFormatChunk(0x20, 1, 8000, 4, 2), RiffChunk("fact", {0, 0, 0, 0}), RiffChunk("data", s)}), 1, 0, 8000, 4,
       0, 7},
      {"Yamaha ADPCM WAV in another layout",
       WavFile({WavFormatChunk(0x20, 1, 8000, 4, 2), RiffChunk("data", s)}), -1, -305},
      {"a text file", Bytes(200, 'a'), -1, -305},
      {"an empty file", {}, -1, -305},
  };
}

TEST(KplGetFileFormatTest, AnswersByTheIdentifyRule) {
  ScopedTempDir dir;
  for (const IdentifyCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // The name has no extension, so only the content can tell the kind.
    WriteFileBytes(dir / "f", c.file);
    // The result must be the same for all three questions; raw matches no row's kind, so a file
    // that is taken then answers with rate 0.
    for (int16_t asked : {FileKindVoc, FileKindWav, FileKindRaw}) {
      SCOPED_TRACE(asked);
      SoundFormat format;
      // No row expects 12345 or 77, so a field the call leaves alone can be told from one it fills
      // in.
      format.sampleRate = 12345;
      format.bitsPerSample = 77;
      format.fileKind = asked;
      ASSERT_EQ(KplGetFileFormat(dir / "f", format), c.result);
      EXPECT_EQ(format.fileKind, asked);
      // The fields are not checked after a refusal, since a refused VOC of several blocks may
      // still have filled them in.
      if (c.result != 0) continue;
      if (asked == c.kind) {
        EXPECT_EQ(format.sampleRate, c.rate);
        EXPECT_EQ(format.bitsPerSample, c.bits);
        EXPECT_EQ(format.stereo, c.stereo);
        EXPECT_EQ(format.compression, c.compression);
      } else {
        EXPECT_EQ(format.sampleRate, 0u);
        EXPECT_EQ(format.bitsPerSample, 77);  // nothing else is touched
      }
    }
  }
}

// A path that cannot be read gives -306, distinct from the -305 of a file that was read but not
// accepted.
TEST(KplGetFileFormatTest, MissingFileIsADiskError) {
  ScopedTempDir dir;
  SoundFormat format;
  EXPECT_EQ(KplGetFileFormat(dir / "missing.wav", format), -306);
  EXPECT_EQ(KplGetFileFormat(dir.path(), format), -306);  // a directory cannot be read
}

// A VOC file of several blocks is refused, but asked for as a VOC file it tells the format of
// its first sound block, so that it can be loaded as it is with its own figures.
TEST(KplGetFileFormatTest, MultiChunkVocAskedAsVocGivesItsFirstBlocksFormat) {
  ScopedTempDir dir;
  Bytes s = Ramp(64, 1);
  WriteFileBytes(dir / "m.voc", Concat({VocHeader(), VocExtendedBlock(kTc22050Stereo, 0, 1), VocSoundBlock(211, 0x80, s),
                                        VocBlock(2, s), kVocTerminator}));
  SoundFormat format;
  format.fileKind = FileKindWav;
  EXPECT_EQ(KplGetFileFormat(dir / "m.voc", format), -305);
  EXPECT_EQ(format.sampleRate, 0u);
  format.fileKind = FileKindVoc;
  // Set to a wrong value first, so the 8 below must come from the call.
  format.bitsPerSample = 16;
  EXPECT_EQ(KplGetFileFormat(dir / "m.voc", format), -305);
  // The rate comes from the extended block; the sound block's own code 211 would give 1000000 / 45
  // = 22222.
  EXPECT_EQ(format.sampleRate, 22053u);
  EXPECT_EQ(format.bitsPerSample, 8);
  EXPECT_EQ(format.stereo, 1);
}

// What the callers do with the answers: CheckSampleRate asks with one kind, then the other.
TEST(KplGetFileFormatTest, AskingTwiceFindsTheKind) {
  ScopedTempDir dir;
  WriteFileBytes(dir / "a.wav", Concat({VocHeader(), VocSoundBlock(kTc11025, 0, Ramp(10, 1)), kVocTerminator}));
  SoundFormat format;
  format.fileKind = FileKindWav;  // the name says WAV, the content is VOC
  ASSERT_EQ(KplGetFileFormat(dir / "a.wav", format), 0);
  // Result 0 with rate 0 means the file is acceptable but of another kind, so a caller must look
  // at the rate as well as the result before asking again.
  ASSERT_EQ(format.sampleRate, 0u);
  format.fileKind = FileKindVoc;
  ASSERT_EQ(KplGetFileFormat(dir / "a.wav", format), 0);
  EXPECT_EQ(format.sampleRate, 11025u);
}

}  // namespace
