/*
 * Hands out one shared buffer, halving the request until an allocation succeeds, and keeps it
 * until released.
 */
#include "soundfile/copy_buffer.h"

#include <cstdint>
#include <memory>
#include <new>

namespace {

size_t gMemoryLimit = SIZE_MAX;

// The buffer held between Acquire and Release.
struct HeldBuffer {
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t size = 0;
} gHeld;

std::unique_ptr<uint8_t[]> Allocate(size_t size) {
  if (size > gMemoryLimit) return nullptr;
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

}  // namespace

uint32_t AcquireCopyBuffer(uint8_t*& buffer) {
  // With a buffer already held the body never runs and the old size is returned; after 511 the
  // next half, 255, ends the search.
  for (uint32_t size = kLargestCopyBuffer; gHeld.bytes == nullptr && size > 255; size /= 2) {
    gHeld.bytes = Allocate(size);
    gHeld.size = gHeld.bytes != nullptr ? size : 0;
  }
  buffer = gHeld.bytes.get();
  return gHeld.size;
}

void ReleaseCopyBuffer() { gHeld = HeldBuffer{}; }

bool CopyBufferHeld() { return gHeld.bytes != nullptr; }

void SetCopyBufferMemoryLimit(size_t bytes) { gMemoryLimit = bytes; }
