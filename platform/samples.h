#pragma once
// Sample words in byte buffers, for plain loops over whole blocks that the compiler turns into
// vector code in optimised builds.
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
