#include "platform/samples.h"

// Each loop keeps its running maximum in a plain integer, with no early exit, so that it is
// vectorised; the 8-bit one in a byte, sixteen samples to a vector.
SONITREK_BLOCK_LOOP int32_t BlockPeak8(const uint8_t* block, size_t samples) {
  uint8_t peak = 0;
  for (size_t i = 0; i < samples; ++i) {
    uint8_t m = Magnitude8(block[i]);
    peak = m > peak ? m : peak;
  }
  return peak;
}

SONITREK_BLOCK_LOOP int32_t BlockPeak16(const uint8_t* block, size_t samples) {
  int32_t peak = 0;
  for (size_t i = 0; i < samples; ++i) {
    int32_t m = Magnitude16(LoadSample16(block + 2 * i));
    peak = m > peak ? m : peak;
  }
  return peak;
}
