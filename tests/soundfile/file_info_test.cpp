/*
 * Checks how a sound file's length and format become a sample count and a duration, and how play
 * positions and range ends are limited by that count. The size tests first set the format in the
 * session together with a matching header object, then run ComputeFileInfo on a file made to the
 * wanted length. The position tests need no file: they put a sample count straight into the test
 * document and read back what the setters stored in the session. Session and document are global,
 * so the fixture clears them around each test, and a format must be set before anything is
 * computed from it.
 */
#include "soundfile/file_info.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "platform/layouts/sound_header.h"
#include "session/session_state.h"
#include "support/test_document.h"
#include "support/test_files.h"

namespace {

class FileInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSessionState(); }
  void TearDown() override {
    // The header object belongs to the document and describes this test's layout; left in place,
    // it could decide where the data starts in a later test.
    TestDocument().WorkingHeader.reset();
    ResetSessionState();
  }
  // Makes the working file's format, with its header object, as opening would.
  void UseFormat(int16_t kind, uint32_t rate, int16_t bits, int16_t stereo, int16_t compression,
                 bool extended = false) {
    Session.CurrentFormat.fileKind = kind;
    Session.CurrentFormat.sampleRate = rate;
    Session.CurrentFormat.bitsPerSample = bits;
    Session.CurrentFormat.stereo = stereo;
    Session.CurrentFormat.compression = compression;
    TestDocument().WorkingVocExtended = extended ? 1 : 0;
    TestDocument().WorkingHeader.reset();
    // The header is built from the same values as the session's format, even a zero rate or a
    // stereo value of -1, so the two agree on the layout when the size is turned into samples.
    TestDocument().WorkingHeader = CreateSoundHeader(kind, compression, extended, rate, bits, stereo);
  }
  // A file of the given size; its content does not matter, only its length.
  std::string FileOfSize(int64_t size) {
    std::string path = dir / "f";
    // Every call reuses one name. Emptying it first means that the resize fills the whole length
    // with zeros, so no header from an earlier content can influence the count. Growing the file
    // this way also avoids writing the data out, which keeps the 4 GiB cases practical on file
    // systems with sparse files.
    WriteFileBytes(path, {});
    std::filesystem::resize_file(path, uintmax_t(size));
    return path;
  }
  FileInfoRecord InfoFor(int64_t size) {
    FileInfoRecord info;
    EXPECT_TRUE(ComputeFileInfo(FileOfSize(size), info));
    EXPECT_EQ(info.fileSize, size);
    return info;
  }
  ScopedTempDir dir;
};

// Half a hundredth of a second at 11025 Hz is 55 whole samples, added before the division. For
// three seconds less 56 samples, 33019 + 55 = 33074, one short of 3 x 11025 = 33075, hence 2.99;
// one sample more reaches 3.00. The format is 8-bit mono, so data bytes and samples are the same
// number.
TEST_F(FileInfoTest, DurationsRoundToTheNearestHundredth) {
  struct Case { uint32_t rate; int64_t dataBytes; int32_t samples; uint32_t seconds; uint8_t hundredths; } cases[] = {
      {22050, 22050, 22050, 1, 0},
      {11025, 110, 110, 0, 1},      // 110 + 55 = 165 samples: 1 hundredth
      {11025, 55, 55, 0, 0},        // 55 + 55 = 110: under one hundredth (110.25 samples)
      {11025, 56, 56, 0, 1},        // 56 + 55 = 111 reaches it
      {11025, 11025 * 3 - 56, 11025 * 3 - 56, 2, 99},
      {11025, 11025 * 3 - 55, 11025 * 3 - 55, 3, 0},
      {0, 11025, 11025, 1, 0},      // no rate: durations at 11025 Hz
  };
  for (const auto& c : cases) {
    UseFormat(FileKindWav, c.rate, 8, 0, 0);
    FileInfoRecord info = InfoFor(44 + c.dataBytes);
    EXPECT_EQ(info.sampleCount, c.samples) << c.rate << " " << c.dataBytes;
    EXPECT_EQ(info.seconds, c.seconds) << c.rate << " " << c.dataBytes;
    EXPECT_EQ(info.hundredths, c.hundredths) << c.rate << " " << c.dataBytes;
  }
  // Relies on the zero-rate case being the last in the table: the fallback to 11025 Hz serves the
  // duration only and is not stored in the format.
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 0u);  // the zero rate itself is kept
}

