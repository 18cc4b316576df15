/*
 * Builds sound file headers through CreateSoundHeader, writes them to temporary files and compares
 * the bytes read back with WAV and VOC layouts spelled out by hand. A header goes out first with
 * its lengths for an empty sound; samples follow, and FinishWavPcmHeader or FinishVocSoundBlock
 * then patches the lengths in the same open file. The tests cover each stage: the fresh header,
 * the choice of layout, the rate arithmetic, the finished file with and without samples, and a
 * write that fails.
 */
#include "platform/layouts/sound_header.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <memory>
#include <typeinfo>

#include "platform/bytes.h"
#include "platform/file_failure.h"
#include "support/test_files.h"

namespace {

using HeaderPtr = std::unique_ptr<SoundHeader>;

// GoogleTest constructs a new fixture for every test, so each one gets its own temporary directory
// and fixed names such as h.bin cannot clash between tests.
class SoundHeaderTest : public ::testing::Test {
 protected:
  // Writes the header of the given layout into a new file and returns the file's bytes.
  Bytes Written(int16_t kind, int16_t compression, bool extended, uint32_t rate, int16_t bits,
                int16_t stereo, HeaderPtr* keep = nullptr) {
    HeaderPtr header(CreateSoundHeader(kind, compression, extended, rate, bits, stereo));
    EXPECT_NE(header, nullptr);
    std::string path = dir / "h.bin";
    OwnedFile f = FileCreate(path);
    EXPECT_TRUE(header->WriteHeader(f));
    f.Close();
    Bytes bytes = ReadFileBytes(path);
    // HeaderSize has to agree with what WriteHeader really put in the file. Repeated calls in one
    // test reuse h.bin, so this also shows that FileCreate leaves nothing of a longer earlier
    // header behind.
    EXPECT_EQ(bytes.size(), size_t(header->HeaderSize()));
    // Moved out last, since HeaderSize is still needed above. Callers use it to look at sampleRate
    // as it stands after the header was written.
    if (keep != nullptr) *keep = std::move(header);
    return bytes;
  }
  ScopedTempDir dir;
};

// The header the program writes: version 1.10 with its check value, as other readers want it.
Bytes VocFileHeader() {
  Bytes b;
  AppendText(b, "Creative Voice File");
  b.push_back(0x1A);
  AppendLE16(b, 26);
  AppendLE16(b, 0x010A);
  // The check value is the complement of the version plus 0x1234, cut to 16 bits: 0xFEF5 + 0x1234
  // = 0x11129, which leaves 0x1129. The 26 before the version is the length of this whole header,
  // where the first block starts.
  AppendLE16(b, 0x1129);
  return b;
}

// The RIFF size leaves out its own 8 leading bytes, so an empty 44-byte file says 36. The byte
// rate is 22050 x 2 channels x 2 bytes = 88200, and one frame takes 4 bytes.
TEST_F(SoundHeaderTest, PcmWav22050Stereo16) {
  Bytes expected;
  AppendText(expected, "RIFF");
  AppendLE32(expected, 36);
  AppendText(expected, "WAVEfmt ");
  AppendLE32(expected, 16);
  AppendLE16(expected, 1);
  AppendLE16(expected, 2);
  AppendLE32(expected, 22050);
  AppendLE32(expected, 88200);
  AppendLE16(expected, 4);
  AppendLE16(expected, 16);
  AppendText(expected, "data");
  AppendLE32(expected, 0);
  EXPECT_EQ(Written(FileKindWav, 0, false, 22050, 16, 1), expected);
}

TEST_F(SoundHeaderTest, PcmWav11025Mono8ByteRateAndAlign) {
  Bytes h = Written(FileKindWav, 0, false, 11025, 8, 0);
  EXPECT_EQ(GetLE32(&h[28]), 11025u);
  EXPECT_EQ(GetLE16(&h[32]), 1);
  EXPECT_EQ(GetLE16(&h[22]), 1);
}

// The caller passes 16 bits but the field must say 4, and the byte rate follows from that: 22050 x
// 4 / 8 = 11025. The two extra bytes in the 20-byte format chunk and the 12-byte fact chunk bring
// the header to 60 bytes, hence a RIFF size of 52.
TEST_F(SoundHeaderTest, DviAdpcm22050MonoWith16BitsField) {
  Bytes expected;
  AppendText(expected, "RIFF");
  AppendLE32(expected, 52);
  AppendText(expected, "WAVEfmt ");
  AppendLE32(expected, 20);
  AppendLE16(expected, 0x0011);
  AppendLE16(expected, 1);
  AppendLE32(expected, 22050);
  AppendLE32(expected, 11025);
  AppendLE16(expected, 2);
  AppendLE16(expected, 4);
  AppendLE16(expected, 2);
  AppendLE16(expected, 1);
  AppendText(expected, "fact");
  AppendLE32(expected, 4);
  AppendLE32(expected, 0);
  AppendText(expected, "data");
  AppendLE32(expected, 0);
  EXPECT_EQ(Written(FileKindWav, CompressionDviAdpcm, false, 22050, 16, 0), expected);
  EXPECT_EQ(GetLE16(&Written(FileKindWav, CompressionAdpcm4, false, 22050, 16, 0)[20]), 0x0010);
}

TEST_F(SoundHeaderTest, FiftyEightByteLayouts) {
  struct Case {
    int16_t compression;
    uint16_t tag, align, bits;
    uint32_t byteRate;
  } cases[] = {
      {CompressionMma4, 0x0020, 2, 4, 11024},  // rate halved first: 2 x (11025 / 2); 4-bit stereo aligns to 2
      {CompressionALaw, 6, 2, 8, 22050},
      {CompressionMuLaw, 7, 2, 8, 22050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // Every case passes 4 bits, yet the A-law and mu-law headers must still say 8, so their byte
    // rate is 11025 x 2 channels x 1 byte = 22050.
    Bytes h = Written(FileKindWav, c.compression, false, 11025, 4, 1);
    Bytes expected;
    AppendText(expected, "RIFF");
    AppendLE32(expected, 50);
    AppendText(expected, "WAVEfmt ");
    AppendLE32(expected, 18);
    AppendLE16(expected, c.tag);
    AppendLE16(expected, 2);
    AppendLE32(expected, 11025);
    AppendLE32(expected, c.byteRate);
    AppendLE16(expected, c.align);
    AppendLE16(expected, c.bits);
    AppendLE16(expected, 0);
    AppendText(expected, "fact");
    AppendLE32(expected, 4);
    AppendLE32(expected, 0);
    AppendText(expected, "data");
    AppendLE32(expected, 0);
    EXPECT_EQ(h, expected);
  }
  // The 60-byte layouts halve the product instead: 11025 for 11025 Hz stereo.
  EXPECT_EQ(GetLE32(&Written(FileKindWav, CompressionDviAdpcm, false, 11025, 4, 1)[28]), 11025u);
}

// For WAV the compression picks the layout, and values without one of their own, such as -1 and
// 12, get the 44-byte PCM header. For VOC only the extended flag changes the size. Kind 5 also
// gets the PCM header, even with the flag set.
TEST_F(SoundHeaderTest, FactoryPicksTheLayoutByKindAndCompression) {
  struct Case {
    int16_t kind, compression;
    bool extended;
    int16_t size;
  } cases[] = {
      {FileKindWav, 0, false, 44},  {FileKindWav, 1, false, 44},  {FileKindWav, 5, false, 44},
      {FileKindWav, -1, false, 44}, {FileKindWav, 12, false, 44}, {FileKindWav, 4, false, 60},
      {FileKindWav, 6, false, 60},  {FileKindWav, 7, false, 58},  {FileKindWav, 8, false, 58},
      {FileKindWav, 9, false, 58},  {FileKindVoc, 0, true, 40},   {FileKindVoc, 9, true, 40},
      {FileKindVoc, 0, false, 32},  {FileKindVoc, 4, false, 32},  {5, 0, true, 44},
  };
  for (const Case& c : cases) {
    HeaderPtr h(CreateSoundHeader(c.kind, c.compression, c.extended, 11025, 8, 0));
    EXPECT_EQ(h->HeaderSize(), c.size) << c.kind << "/" << c.compression;
  }
}

TEST_F(SoundHeaderTest, VocExtendedMonoAndStereoAt22050) {
  Bytes expected = VocFileHeader();
  // An extended block (type 8) comes before the sound block (type 1). Its 16-bit time constant is
  // 65536 - 256000000 / 22050 = 65536 - 11609 = 0xD2A7, low byte first; the sound block's single
  // byte is 256 - 1000000 / 22050 = 256 - 45 = 211.
  Bytes blocks = {8, 4, 0, 0, 0xA7, 0xD2, 0, 0, 1, 2, 0, 0, 211, 0};
  expected.insert(expected.end(), blocks.begin(), blocks.end());
  EXPECT_EQ(Written(FileKindVoc, 0, true, 22050, 8, 0), expected);

  Bytes stereo = Written(FileKindVoc, 0, true, 22050, 8, 1);
  Bytes stereoBlocks(stereo.begin() + 26, stereo.end());
  // Stereo doubles the divisor of the 16-bit constant only: 65536 - 256000000 / 44100 = 59732 =
  // 0xE954. The one-byte constant stays 211, while the mode byte becomes 1 and bit 7 is set in the
  // last byte.
  EXPECT_EQ(stereoBlocks, (Bytes{8, 4, 0, 0, 0x54, 0xE9, 0, 1, 1, 2, 0, 0, 211, 0x80}));
}

TEST_F(SoundHeaderTest, VocPlainRoundsTheTimeConstantExtendedRoundsDown) {
  Bytes plain = Written(FileKindVoc, 0, false, 11025, 8, 0);
  Bytes expected = VocFileHeader();
  // 1000000 / 11025 is 90.7. The plain header rounds it to 91 and stores 256 - 91 = 165; the
  // extended one cuts it to 90 and stores 166.
  Bytes block = {1, 2, 0, 0, 165, 0};
  expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(plain, expected);
  EXPECT_EQ(Written(FileKindVoc, 0, true, 11025, 8, 0)[38], 166);
  // Stereo sets bit 7 of the plain header's pack byte; the compression goes in unchanged.
  EXPECT_EQ(Written(FileKindVoc, 5, false, 11025, 8, 1)[31], 0x85);
  Bytes ext = Written(FileKindVoc, 5, true, 11025, 8, 1);
  // The extended block keeps the bare compression, because its own mode byte carries stereo; the
  // sound block after it combines both as 0x80 + 5.
  EXPECT_EQ(ext[32], 5);
  EXPECT_EQ(ext[39], 0x85);
}

TEST_F(SoundHeaderTest, VocRateOutsideTheRangeBecomes11025AndStays) {
  HeaderPtr h;
  HeaderPtr highest;
  Written(FileKindVoc, 0, true, 48000, 8, 0, &highest);
  EXPECT_EQ(highest->sampleRate, 48000u);  // the highest rate a VOC file takes
  Bytes bytes = Written(FileKindVoc, 0, true, 48001, 8, 0, &h);
  // The header object itself takes the replacement rate, so code that reads sampleRate afterwards
  // sees the rate the file really states.
  EXPECT_EQ(h->sampleRate, 11025u);
  EXPECT_EQ(GetLE16(&bytes[30]), 0xA54D);  // 65536 - 256000000 / 11025
  EXPECT_EQ(bytes[38], 166);
  HeaderPtr low;
  Written(FileKindVoc, 0, false, 3906, 8, 0, &low);
  EXPECT_EQ(low->sampleRate, 11025u);
  HeaderPtr edge;
  Written(FileKindVoc, 0, false, 48000, 8, 0, &edge);
  EXPECT_EQ(edge->sampleRate, 48000u);
}

TEST_F(SoundHeaderTest, EmptyFilesFinishAsTheRulesSay) {
  HeaderPtr voc(CreateSoundHeader(FileKindVoc, 0, true, 22050, 8, 0));
  std::string path = dir / "e.voc";
  OwnedFile f = FileCreate(path);
  ASSERT_TRUE(voc->WriteHeader(f));
  // The flag must match the one the header was created with, because the block length lies at byte
  // 35 after an extended header and at byte 27 after a plain one. Finishing also appends the zero
  // terminator block, making 40 + 1 bytes.
  ASSERT_TRUE(FinishVocSoundBlock(f, true));
  f.Close();
  Bytes bytes = ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), 41u);
  // The block length counts the time constant and pack bytes as well as the samples, so it is 2
  // for an empty sound.
  EXPECT_EQ(GetLE24(&bytes[35]), 2u);
  EXPECT_EQ(bytes[40], 0);

