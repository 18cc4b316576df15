/*
 * Stores and loads 16-, 24- and 32-bit values one byte at a time, lowest first, so neither the
 * machine's byte order nor the pointer's alignment matters.
 */
#pragma once
// Little-endian field access for file formats and driver records.
#include <cstdint>

inline void PutLE16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
// Bits above the low 24 are dropped: 0x12345678 is stored as 78 56 34.
inline void PutLE24(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); }
inline void PutLE32(uint8_t* p, uint32_t v) { PutLE16(p, uint16_t(v)); PutLE16(p + 2, uint16_t(v >> 16)); }
inline uint16_t GetLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t GetLE24(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16); }
inline uint32_t GetLE32(const uint8_t* p) { return uint32_t(GetLE16(p)) | (uint32_t(GetLE16(p + 2)) << 16); }