// The count is the size less the layout's overhead, divided by the bytes in a frame or multiplied
// by the samples packed in a byte. In 16-bit stereo a frame is 4 bytes, so 4003 data bytes give
// 1000 frames and 3 bytes over. A VOC file loses one byte besides its header: 1041 - 1 - 40 = 1000
// bytes, which is 3000 samples at three to a byte, or 500 stereo frames. A size below the overhead
// gives 0.
TEST_F(FileInfoTest, SampleCountsFollowLayoutBitsAndChannels) {
  struct Case { int16_t kind; int16_t compression; bool extended; int16_t bits; int16_t stereo; int64_t size; int32_t samples; } cases[] = {
      {FileKindWav, 0, false, 8, 0, 44, 0},            // the bare header
      {FileKindWav, 0, false, 8, 0, 20, 0},            // shorter than its header: never negative
      {FileKindWav, 0, false, 16, 1, 44 + 4000, 1000},
      {FileKindWav, 0, false, 16, 1, 44 + 4003, 1000},  // a partial frame is not counted
      {FileKindWav, 0, false, 4, 0, 44 + 100, 200},     // 4-bit: two samples per byte
      {FileKindWav, 8, false, 8, 0, 58 + 300, 300},     // A-law data starts at 58
      {FileKindWav, 6, false, 16, 0, 60 + 300, 150},    // DVI ADPCM data starts at 60
      {FileKindVoc, 1, false, 8, 0, 1033, 2000},        // (1033 - 1 - 32) x 2
      {FileKindVoc, 0, true, 8, 0, 1041, 1000},         // extended: 40 bytes of header
      {FileKindVoc, 2, true, 8, 0, 1041, 3000},         // 2.6 bit: three samples per byte
      {FileKindVoc, 0, true, 8, 1, 1041, 500},
      {FileKindVoc, 0, false, 8, 0, 0, 0},              // empty file
  };
  for (const auto& c : cases) {
    UseFormat(c.kind, 11025, c.bits, c.stereo, c.compression, c.extended);
    EXPECT_EQ(InfoFor(c.size).sampleCount, c.samples) << c.kind << " " << c.compression << " " << c.size;
  }
}

// A WAV data chunk of odd length is followed by a pad byte, which is no sample; files written
// before without one still count every byte.
TEST_F(FileInfoTest, APadByteAfterOddDataIsNotASample) {
  // Builds an 8-bit mono PCM file at 8000 Hz whose declared data size and actual byte count are
  // given separately, so that they can disagree.
  auto wav = [](uint32_t dataSize, size_t bytesAfterHeader) {
    Bytes b = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8 bytes: 44 bytes of header less 8 is 36.
    AppendLE32(b, uint32_t(36 + bytesAfterHeader));
    AppendText(b, "WAVEfmt ");
    AppendLE32(b, 16);
    for (uint16_t v : {1, 1}) AppendLE16(b, v);
    AppendLE32(b, 8000);
    AppendLE32(b, 8000);
    for (uint16_t v : {1, 8}) AppendLE16(b, v);
    AppendText(b, "data");
    AppendLE32(b, dataSize);
    b.resize(44 + bytesAfterHeader, 0x90);
    return b;
  };
  // The declared size serves only to recognise a pad byte, not to limit the count. One byte is
  // taken off when that size is odd and exactly one byte follows the data: 802 becomes 801. With
  // an even size, or two extra bytes, everything after the header counts.
  struct Case { const char* what; uint32_t dataSize; size_t bytes; int32_t samples; } cases[] = {
      {"odd data and its pad byte", 801, 802, 801},
      {"odd data without a pad byte (written before)", 801, 801, 801},
      {"even data followed by one more byte", 800, 801, 801},
      {"odd data followed by two more bytes", 801, 803, 803},
  };
  UseFormat(FileKindWav, 8000, 8, 0, 0);
  for (const Case& c : cases) {
    std::string path = dir / "p.wav";
    WriteFileBytes(path, wav(c.dataSize, c.bytes));
    FileInfoRecord info;
    ASSERT_TRUE(ComputeFileInfo(path, info));
    EXPECT_EQ(info.sampleCount, c.samples) << c.what;
    EXPECT_EQ(info.fileSize, int64_t(44 + c.bytes)) << c.what;
  }
}

