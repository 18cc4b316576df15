// The buffered reader and writer of the scaling pass: what they deliver, and that the files
// see only whole halves of the copy buffer.
#include "edit/block_stream.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/file_failure.h"
#include "soundfile/copy_buffer.h"
#include "support/test_files.h"

namespace {

// With at most 600 bytes free the copy buffer has 511 bytes: halves of 255.
constexpr size_t kSmallMemory = 600;
constexpr int64_t kHalf = 255;

// Fixture with an input file of 1000 known bytes, an empty output file and a copy buffer kept
// small, so that block boundaries fall inside the data. A test calls Open() itself, because some
// must change the files or the memory limit first.
class BlockStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCopyBufferMemoryLimit(kSmallMemory);
    // The product alone would repeat after 256 bytes; adding i / 256 shifts each run by one. Byte
    // 0 is 0 and byte 256 is 1792 + 1, which is 1 as a byte, so a block delivered from the wrong
    // place shows up in the comparison.
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 7 + i / 256);
    WriteFileBytes(in, source);
    // The output file has to exist beforehand, since opening the streams does not create it.
    WriteFileBytes(out, {});
  }
  // The injected failure and the memory limit are set through free functions, not in the fixture,
  // so they are put back here for the tests that follow.
  void TearDown() override {
    ClearFileFailure();
    SetCopyBufferMemoryLimit(SIZE_MAX);
  }
  void Open() { ASSERT_EQ(OpenBlockStreams(streams, in, out), BlockOpenOk); }
  // Reads count bytes in steps of step; stops early at the end or on an error.
  Bytes ReadSteps(size_t count, int64_t step, int64_t* last = nullptr) {
    Bytes got;
    // Bounds the step: a caller may not ask for more than 16 bytes at a time.
    uint8_t bytes[16];
    while (got.size() < count) {
      int64_t n = ReadBlockBytes(streams.reader, bytes, step);
      if (last) *last = n;
      if (n <= 0) break;
      got.insert(got.end(), bytes, bytes + n);
      // A short step means the end was reached. Stopping here keeps its size in last; one more
      // read would overwrite it with 0.
      if (n < step) break;
    }
    return got;
  }

  ScopedTempDir dir;
  std::string in = dir / "in", out = dir / "out";
  Bytes source = Bytes(1000);
  BlockStreams streams;
};

TEST_F(BlockStreamTest, ReaderDeliversTheFileInStepsAndFewerBytesAtItsEnd) {
  Open();
  int64_t last = 0;
  EXPECT_EQ(ReadSteps(2000, 3, &last), source);
  EXPECT_EQ(last, 1) << "1000 = 333 x 3 + 1";
  EXPECT_EQ(ReadBlockBytes(streams.reader, source.data(), 4), 0) << "nothing left";
  EXPECT_TRUE(CloseBlockStreams(streams));
}

TEST_F(BlockStreamTest, ReaderReadsTheFileOnlyInHalfBufferBlocks) {
  Open();
  // Three reads of the file serve 765 bytes in steps of 5; the fourth read fails.
  InjectFileFailure(EBADF, FileCallKind::Read, 3);
  int64_t last = 0;
  // 3 x 255 = 765 bytes are exactly 153 steps of 5, so the 154th step is the first to need a
  // fourth block, and no partly filled step blurs the result.
  EXPECT_EQ(ReadSteps(1000, 5, &last), Bytes(source.begin(), source.begin() + 3 * kHalf));
  EXPECT_EQ(last, -1) << "the fourth read of the file";
  EXPECT_TRUE(CloseBlockStreams(streams));
}

TEST_F(BlockStreamTest, PositioningTheReaderDropsWhatWasReadAhead) {
  Open();
  // Only 8 bytes are taken, but a whole block was read from the file. The rest of it must not be
  // delivered after the move to 500.
  ReadSteps(8, 4);
  EXPECT_EQ(PositionReader(streams.reader, 500, SeekFrom::Start), 500);
  EXPECT_EQ(ReadSteps(4, 4), Bytes(source.begin() + 500, source.begin() + 504));
  EXPECT_EQ(PositionReader(streams.reader, -2, SeekFrom::End), 998);
  // Four bytes are asked for but only 998 and 999 are left, so the result has two.
  EXPECT_EQ(ReadSteps(4, 4), Bytes(source.begin() + 998, source.end()));
  EXPECT_TRUE(CloseBlockStreams(streams));
}

