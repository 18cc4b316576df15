#pragma once
// The one copy buffer for large sequential copies: the largest of 2097151, 1048575, ..., 65535,
// 32767, ..., 511 bytes that can be had, owned here between Acquire and Release. Blocks of a
// megabyte or more keep the copies that cannot go through the kernel (between file systems)
// and the transforms' passes at one system call per megabyte, fewer than a plain `cp` makes.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kLargestCopyBuffer = 2097151;  // 2 MiB - 1: halving it passes 65535, 32767, ...

// The size of the buffer now held, 0 when not even 511 bytes can be had. While a buffer is held
// it is handed out again rather than a second one allocated.
uint32_t AcquireCopyBuffer(uint8_t*& buffer);
void ReleaseCopyBuffer();
bool CopyBufferHeld();
// Test hook: pretend only this many bytes of memory are free (SIZE_MAX: no limit).
void SetCopyBufferMemoryLimit(size_t bytes);