// The same compression code is used for both kinds of file, so the file kind has to be part of the
// decision. Having no duration is not a failure: InfoFor still expects ComputeFileInfo to succeed.
TEST_F(FileInfoTest, SilenceCompressedVocHasNoDuration) {
  UseFormat(FileKindVoc, 11025, 8, 0, CompressionAdpcm4);
  EXPECT_EQ(InfoFor(1033).seconds, kNoDuration);
  UseFormat(FileKindWav, 11025, 8, 0, CompressionAdpcm4);  // only VOC files lack it
  EXPECT_NE(InfoFor(60 + 11025).seconds, kNoDuration);
}

TEST_F(FileInfoTest, UnknownStereoAndBitsAreRepairedInBothFormats) {
  UseFormat(FileKindWav, 11025, 0, -1, 0);
  Session.DefaultFormat.stereo = -1;
  Session.DefaultFormat.bitsPerSample = 0;
  // The repair has to come before the count, since 200 samples from 200 bytes needs the repaired 8
  // bits and one channel. Both formats are changed as a side effect of computing the info.
  EXPECT_EQ(InfoFor(44 + 200).sampleCount, 200);
  EXPECT_EQ(Session.CurrentFormat.stereo, 0);
  EXPECT_EQ(Session.DefaultFormat.stereo, 0);
  EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 8);
  EXPECT_EQ(Session.DefaultFormat.bitsPerSample, 8);
}

TEST_F(FileInfoTest, MissingFileLeavesInfoUnchanged) {
  UseFormat(FileKindWav, 11025, 8, 0, 0);
  FileInfoRecord info;
  // Each field gets its own recognisable value, so a partial write before the failure would show.
  info.fileSize = 77;
  info.sampleCount = 33;
  info.seconds = 5;
  info.hundredths = 6;
  EXPECT_FALSE(ComputeFileInfo(dir / "missing.wav", info));
  EXPECT_EQ(info.fileSize, 77);
  EXPECT_EQ(info.sampleCount, 33);
  EXPECT_EQ(info.seconds, 5u);
  EXPECT_EQ(info.hundredths, 6);
}

TEST_F(FileInfoTest, FilesUpTo4GiBDoNotOverflow) {
  const int64_t fourGiB = int64_t(1) << 32;
  UseFormat(FileKindWav, 44100, 16, 1, 0);
  FileInfoRecord info = InfoFor(fourGiB);
  // The duration follows from 1073741813 = 24347 x 44100 + 39113, and 39113 / 441 = 88.7 rounds to
  // 89 hundredths. Multiplying such a count by 100 needs more than 32 bits.
  EXPECT_EQ(info.sampleCount, 1073741813);  // (2^32 - 44) / 4
  EXPECT_EQ(info.seconds, 24347u);
  EXPECT_EQ(info.hundredths, 89);
  // More frames than a 32-bit count holds: the count stops at its largest value, but the
  // duration is that of every frame, 2^32 - 44 of them (389566.19 s at 11025 Hz).
  UseFormat(FileKindWav, 11025, 8, 0, 0);
  info = InfoFor(fourGiB);
  EXPECT_EQ(info.sampleCount, INT32_MAX);
  EXPECT_EQ(info.allFrames, fourGiB - 44);
  // Taken from the capped sampleCount, the duration would be only about 194783 seconds, so it has
  // to come from allFrames.
  EXPECT_EQ(info.seconds, 389566u);
  EXPECT_EQ(info.hundredths, 19);
  UseFormat(FileKindVoc, 11025, 8, 0, 3, true);
  // Packed data passes the limit with a much smaller file: even three samples to each of the 2^30
  // - 41 data bytes would be 3221225349.
  EXPECT_EQ(SamplesFromFileSize(int64_t(1) << 30), INT32_MAX);
}

