#pragma once
// The one copy buffer for large sequential copies: the largest of 65535, 32767, ..., 511 bytes
// that can be had. Held in SessionState between Acquire and Release.
#include <cstddef>
#include <cstdint>

uint32_t AcquireCopyBuffer(uint8_t*& buffer);  // 0 when not even 511 bytes can be had
int ReleaseCopyBuffer();                        // always 1
// Test hook: pretend only this many bytes of memory are free (SIZE_MAX: no limit).
void SetCopyBufferMemoryLimit(size_t bytes);
