/*
 * Reads one file and writes another in sequence, each through its own half of the copy buffer, so
 * small transfers are mostly memory copies. A successful open holds that buffer until
 * CloseBlockStreams gives it back. Waiting output reaches the file when its half fills, when the
 * writer is repositioned or at the close, so a write error can surface in a later call.
 */
#include "edit/block_stream.h"

#include <algorithm>
#include <cerrno>

#include "soundfile/copy_buffer.h"

namespace {

// The fill is cleared before the write, so bytes that fail to go out are dropped and not tried
// again at the close.
bool WriteWaiting(BlockWriter& writer) {
  int64_t count = writer.fill;
  writer.fill = 0;
  return count == 0 || FileWrite(writer.file, writer.buffer, count) == count;
}

void CloseIfOpen(FileHandle& file) {
  if (file != kNoFile) FileClose(file);
  file = kNoFile;
}

}  // namespace

BlockOpenResult OpenBlockStreams(BlockStreams& streams, const std::string& readerPath,
                                 const std::string& writerPath) {
  streams = BlockStreams{};
  BlockReader& reader = streams.reader;
  BlockWriter& writer = streams.writer;
  reader.file = FileOpenRead(readerPath);
  writer.file = reader.file == kNoFile ? kNoFile : FileOpenReadWrite(writerPath, LinkRule::Refuse);
  if (writer.file == kNoFile) {
    CloseIfOpen(reader.file);
    return BlockOpenFileFailed;
  }
  uint8_t* buffer = nullptr;
  uint32_t half = AcquireCopyBuffer(buffer) / 2;
  if (half == 0) {
    CloseIfOpen(reader.file);
    CloseIfOpen(writer.file);
    return BlockOpenNoBuffer;
  }
  reader.buffer = buffer;
  writer.buffer = buffer + half;
  reader.size = writer.size = half;
  return BlockOpenOk;
}

// Returns less than n only at the end of the file, and -1 on a read error even if some bytes were
// already copied. With 1 byte left in a 4-byte half, a request for 6 copies 1, 4 and 1.
int64_t ReadBlockBytesRefilling(BlockReader& reader, uint8_t* bytes, int64_t n) {
  int64_t delivered = 0;
  while (delivered < n) {
    if (reader.index == reader.fill) {
      int64_t got = FileRead(reader.file, reader.buffer, reader.size);
      if (got < 0) return -1;
      reader.index = 0;
      reader.fill = uint32_t(got);
      if (got == 0) break;  // the end of the file
    }
    uint32_t chunk = uint32_t(std::min<int64_t>(n - delivered, reader.fill - reader.index));
    std::memcpy(bytes + delivered, reader.buffer + reader.index, chunk);
    reader.index += chunk;
    delivered += chunk;
  }
  return delivered;
}

// A full half is written at once, so there is room on every entry and the loop always advances.
int64_t WriteBlockBytesFlushing(BlockWriter& writer, const uint8_t* bytes, int64_t n) {
  int64_t taken = 0;
  while (taken < n) {
    uint32_t chunk = uint32_t(std::min<int64_t>(n - taken, writer.size - writer.fill));
    std::memcpy(writer.buffer + writer.fill, bytes + taken, chunk);
    writer.fill += chunk;
    taken += chunk;
    if (writer.fill == writer.size && !WriteWaiting(writer)) return 0;
  }
  return n;
}

int64_t PositionReader(BlockReader& reader, int64_t offset, SeekFrom from) {
  reader.fill = reader.index = 0;
  return FileSeek(reader.file, offset, from);
}

int64_t PositionWriter(BlockWriter& writer, int64_t offset, SeekFrom from) {
  // Waiting bytes belong at the old position, so they must go out before the seek.
  if (!WriteWaiting(writer)) return -1;
  return FileSeek(writer.file, offset, from);
}

bool CloseBlockStreams(BlockStreams& streams) {
  CloseIfOpen(streams.reader.file);
  bool ok = true;
  if (streams.writer.file != kNoFile) {
    ok = WriteWaiting(streams.writer);
    int error = errno;
    bool closed = FileClose(streams.writer.file);
    if (!ok) errno = error;  // the short write is the reason to report
    ok = ok && closed;
    streams.writer.file = kNoFile;
  }
  // Only a successful open sets this pointer, so closing after a failed one releases nothing.
  if (streams.reader.buffer != nullptr) ReleaseCopyBuffer();
  streams = BlockStreams{};
  return ok;
}
