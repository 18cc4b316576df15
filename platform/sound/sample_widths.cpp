#include "platform/sound/sample_widths.h"

#include <algorithm>

#include "platform/samples.h"

namespace {

// The loops are built for each vector unit and called from here, inside this file, as every
// compiler can call such clones.
SONITREK_BLOCK_LOOP void Widen(const uint8_t* in, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; ++i) StoreSample16(out + 2 * i, int16_t((int(in[i]) - 128) * 256));
}

SONITREK_BLOCK_LOOP void Narrow(const uint8_t* in, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; ++i) {
    int rounded = (int(LoadSample16(in + 2 * i)) + 128) >> 8;
    out[i] = uint8_t(std::min(rounded, 127) + 128);
  }
}

}  // namespace

void WidenSamples8To16(const uint8_t* in, size_t count, uint8_t* out) { Widen(in, count, out); }

void NarrowSamples16To8(const uint8_t* in, size_t count, uint8_t* out) { Narrow(in, count, out); }

size_t WithoutSilentTail(const uint8_t* block, size_t bytes, int frameBytes, uint8_t silence) {
  size_t end = bytes - bytes % size_t(frameBytes);
  while (end > 0 && std::all_of(block + end - frameBytes, block + end, [&](uint8_t b) { return b == silence; })) {
    end -= size_t(frameBytes);
  }
  return end;
}
