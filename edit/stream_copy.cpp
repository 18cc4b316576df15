#include "edit/stream_copy.h"

#include <cerrno>

namespace {

// True when the source has nothing left after its current position.
bool SourceEnded(FileHandle source) {
  int64_t position = FileSeek(source, 0, SeekFrom::Current);
  int64_t length = FileLength(source);
  return position >= 0 && length >= 0 && position >= length;
}

bool CopyInKernel(FileHandle source, FileHandle target, int64_t count) {
  int64_t copied = FileCopyBytes(source, target, count);
  if (copied < 0) return false;
  if (copied == count) return true;
  // A short copy is either the end of the source or a failed write; only the first is fine.
  int error = errno;
  if (SourceEnded(source)) return true;
  errno = error != 0 ? error : EIO;
  return false;
}

// Reads a block at a time: 0 bytes read means the source ended, a short read is the last
// block, a short write fails the copy.
bool CopyThroughBuffer(FileHandle source, FileHandle target, int64_t count, uint8_t* buffer,
                       int64_t bufferSize) {
  while (count > 0) {
    int64_t got = FileRead(source, buffer, count < bufferSize ? count : bufferSize);
    if (got < 0) return false;
    if (got == 0) return true;
    count -= got;
    if (FileWrite(target, buffer, got) != got) return false;
    if (got < bufferSize) return true;
  }
  return true;
}

}  // namespace

bool CopyFileSpan(FileHandle source, FileHandle target, int64_t count, uint8_t* buffer,
                  int64_t bufferSize, bool inKernel) {
  if (count <= 0) return true;
  if (inKernel) return CopyInKernel(source, target, count);
  return CopyThroughBuffer(source, target, count, buffer, bufferSize);
}

bool OnSameFileSystem(const std::string& a, const std::string& b) {
  FileStatus sa = StatPath(a), sb = StatPath(b);
  return sa.exists && sb.exists && sa.device == sb.device;
}

bool CloseWrittenFile(FileHandle file, bool ok) {
  int error = errno;
  bool closed = FileClose(file);
  if (!ok) {
    errno = error;
    return false;
  }
  return closed;
}
