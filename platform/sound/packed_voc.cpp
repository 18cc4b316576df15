#include "platform/sound/packed_voc.h"

#include <algorithm>

namespace kpl {

namespace {

struct PackedScheme {
  int codes;          // codes per byte, most significant first
  int widths[4];      // bits of each code, its sign bit included
  int shift;          // extra left shift of every magnitude
  int growLimit;      // a magnitude this large or larger makes the step grow
};

// Compression 1 (4 bits), 2 (2.6 bits: 3 + 3 + 2) and 3 (2 bits).
constexpr PackedScheme kSchemes[3] = {
    {2, {4, 4, 0, 0}, 0, 5},
    {3, {3, 3, 2, 0}, 0, 3},
    {4, {2, 2, 2, 2}, 2, 1},
};

int DecodeCode(PackedVocDecoder& d, const PackedScheme& scheme, int code, int width) {
  int magnitude = code & ((1 << (width - 1)) - 1);
  int delta = magnitude << (d.step + scheme.shift);
  bool negative = (code >> (width - 1)) & 1;
  d.sample = std::clamp(d.sample + (negative ? -delta : delta), 0, 255);
  if (magnitude >= scheme.growLimit) {
    d.step = std::min(d.step + 1, 3);
  } else if (magnitude == 0) {
    d.step = std::max(d.step - 1, 0);
  }
  return d.sample;
}

}  // namespace

PackedVocDecoder MakePackedVocDecoder(int16_t compression) {
  PackedVocDecoder decoder;
  decoder.compression = std::clamp<int16_t>(compression, 1, 3);
  return decoder;
}

void DecodePackedVoc(PackedVocDecoder& d, const uint8_t* in, size_t count, uint8_t* out) {
  const PackedScheme& scheme = kSchemes[d.compression - 1];
  for (size_t i = 0; i < count; ++i) {
    int byte = in[i];
    if (!d.haveReference) {
      d.haveReference = true;
      d.sample = byte;
      std::fill_n(out, scheme.codes, uint8_t(byte));
      out += scheme.codes;
      continue;
    }
    int bitsLeft = 8;
    for (int c = 0; c < scheme.codes; ++c) {
      int width = scheme.widths[c];
      bitsLeft -= width;
      *out++ = uint8_t(DecodeCode(d, scheme, (byte >> bitsLeft) & ((1 << width) - 1), width));
    }
  }
}

}  // namespace kpl