TEST_F(BlockStreamTest, WriterWritesOnlyFullHalvesUntilItIsClosed) {
  WriteFileBytes(out, {9, 9});
  Open();
  EXPECT_EQ(PositionWriter(streams.writer, 0, SeekFrom::End), 2);
  // 1000 bytes in steps of 4: three full blocks of 255 reach the file, the rest waits.
  InjectFileFailure(ENOSPC, FileCallKind::Write, 3);
  // Steps of 4 do not divide 255: 63 steps make 252 bytes, and the 64th has to be split, 3 bytes
  // ending one block and 1 starting the next.
  for (size_t i = 0; i < source.size(); i += 4) {
    ASSERT_EQ(WriteBlockBytes(streams.writer, source.data() + i, 4), 4) << i;
  }
  EXPECT_EQ(ReadFileBytes(out).size(), size_t(2 + 3 * kHalf));
  // Cleared so that the ENOSPC found below can only come from the close.
  errno = 0;
  EXPECT_FALSE(CloseBlockStreams(streams)) << "the last write, of 235 bytes, is the fourth";
  EXPECT_EQ(errno, ENOSPC);
  // Both handles are given up even though the final flush failed.
  EXPECT_EQ(streams.reader.file, kNoFile);
  EXPECT_EQ(streams.writer.file, kNoFile);
}

TEST_F(BlockStreamTest, WriterFlushesOnCloseAndBeforeItMoves) {
  Open();
  uint8_t first[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(WriteBlockBytes(streams.writer, first, 5), 5);
  // The five waiting bytes must reach offset 0 before the position changes; flushed later, they
  // would land at offset 1. The next two bytes then replace 2 and 3.
  EXPECT_EQ(PositionWriter(streams.writer, 1, SeekFrom::Start), 1);
  EXPECT_EQ(ReadFileBytes(out), Bytes({1, 2, 3, 4, 5}));
  uint8_t second[] = {7, 8};
  EXPECT_EQ(WriteBlockBytes(streams.writer, second, 2), 2);
  EXPECT_TRUE(CloseBlockStreams(streams));
  EXPECT_EQ(ReadFileBytes(out), Bytes({1, 7, 8, 4, 5}));
}

TEST_F(BlockStreamTest, AShortBlockWriteRefusesTheStep) {
  Open();
  InjectFileFailure(ENOSPC, FileCallKind::Write);
  Bytes block(size_t(kHalf), 1);
  // 254 bytes leave the half one short, so nothing is written yet. The single byte after it fills
  // the half and sets off the failing write, which is why that step reports 0.
  EXPECT_EQ(WriteBlockBytes(streams.writer, block.data(), kHalf - 1), kHalf - 1);
  EXPECT_EQ(WriteBlockBytes(streams.writer, block.data(), 1), 0)
      << "the full half could not be written";
  EXPECT_TRUE(CloseBlockStreams(streams)) << "nothing was left waiting";
}

TEST_F(BlockStreamTest, OpeningFailsWithoutAFileOrABuffer) {
  EXPECT_EQ(OpenBlockStreams(streams, dir / "missing", out), BlockOpenFileFailed);
  EXPECT_EQ(OpenBlockStreams(streams, in, dir / "missing"), BlockOpenFileFailed);
  EXPECT_EQ(FindFileSize(dir / "missing"), -1) << "the writer's file is not created";
  // Too little memory for a copy buffer, though both files can be opened. The files must be closed
  // again, as the handles show.
  SetCopyBufferMemoryLimit(400);
  EXPECT_EQ(OpenBlockStreams(streams, in, out), BlockOpenNoBuffer);
  EXPECT_EQ(streams.reader.file, kNoFile);
  EXPECT_EQ(streams.writer.file, kNoFile);
  SetCopyBufferMemoryLimit(kSmallMemory);
  Open();  // nothing was left holding the buffer
  EXPECT_TRUE(CloseBlockStreams(streams));
}

}  // namespace
