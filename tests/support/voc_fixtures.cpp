/*
 * Assembles VOC files in memory: body builders make the contents, AppendVocBlock puts the type and
 * length in front, and OneBlockVoc joins them into a file.
 */
#include "support/voc_fixtures.h"

#include <algorithm>

Bytes VocFileHeaderBytes(uint16_t headerSize, uint16_t version, uint16_t check) {
  Bytes b;
  // These 19 characters, the 0x1A byte and three 16-bit words make the 26 bytes.
  AppendText(b, "Creative Voice File");
  b.push_back(0x1A);
  AppendLE16(b, headerSize);
  AppendLE16(b, version);
  AppendLE16(b, check);
  return b;
}

void AppendVocBlock(Bytes& out, uint8_t type, const Bytes& body) {
  out.push_back(type);
  AppendLE24(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

Bytes SoundBytes(size_t count, uint8_t first) {
  Bytes b(count);
  for (size_t i = 0; i < count; ++i) b[i] = uint8_t(first + i);
  return b;
}

Bytes Type1Body(uint8_t timeConstant, uint8_t pack, const Bytes& sound) {
  Bytes b(sound.size() + 2);
  b[0] = timeConstant;
  b[1] = pack;
  std::copy(sound.begin(), sound.end(), b.begin() + 2);
  return b;
}

Bytes Type8Body(uint16_t timeConstant, uint8_t pack, uint8_t mode) {
  Bytes b;
  AppendLE16(b, timeConstant);
  b.push_back(pack);
  b.push_back(mode);
  return b;
}

Bytes OneBlockVoc(size_t soundCount, bool extended) {
  Bytes b = VocFileHeaderBytes();
  // Both time constants mean about 11 kHz mono: 256000000 / (65536 - 42317) is 11025, and 1000000
  // / (256 - 166) is 11111. The type 8 block must come before the sound block it applies to.
  if (extended) AppendVocBlock(b, 8, Type8Body(0xA54D, 0, 0));
  AppendVocBlock(b, 1, Type1Body(166, 0, SoundBytes(soundCount, 0x80)));
  b.push_back(0);
  return b;
}
