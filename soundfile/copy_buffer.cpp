/*
 * Lends out a single malloc'd block recorded in Session, so borrowers share the same bytes and a
 * release ends the use of every pointer handed out.
 */
#include "soundfile/copy_buffer.h"

#include <cstdint>
#include <cstdlib>

#include "session/session_state.h"

namespace {

size_t gMemoryLimit = SIZE_MAX;

uint8_t* Allocate(size_t size) {
  if (size > gMemoryLimit) return nullptr;
  return static_cast<uint8_t*>(std::malloc(size));
}

}  // namespace

uint32_t AcquireCopyBuffer(uint8_t*& buffer) {
  if (Session.CopyBuffer == nullptr) {
    // Each refusal halves the request; after 511 comes 255, which ends the loop with nothing held.
    for (uint32_t size = 65535; size > 255; size /= 2) {
      if (uint8_t* p = Allocate(size)) {
        Session.CopyBuffer = p;
        Session.CopyBufferSize = size;
        break;
      }
    }
  }
  buffer = Session.CopyBuffer;
  return Session.CopyBuffer != nullptr ? Session.CopyBufferSize : 0;
}

void ReleaseCopyBuffer() {
  std::free(Session.CopyBuffer);
  Session.CopyBuffer = nullptr;
  Session.CopyBufferSize = 0;
}

void SetCopyBufferMemoryLimit(size_t bytes) { gMemoryLimit = bytes; }
