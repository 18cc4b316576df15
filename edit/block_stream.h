#pragma once
// A buffered reader and a buffered writer sharing the one copy buffer: its first half (h bytes,
// h = size / 2) holds what was read ahead from the reader's file, its second half what waits to
// be written to the writer's file. Callers move a few bytes at a time; the files see only reads
// and writes of h bytes (and the writer's last, shorter block when it is closed).
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/files.h"

struct BlockReader {
  FileHandle file = kNoFile;
  uint8_t* buffer = nullptr;  // h bytes
  uint32_t size = 0;          // h
  uint32_t fill = 0;          // bytes read into the buffer
  uint32_t index = 0;         // the next byte to deliver
};

struct BlockWriter {
  FileHandle file = kNoFile;
  uint8_t* buffer = nullptr;  // h bytes
  uint32_t size = 0;          // h
  uint32_t fill = 0;          // bytes waiting to be written
};

struct BlockStreams {
  BlockReader reader;
  BlockWriter writer;
};

enum BlockOpenResult { BlockOpenOk = 0, BlockOpenFileFailed = 1, BlockOpenNoBuffer = 5 };

// Opens the reader's file read-only and the writer's (existing) file for reading and writing,
// and acquires the copy buffer; both buffers start empty. On failure nothing stays open.
BlockOpenResult OpenBlockStreams(BlockStreams& streams, const std::string& readerPath,
                                 const std::string& writerPath);

// Delivers up to n bytes. Fewer only when the file ends (0: nothing was left), -1 when a read
// of the file failed.
int64_t ReadBlockBytes(BlockReader& reader, uint8_t* bytes, int64_t n);
// Takes n bytes; 0 when a write of a full buffer to the file came back short.
int64_t WriteBlockBytes(BlockWriter& writer, const uint8_t* bytes, int64_t n);

// Moves the reader's file, dropping what was read ahead; the new file position or -1.
int64_t PositionReader(BlockReader& reader, int64_t offset, SeekFrom from);
// Writes out what is waiting, then moves the writer's file; the new file position or -1.
int64_t PositionWriter(BlockWriter& writer, int64_t offset, SeekFrom from);

// Closes the reader, writes out what is waiting and closes the writer, releases the buffer.
// False when that last write came back short or a close failed (errno tells why).
bool CloseBlockStreams(BlockStreams& streams);

// The slow paths of the two calls below (refill or flush on the way).
int64_t ReadBlockBytesRefilling(BlockReader& reader, uint8_t* bytes, int64_t n);
int64_t WriteBlockBytesFlushing(BlockWriter& writer, const uint8_t* bytes, int64_t n);

// Copies a few bytes; the usual step of 4 as one move.
inline void CopyStepBytes(uint8_t* to, const uint8_t* from, int64_t n) {
  if (n == 4) {
    std::memcpy(to, from, 4);
  } else {
    std::memcpy(to, from, size_t(n));
  }
}

// Most calls are served from the buffer alone; they stay inline.
inline int64_t ReadBlockBytes(BlockReader& reader, uint8_t* bytes, int64_t n) {
  if (n <= int64_t(reader.fill - reader.index)) {
    CopyStepBytes(bytes, reader.buffer + reader.index, n);
    reader.index += uint32_t(n);
    return n;
  }
  return ReadBlockBytesRefilling(reader, bytes, n);
}

inline int64_t WriteBlockBytes(BlockWriter& writer, const uint8_t* bytes, int64_t n) {
  if (n < int64_t(writer.size - writer.fill)) {
    CopyStepBytes(writer.buffer + writer.fill, bytes, n);
    writer.fill += uint32_t(n);
    return n;
  }
  return WriteBlockBytesFlushing(writer, bytes, n);
}
