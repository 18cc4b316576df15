#pragma once
// Sample words in byte buffers, and the loudest sample of a block: plain loops over whole
// blocks that the compiler turns into vector code in optimised builds.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/bytes.h"

// Block loops are built twice on x86-64, for the baseline vector unit and for AVX2 (twice as
// many samples a step); the loader picks the one the processor runs.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__)
#define SONITREK_BLOCK_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define SONITREK_BLOCK_LOOP
#endif

// A little-endian 16-bit sample at any address; on a little-endian machine a plain load, so that
// loops over many samples can be vectorised.
inline int16_t LoadSample16(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  return int16_t(GetLE16(p));
}

inline void StoreSample16(uint8_t* p, int16_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 2);
  } else {
    PutLE16(p, uint16_t(v));
  }
}

// |b - 128| of an unsigned 8-bit sample: 0 to 128.
inline uint8_t Magnitude8(uint8_t b) { return b >= 128 ? uint8_t(b - 128) : uint8_t(128 - b); }
// |s| of a signed 16-bit sample, where -32768 counts as 32767 so that every magnitude is a
// positive 16-bit number.
inline int32_t Magnitude16(int16_t s) {
  int32_t m = s < 0 ? -int32_t(s) : int32_t(s);
  return m > 32767 ? 32767 : m;
}

// The largest magnitude among the first `samples` samples of a block (0 for none).
int32_t BlockPeak8(const uint8_t* block, size_t samples);
int32_t BlockPeak16(const uint8_t* block, size_t samples);
