/*
 * Encodes a sound format, compares its 18 bytes with a written-out image, and decodes them back.
 */
#include <gtest/gtest.h>

#include "platform/layouts/sound_format.h"

TEST(SoundFormatRecord, EncodesLittleEndianAndRoundTrips) {
  SoundFormat f;
  f.sampleRate = 22050;
  f.bitsPerSample = 16;
  f.stereo = 1;
  f.fileKind = FileKindWav;
  f.compression = 0;
  f.driverReserved[0] = 0xAB;
  f.driverReserved[5] = 0xCD;
  uint8_t bytes[18];
  EncodeSoundFormat(f, bytes);
  // 22050 is 0x5622, low byte first; the reserved bytes fill 12 to 17.
  const uint8_t expected[18] = {0x22, 0x56, 0, 0, 16, 0, 1, 0, 1, 0, 0, 0, 0xAB, 0, 0, 0, 0, 0xCD};
  EXPECT_EQ(0, memcmp(bytes, expected, 18));
  SoundFormat back = DecodeSoundFormat(bytes);
  EXPECT_EQ(0, memcmp(&back, &f, 18));
}
