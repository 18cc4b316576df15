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

// How a run is best copied between two files of one file system.
enum class Way {
  InKernel,       // the kernel copies it (and shares the whole blocks where both positions
                  // stand on block boundaries)
  FromBoundary,   // from `lead` bytes before both positions, which lie equally far past a
                  // block boundary, so that the kernel shares the whole blocks
  ThroughBuffer,  // the positions lie at different distances from a boundary: nothing can be
                  // shared, and the kernel copies pages that straddle each other more slowly
                  // than a copy through memory does (by a quarter on ext4, by half on XFS and
                  // btrfs, where its copy goes through splice; the same on tmpfs)
};

// The way for count bytes from the files' positions; false when a file call fails.
bool PlanCopy(FileHandle source, FileHandle target, int64_t count, int64_t bufferSize, Way& way, int64_t& lead) {
  way = Way::InKernel;
  lead = 0;
  int64_t block = FileBlockSize(target);
  if (block <= 0 || count < block) return true;
  int64_t sourceAt = FileSeek(source, 0, SeekFrom::Current);
  int64_t targetAt = FileSeek(target, 0, SeekFrom::Current);
  int64_t length = FileLength(target);
  if (sourceAt < 0 || targetAt < 0 || length < 0) return false;
  if (sourceAt % block != targetAt % block) {
    way = Way::ThroughBuffer;
    return true;
  }
  lead = sourceAt % block;
  if (lead > 0 && lead <= bufferSize && targetAt == length) way = Way::FromBoundary;
  return true;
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
  Way way = Way::ThroughBuffer;
  int64_t lead = 0;
  bool ok = count <= 0 || !inKernel || PlanCopy(source, target, count, bufferSize, way, lead);
  if (ok && count > 0) {
    switch (way) {
      case Way::InKernel: ok = CopyInKernel(source, target, count, moved); break;
      case Way::FromBoundary: ok = CopySharingBlocks(source, target, count, lead, buffer, moved); break;
      case Way::ThroughBuffer: ok = CopyThroughBuffer(source, target, count, buffer, bufferSize, moved); break;
    }
  }
  if (copied != nullptr) *copied = moved;
  return ok;
}

bool OnSameFileSystem(const std::string& a, const std::string& b) {
  FileStatus sa = StatPath(a), sb = StatPath(b);
  return sa.exists && sb.exists && sa.device == sb.device;
}

bool CloseWrittenFile(OwnedFile& file, bool ok) {
  int error = errno;
  bool closed = file.Close();
  if (!ok) {
    errno = error;
    return false;
  }
  return closed;
}
