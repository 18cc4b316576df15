// What the driver reads of a WAV file's layout: where its data lies and how long it is (a data
// size of 0 means "to the end" only when no chunk follows), and the frame count of IMA ADPCM
// data (its "fact" chunk, or its blocks).
#include "platform/layouts/file_layout.h"

#include <gtest/gtest.h>

#include "support/sound_fixtures.h"

namespace {

// A PCM WAV file whose data chunk's size field says size, holding data, with more bytes after.
Bytes WithDataSize(uint32_t size, const Bytes& data, const Bytes& after) {
  Bytes file = Concat({WavFile({WavFormatChunk(1, 1, 8000, 8)}), Bytes{'d', 'a', 't', 'a'}});
  AppendLE32(file, size);
  return Concat({file, data, after});
}

TEST(FileLayoutTest, ADataSizeOf0RunsToTheEndOnlyWhenNoChunkFollows) {
  const Bytes samples = Ramp(40, 1);
  const Bytes list = RiffChunk("LIST", Concat({{'I', 'N', 'F', 'O'}, RiffChunk("INAM", {'a', 'b', 0})}));
  const Bytes oddChunk = RiffChunk("id3 ", Bytes(5, 7));  // its pad byte ends the file
  Bytes tooLong = {'J', 'U', 'N', 'K'};
  AppendLE32(tooLong, 1000);  // claims more than the file holds: not a chunk, sample data
  tooLong.resize(20, 3);
  struct Case {
    const char* what;
    Bytes file;
    int64_t dataBytes;
    bool whole;
  } cases[] = {
      {"streamed: samples after a size of 0", WithDataSize(0, samples, {}), 40, true},
      {"an empty data chunk, then a LIST chunk", WithDataSize(0, {}, list), 0, false},
      {"an empty data chunk, then two chunks", WithDataSize(0, {}, Concat({list, oddChunk})), 0, false},
      {"a size of 0, then bytes that only start like a chunk", WithDataSize(0, {}, tooLong), 20, true},
      {"a size of 0, then an unprintable chunk name", WithDataSize(0, {}, Concat({{1, 2, 3, 4}, Bytes(4, 0)})), 8, true},
      {"a size of 0 and nothing after it", WithDataSize(0, {}, {}), 0, true},
      {"a size past the end", WithDataSize(1000, samples, {}), 40, true},
      {"the right size, then a LIST chunk", WithDataSize(40, samples, list), 40, false},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(dir / "f.wav", c.file);
    FileLayout layout;
    ASSERT_TRUE(ExamineSoundFile(dir / "f.wav", layout));
    EXPECT_EQ(layout.kind, FileKindWav);
    EXPECT_EQ(layout.dataStart, 44);
    EXPECT_EQ(layout.dataBytes, c.dataBytes);
    EXPECT_EQ(layout.whole, c.whole);
  }
}

// An IMA ADPCM WAV file of mono or stereo blocks: the "fmt " chunk with its samples per block,
// a "fact" chunk unless fact is negative, then the data.
Bytes ImaFile(int channels, uint16_t align, uint16_t perBlock, int64_t fact, size_t dataBytes) {
  Bytes fmt;
  AppendLE16(fmt, 0x11);
  AppendLE16(fmt, uint16_t(channels));
  AppendLE32(fmt, 8000);
  AppendLE32(fmt, 4055);
  AppendLE16(fmt, align);
  AppendLE16(fmt, 4);
  AppendLE16(fmt, 2);
  AppendLE16(fmt, perBlock);
  Bytes count;
  AppendLE32(count, uint32_t(fact));
  Bytes factChunk = fact >= 0 ? RiffChunk("fact", count) : Bytes{};
  return WavFile({RiffChunk("fmt ", fmt), factChunk, RiffChunk("data", Bytes(dataBytes, 0x11))});
}

TEST(FileLayoutTest, ImaAdpcmFramesComeFromTheFactChunkOrTheBlocks) {
  // Mono blocks of 256 bytes hold 1 + 252 * 2 = 505 samples; stereo blocks of 512 bytes hold
  // 505 frames. A short last block holds 1 sample and 8 more per 4 bytes of each channel.
  struct Case {
    const char* what;
    Bytes file;
    int64_t frames;
  } cases[] = {
      {"8 mono blocks, fact 4000 (the last block padded)", ImaFile(1, 256, 505, 4000, 2048), 4000},
      {"8 mono blocks, no fact chunk", ImaFile(1, 256, 505, -1, 2048), 4040},
      {"8 mono blocks, fact 0", ImaFile(1, 256, 505, 0, 2048), 4040},
      {"a fact count larger than the blocks hold", ImaFile(1, 256, 505, 9999, 2048), 4040},
      {"2 mono blocks and 20 bytes more", ImaFile(1, 256, 505, -1, 532), 1010 + 1 + 32},
      {"3 stereo blocks, fact 1500", ImaFile(2, 512, 505, 1500, 1536), 1500},
      {"3 stereo blocks and 24 bytes more", ImaFile(2, 512, 505, -1, 1560), 1515 + 1 + 16},
      // Samples per block that do not fit the block size: no block layout to count by.
      {"a block layout that does not add up, fact 300", ImaFile(1, 256, 100, 300, 2048), 300},
      {"a block layout that does not add up, no fact chunk", ImaFile(1, 256, 100, -1, 2048), -1},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(dir / "f.wav", c.file);
    FileLayout layout;
    ASSERT_TRUE(ExamineSoundFile(dir / "f.wav", layout));
    EXPECT_EQ(layout.wavTag, kWavTagImaAdpcm);
    EXPECT_EQ(layout.frames, c.frames);
  }
  // Other encodings leave the count to the data's size.
  WriteFileBytes(dir / "f.wav", PcmWav(1, 8000, 16, Bytes(100, 0)));
  FileLayout pcm;
  ASSERT_TRUE(ExamineSoundFile(dir / "f.wav", pcm));
  EXPECT_EQ(pcm.frames, -1);
}

}  // namespace
