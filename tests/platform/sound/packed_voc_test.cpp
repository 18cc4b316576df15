// The packed VOC decoder: each sound block starts with a reference sample (held for one byte's
// worth of samples), then codes of sign and magnitude move the sample by magnitude << (step +
// shift); a large magnitude grows the step, a zero one shrinks it (0..3).
#include <gtest/gtest.h>

#include "platform/sound/packed_voc.h"
#include "support/test_files.h"

namespace {

struct PackedCase {
  const char* name;
  int16_t compression;
  Bytes packed;
  Bytes samples;
};

TEST(PackedVocTest, DecodesEachSchemeByHand) {
  const PackedCase cases[] = {
      // 4 bits, grows at 5: +3, +7 (step 1), -1<<1, -7<<1 (step 2), 0 (step 1), 0 (step 0).
      {"4-bit", 1, {0x80, 0x37, 0x9F, 0x00}, {0x80, 0x80, 0x83, 0x8A, 0x88, 0x7A, 0x7A, 0x7A}},
      // 3 + 3 + 2 bits, grows at 3: +3 (step 1), -3<<1 (step 2), +1<<2, then three zeros.
      {"2.6-bit", 2, {0x80, 0x7D, 0x00}, {0x80, 0x80, 0x80, 0x83, 0x7D, 0x81, 0x81, 0x81, 0x81}},
      // 2 bits, shift 2, grows at 1: +1<<2 (step 1), +1<<3 (step 2), -1<<4 (step 3), 0.
      {"2-bit", 3, {0x80, 0x5C}, {0x80, 0x80, 0x80, 0x80, 0x84, 0x8C, 0x7C, 0x7C}},
      // Samples stay inside 0..255.
      {"held at the top", 1, {0xF8, 0x77}, {0xF8, 0xF8, 0xFF, 0xFF}},
      {"held at the bottom", 1, {0x04, 0xFF}, {0x04, 0x04, 0x00, 0x00}},
  };
  for (const PackedCase& c : cases) {
    SCOPED_TRACE(c.name);
    kpl::PackedVocDecoder decoder = kpl::MakePackedVocDecoder(c.compression);
    Bytes out(c.packed.size() * size_t(kpl::PackedSamplesPerByte(c.compression)));
    kpl::DecodePackedVoc(decoder, c.packed.data(), c.packed.size(), out.data());
    EXPECT_EQ(out, c.samples);
  }
}

// Decoding in pieces gives the same samples as decoding at once: the state carries over.
TEST(PackedVocTest, StateCarriesAcrossCalls) {
  Bytes packed = {0x80, 0x37, 0x9F, 0x00, 0x51, 0xE2};
  kpl::PackedVocDecoder whole = kpl::MakePackedVocDecoder(1), pieces = kpl::MakePackedVocDecoder(1);
  Bytes a(12), b(12);
  kpl::DecodePackedVoc(whole, packed.data(), 6, a.data());
  kpl::DecodePackedVoc(pieces, packed.data(), 2, b.data());
  kpl::DecodePackedVoc(pieces, packed.data() + 2, 4, b.data() + 4);
  EXPECT_EQ(a, b);
}

}  // namespace
