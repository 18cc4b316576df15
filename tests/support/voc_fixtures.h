#pragma once
// VOC files built byte by byte for the tests.
#include <cstdint>

#include "support/test_files.h"

// The 26-byte file header; headerSize is the word at offset 20 (where the first block starts).
// Readers ignore the version and check value, so by default they differ from the written ones.
Bytes VocFileHeaderBytes(uint16_t headerSize = 26, uint16_t version = 0x0100, uint16_t check = 0x1133);
// A block: the type byte, the 24-bit length of body, then body.
void AppendVocBlock(Bytes& out, uint8_t type, const Bytes& body);
// count bytes of sound data, counting up from first (so copies can be told apart and checked).
Bytes SoundBytes(size_t count, uint8_t first);
// A type 1 body: time constant, pack, then the sound bytes.
Bytes Type1Body(uint8_t timeConstant, uint8_t pack, const Bytes& sound);
// A type 8 body: the 16-bit time constant, pack, mode.
Bytes Type8Body(uint16_t timeConstant, uint8_t pack, uint8_t mode);
// A whole one-block file: header, optionally a type 8 block, one type 1 block, terminator.
Bytes OneBlockVoc(size_t soundCount, bool extended);