  HeaderPtr wav(CreateSoundHeader(FileKindWav, 0, false, 22050, 16, 1));
  path = dir / "e.wav";
  f = FileCreate(path);
  ASSERT_TRUE(wav->WriteHeader(f));
  ASSERT_TRUE(FinishWavPcmHeader(f));
  f.Close();
  bytes = ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(GetLE32(&bytes[4]), 36u);
  EXPECT_EQ(GetLE32(&bytes[40]), 0u);
}

TEST_F(SoundHeaderTest, FinishingPatchesLengthsAfterTheSamples) {
  Bytes samples(1000, 0x80);
  for (bool extended : {false, true}) {
    HeaderPtr voc(CreateSoundHeader(FileKindVoc, 0, extended, 11025, 8, 0));
    std::string path = dir / "s.voc";
    OwnedFile f = FileCreate(path);
    ASSERT_TRUE(voc->WriteHeader(f));
    ASSERT_EQ(FileWrite(f, samples.data(), 1000), 1000);
    ASSERT_TRUE(FinishVocSoundBlock(f, extended));
    f.Close();
    Bytes bytes = ReadFileBytes(path);
    int headerSize = extended ? 40 : 32;
    ASSERT_EQ(bytes.size(), size_t(headerSize + 1000 + 1));
    // 1000 samples plus the time constant and pack bytes; the terminator is not counted.
    EXPECT_EQ(GetLE24(&bytes[extended ? 35 : 27]), 1002u);
  }
  HeaderPtr wav(CreateSoundHeader(FileKindWav, 0, false, 11025, 8, 0));
  std::string path = dir / "s.wav";
  OwnedFile f = FileCreate(path);
  ASSERT_TRUE(wav->WriteHeader(f));
  ASSERT_EQ(FileWrite(f, samples.data(), 1000), 1000);
  ASSERT_TRUE(FinishWavPcmHeader(f));
  f.Close();
  Bytes bytes = ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), 1044u);
  EXPECT_EQ(GetLE32(&bytes[4]), 1036u);
  EXPECT_EQ(GetLE32(&bytes[40]), 1000u);
}

