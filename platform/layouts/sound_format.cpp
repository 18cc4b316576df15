/*
 * Moves the format record to and from its 18 stored bytes one field at a time at fixed offsets, so
 * the stored byte order is the same on every machine.
 */
#include "platform/layouts/sound_format.h"

#include <cstring>

#include "platform/bytes.h"

void EncodeSoundFormat(const SoundFormat& format, uint8_t* out) {
  PutLE32(out, format.sampleRate);
  PutLE16(out + 4, uint16_t(format.bitsPerSample));
  PutLE16(out + 6, uint16_t(format.stereo));
  PutLE16(out + 8, uint16_t(format.fileKind));
  PutLE16(out + 10, uint16_t(format.compression));
  std::memcpy(out + 12, format.driverReserved, 6);
}

SoundFormat DecodeSoundFormat(const uint8_t* in) {
  SoundFormat format;
  format.sampleRate = GetLE32(in);
  // The signed casts bring negative values back: 0xFFFF reads as -1.
  format.bitsPerSample = int16_t(GetLE16(in + 4));
  format.stereo = int16_t(GetLE16(in + 6));
  format.fileKind = int16_t(GetLE16(in + 8));
  format.compression = int16_t(GetLE16(in + 10));
  std::memcpy(format.driverReserved, in + 12, 6);
  return format;
}
