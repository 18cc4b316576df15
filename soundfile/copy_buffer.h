#pragma once
// The one copy buffer for large sequential copies: the largest of 65535, 32767, ..., 511 bytes
// that can be had. Held in SessionState (CopyBuffer, CopyBufferSize) between Acquire and
// Release.
#include <cstddef>
#include <cstdint>

// The size of the buffer now held, 0 when not even 511 bytes can be had. While a buffer is held
// it is handed out again rather than a second one allocated.
uint32_t AcquireCopyBuffer(uint8_t*& buffer);
void ReleaseCopyBuffer();
// Test hook: pretend only this many bytes of memory are free (SIZE_MAX: no limit).
void SetCopyBufferMemoryLimit(size_t bytes);
