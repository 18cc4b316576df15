// Copying a run of bytes between open files: through the copy buffer (between file systems) and
// in the kernel, with the same bytes either way.
#include "edit/stream_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "session/session_state.h"
#include "platform/files.h"
#include "soundfile/copy_buffer.h"
#include "support/edit_fixture.h"
#include "support/test_files.h"

namespace {

// Bytes without a repeat at any block size that matters here.
Bytes RandomBytes(size_t n) {
  Bytes bytes(n);
  uint32_t x = 12345;
  for (uint8_t& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = uint8_t(x >> 24);
  }
  return bytes;
}

// Copies count bytes from offset of the source into a new file; the new file's bytes.
Bytes CopySpan(const std::string& source, const std::string& target, int64_t offset, int64_t count,
               bool inKernel) {
  uint8_t* buffer = nullptr;
  uint32_t size = AcquireCopyBuffer(buffer);
  OwnedFile in = FileOpenRead(source);
  OwnedFile out = FileCreate(target);
  EXPECT_EQ(FileSeek(in, offset), offset);
  EXPECT_TRUE(CopyFileSpan(in, out, count, buffer, size, inKernel));
  in.Close();
  EXPECT_TRUE(CloseWrittenFile(out, true));
  ReleaseCopyBuffer();
  return ReadFileBytes(target);
}

TEST(StreamCopyTest, ThroughTheBufferAndInTheKernelGiveTheSameBytes) {
  ResetSessionState();
  ScopedTempDir dir;
  // Several of the largest copy blocks and an odd rest.
  const Bytes data = RandomBytes(2 * kLargestCopyBuffer + 12345);
  WriteFileBytes(dir / "source", data);
  struct Case {
    int64_t offset, count;
  } cases[] = {{0, int64_t(data.size())}, {7, int64_t(kLargestCopyBuffer)}, {44, int64_t(kLargestCopyBuffer) + 3},
               {int64_t(data.size()) - 10, 1000}};  // the source ends first: what there is
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " + " + std::to_string(c.count));
    size_t end = size_t(std::min<int64_t>(c.offset + c.count, int64_t(data.size())));
    Bytes expected(data.begin() + c.offset, data.begin() + ptrdiff_t(end));
    EXPECT_EQ(CopySpan(dir / "source", dir / "buffered", c.offset, c.count, false), expected);
    EXPECT_EQ(CopySpan(dir / "source", dir / "kernel", c.offset, c.count, true), expected);
  }
}

// Onto the end of a file that already holds bytes: where the source position and the target's
// length lie equally far past a block boundary the copy starts at the boundaries and puts the
// target's own bytes back; the result is the same as a plain copy's at every distance.
TEST(StreamCopyTest, AppendingOntoAFileKeepsItsBytesWhereverTheRunStarts) {
  ResetSessionState();
  ScopedTempDir dir;
  const Bytes data = RandomBytes(3 * 65536 + 999);
  const Bytes held = RandomBytes(70000);
  WriteFileBytes(dir / "source", data);
  OwnedFile probe = FileOpenRead(dir / "source");
  const int64_t block = FileBlockSize(probe);
  probe.Close();
  ASSERT_GT(block, 0);
  struct Case {
    int64_t held, offset, count;
  } cases[] = {
      {44, 44, 100000},                          // the header's distance in both
      {block + 44, 2 * block + 44, 65536},       // the same distance, different blocks
      {block - 1, block - 1, 2 * block},         // the largest distance
      {44, 48, 100000},                          // different distances: a plain copy
      {44, 44, block - 45},                      // no whole block follows
      {int64_t(data.size()) % block, int64_t(data.size()) - 2 * block, 5 * block},  // the source ends first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.held) + " bytes held, copy from " + std::to_string(c.offset));
    size_t end = size_t(std::min<int64_t>(c.offset + c.count, int64_t(data.size())));
    Bytes expected = Concat({Slice(held, 0, size_t(c.held)), Slice(data, size_t(c.offset), end)});
    WriteFileBytes(dir / "target", Slice(held, 0, size_t(c.held)));
    uint8_t* buffer = nullptr;
    uint32_t size = AcquireCopyBuffer(buffer);
    OwnedFile in = FileOpenRead(dir / "source");
    OwnedFile out = FileOpenReadWrite(dir / "target");
    ASSERT_EQ(FileSeek(in, c.offset), c.offset);
    ASSERT_EQ(FileSeek(out, 0, SeekFrom::End), c.held);
    EXPECT_TRUE(CopyFileSpan(in, out, c.count, buffer, size, true));
    EXPECT_EQ(FileSeek(out, 0, SeekFrom::Current), int64_t(expected.size())) << "left at the end";
    in.Close();
    EXPECT_TRUE(CloseWrittenFile(out, true));
    ReleaseCopyBuffer();
    EXPECT_EQ(ReadFileBytes(dir / "target"), expected);
  }
}

// Between two file systems (the temp directory and /dev/shm, where the machine has one) the
// kernel refuses to copy and the bytes pass through memory.
TEST(StreamCopyTest, AcrossFileSystemsTheWholeFileArrives) {
  ScopedTempDir dir;
  std::string shm = "/dev/shm/sonitrek-stream-copy-" + std::to_string(getpid());
  WriteFileBytes(shm, {0});
  bool apart = !OnSameFileSystem(shm, dir.path());
  FileDelete(shm);
  if (!apart) GTEST_SKIP() << "no second file system at hand";
  const Bytes data = RandomBytes((size_t(1) << 21) + 4097);
  WriteFileBytes(shm, data);
  OwnedFile in = FileOpenRead(shm);
  OwnedFile out = FileCreate(dir / "copy");
  EXPECT_EQ(FileCopyBytes(in, out, int64_t(data.size()) + 50), int64_t(data.size()));
  in.Close();
  out.Close();
  FileDelete(shm);
  EXPECT_EQ(ReadFileBytes(dir / "copy"), data);
}

}  // namespace
