#include "edit/stream_copy.h"

#include <algorithm>
#include <cerrno>

namespace {

// True when the source has nothing left after its current position.
bool SourceEnded(FileHandle source) {
  int64_t position = FileSeek(source, 0, SeekFrom::Current);
  int64_t length = FileLength(source);
  return position >= 0 && length >= 0 && position >= length;
}

bool CopyInKernel(FileHandle source, FileHandle target, int64_t count, int64_t& copied) {
  copied = FileCopyBytes(source, target, count);
  if (copied < 0) return false;
  if (copied == count) return true;
  // A short copy is either the end of the source or a failed write; only the first is fine.
  int error = errno;
  if (SourceEnded(source)) return true;
  errno = error != 0 ? error : EIO;
  return false;
}

// How far before their positions both files can start the copy so that they stand on block
// boundaries of the file system, where the kernel shares whole blocks instead of copying them:
// the source's distance past a boundary, when the target (at its end) is the same distance past
// one and at least one whole block follows. 0 when the layout does not allow it (or both already
// stand on boundaries, or the buffer cannot keep that many bytes); -1 when a file call fails.
int64_t SharingLead(FileHandle source, FileHandle target, int64_t count, int64_t bufferSize) {
  int64_t block = FileBlockSize(target);
  if (block <= 0 || count < block) return 0;
  int64_t sourceAt = FileSeek(source, 0, SeekFrom::Current);
  int64_t targetAt = FileSeek(target, 0, SeekFrom::Current);
  int64_t length = FileLength(target);
  if (sourceAt < 0 || targetAt < 0 || length < 0) return -1;
  int64_t lead = sourceAt % block;
  return targetAt == length && lead == targetAt % block && lead <= bufferSize ? lead : 0;
}

// Copies from lead bytes before both positions, so that the file system can share the run's
// whole blocks, and then writes the target's own lead bytes (kept in the buffer) back over the
// start of the copy: the result is byte for byte that of a plain copy.
bool CopySharingBlocks(FileHandle source, FileHandle target, int64_t count, int64_t lead, uint8_t* buffer,
                       int64_t& copied) {
  int64_t keptAt = FileSeek(target, 0, SeekFrom::Current) - lead;
  int64_t sourceFrom = FileSeek(source, 0, SeekFrom::Current) - lead;
  if (FileSeek(target, keptAt) != keptAt || FileRead(target, buffer, lead) != lead) return false;
  if (FileSeek(target, keptAt) != keptAt || FileSeek(source, sourceFrom) != sourceFrom) return false;
  int64_t moved = 0;
  if (!CopyInKernel(source, target, count + lead, moved)) return false;
  copied = std::max<int64_t>(moved - lead, 0);
  return FileSeek(target, keptAt) == keptAt && FileWrite(target, buffer, lead) == lead &&
         FileSeek(target, 0, SeekFrom::End) >= 0;
}

// Reads a block at a time: 0 bytes read means the source ended, a short read is the last
// block, a short write fails the copy.
bool CopyThroughBuffer(FileHandle source, FileHandle target, int64_t count, uint8_t* buffer,
                       int64_t bufferSize, int64_t& copied) {
  while (count > 0) {
    int64_t got = FileRead(source, buffer, count < bufferSize ? count : bufferSize);
    if (got < 0) return false;
    if (got == 0) return true;
    count -= got;
    if (FileWrite(target, buffer, got) != got) return false;
    copied += got;
    if (got < bufferSize) return true;
  }
  return true;
}

}  // namespace

bool CopyFileSpan(FileHandle source, FileHandle target, int64_t count, uint8_t* buffer,
                  int64_t bufferSize, bool inKernel, int64_t* copied) {
  int64_t moved = 0;
  bool ok = true;
  if (count > 0 && inKernel) {
    int64_t lead = SharingLead(source, target, count, bufferSize);
    ok = lead > 0 ? CopySharingBlocks(source, target, count, lead, buffer, moved)
                  : lead == 0 && CopyInKernel(source, target, count, moved);
  } else if (count > 0) {
    ok = CopyThroughBuffer(source, target, count, buffer, bufferSize, moved);
  }
  if (copied != nullptr) *copied = moved;
  return ok;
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