TEST_F(FileInfoTest, PlayPositionStaysTenFramesBeforeTheEnd) {
  UseFormat(FileKindWav, 11025, 8, 0, 0);
  TestDocument().FileInfo.sampleCount = 1000;
  struct Case { int32_t in; int32_t stored; } cases[] = {
      {500, 500}, {990, 990}, {995, 990}, {INT32_MAX, 990}, {-5, 0}, {INT32_MIN, 0}};
  for (const auto& c : cases) {
    SetPlayPosition(c.in);
    EXPECT_EQ(Session.PlayPosition, c.stored) << c.in;
    EXPECT_EQ(GetPlayPosition(), c.stored) << c.in;
  }
  // The limit would be 9 - 10 = -1 here; it must end at 0, so that no negative position is stored.
  TestDocument().FileInfo.sampleCount = 9;  // fewer than 10 frames
  for (int32_t p : {0, 5, 9, 100}) {
    SetPlayPosition(p);
    EXPECT_EQ(Session.PlayPosition, 0) << p;
  }
}

TEST_F(FileInfoTest, RecordingPositionIsNotClamped) {
  UseFormat(FileKindWav, 11025, 8, 0, 0);
  TestDocument().FileInfo.sampleCount = 0;
  // The limit used when not recording would turn any position into 0, as the sample count is 0.
  // The transport state alone lifts it.
  Session.TransportState = TransportRecording;
  SetPlayPosition(50000);
  EXPECT_EQ(GetPlayPosition(), 50000);
}

// Setting divides by the samples in a byte and getting multiplies again, so a position drops to
// the first sample of its byte: 1001 / 2 = 500 is stored and 1000 comes back.
TEST_F(FileInfoTest, PackedVocPositionsCountPackedBytes) {
  UseFormat(FileKindVoc, 11025, 8, 0, Compression4Bit);
  TestDocument().FileInfo.sampleCount = 2000;
  SetPlayPosition(1001);
  EXPECT_EQ(Session.PlayPosition, 500);
  EXPECT_EQ(GetPlayPosition(), 1000);
  UseFormat(FileKindVoc, 11025, 8, 0, Compression2Bit);
  // Recording lifts the limit, which at 2000 samples would cut 4003 to 1990 before the packing
  // could be seen. With four samples to a byte, 4003 / 4 = 1000 is stored and 4000 comes back.
  Session.TransportState = TransportRecording;
  SetPlayPosition(4003);
  EXPECT_EQ(Session.PlayPosition, 1000);
  EXPECT_EQ(GetPlayPosition(), 4000);
  // A WAV file whose compression code is 1 is written as PCM: no packing.
  Session.TransportState = TransportStopped;
  UseFormat(FileKindWav, 11025, 8, 0, Compression4Bit);
  SetPlayPosition(1001);
  EXPECT_EQ(Session.PlayPosition, 1001);
}

// Unlike the play position, a range end may equal the sample count itself: 1000 stays 1000 and is
// not drawn back to 990.
TEST_F(FileInfoTest, RangeEndsStayInsideTheFile) {
  TestDocument().FileInfo.sampleCount = 1000;
  struct Case { int32_t in; int32_t stored; } cases[] = {{300, 300}, {1000, 1000}, {1500, 1000}, {-1, 0}};
  for (const auto& c : cases) {
    SetRangeStart(c.in);
    SetRangeEnd(c.in);
    EXPECT_EQ(Session.SelectionRange.start, c.stored) << c.in;
    EXPECT_EQ(Session.SelectionRange.end, c.stored) << c.in;
  }
  TestDocument().FileInfo.sampleCount = 0;
  SetRangeEnd(20);
  EXPECT_EQ(Session.SelectionRange.end, 0);
}

}  // namespace
