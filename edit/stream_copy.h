#pragma once
// Moving a run of bytes from one open file to another, from their current positions.
#include <cstdint>
#include <string>

#include "platform/files.h"

// Copies count bytes. With inKernel (both files on one file system) the kernel moves them,
// sharing the file system's blocks between the files where it can (see FileCopyBytes): when
// the target is at its end and both positions lie equally far past a block boundary, the copy
// starts at the boundaries and the target's bytes before its position are written back
// afterwards. Where the positions lie at different distances from a boundary (nothing can be
// shared, and the kernel's copy of such a run is slower than one through memory), and between
// file systems, they pass through buffer, bufferSize bytes at a time. A source that ends early ends the copy
// with success; a read or write error (disk full) fails it with errno set. copied, when given,
// receives the bytes that arrived.
bool CopyFileSpan(FileHandle source, FileHandle target, int64_t count, uint8_t* buffer,
                  int64_t bufferSize, bool inKernel, int64_t* copied = nullptr);
// True when both files exist on one file system, where the kernel can copy between them.
bool OnSameFileSystem(const std::string& a, const std::string& b);
// Closes a file that was written. Returns ok, and false when the close fails; errno keeps the
// reason of the first failure.
bool CloseWrittenFile(OwnedFile& file, bool ok);
