#pragma once
// The packed VOC encodings (compression 1, 2 and 3: 4, 2.6 and 2 bits per sample), decoded to
// 8-bit unsigned samples.
//
// Each sound block starts with one unpacked reference sample. Every packed code is a sign bit
// and a magnitude; the sample moves from the previous one by magnitude << (step + shift), held
// inside 0..255, and the step (0..3) grows after a large magnitude and shrinks after a zero one.
// The reference byte is held for as many samples as one packed byte holds, so that a block of
// n bytes always gives n × (compression + 1) samples, the count the program works with.
#include <cstddef>
#include <cstdint>

namespace kpl {

struct PackedVocDecoder {
  int16_t compression = 1;
  bool haveReference = false;
  int sample = 0x80;
  int step = 0;
};

// A decoder at the start of a sound block; compression is 1, 2 or 3.
PackedVocDecoder MakePackedVocDecoder(int16_t compression);
inline int PackedSamplesPerByte(int16_t compression) { return compression + 1; }

// Decodes count packed bytes; out receives count × PackedSamplesPerByte samples.
void DecodePackedVoc(PackedVocDecoder& decoder, const uint8_t* in, size_t count, uint8_t* out);

}  // namespace kpl