TEST_F(SoundHeaderTest, OddDataGetsItsPadByteAndTheRiffSizeCountsIt) {
  HeaderPtr wav(CreateSoundHeader(FileKindWav, 0, false, 8000, 8, 0));
  std::string path = dir / "odd.wav";
  OwnedFile f = FileCreate(path);
  ASSERT_TRUE(wav->WriteHeader(f));
  Bytes samples(999, 0x81);
  ASSERT_EQ(FileWrite(f, samples.data(), 999), 999);
  ASSERT_TRUE(FinishWavPcmHeader(f));
  f.Close();
  Bytes bytes = ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), 44u + 999 + 1);
  EXPECT_EQ(bytes.back(), 0);                   // the pad byte
  EXPECT_EQ(GetLE32(&bytes[4]), 1044u - 8);     // RIFF size: the whole file less 8
  EXPECT_EQ(GetLE32(&bytes[40]), 999u);         // data size: the samples only
  SF_INFO info{};
  // libsndfile wants the info structure zeroed before opening for reading. With 8-bit mono each
  // frame is one byte, so 999 frames show that the pad byte is not taken for a sample.
  SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);  // libsndfile reads it without a warning
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(info.frames, 999);
  sf_close(sound);
}

TEST_F(SoundHeaderTest, ShortWriteFailsTheHeader) {
  HeaderPtr h(CreateSoundHeader(FileKindWav, 0, false, 11025, 8, 0));
  OwnedFile f = FileCreate(dir / "full.wav");
  // Set only after the file exists, so the failure hits the header's write. The check below is an
  // EXPECT, which lets the test go on and clear the failure even when it does not hold.
  InjectFileFailure(ENOSPC, FileCallKind::Write);
  EXPECT_FALSE(h->WriteHeader(f));
  ClearFileFailure();
  f.Close();
}

}  // namespace
