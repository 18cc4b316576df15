#pragma once
// The 18-byte format record shared by the configuration file, the session and the driver.
#include <cstdint>

enum FileKind : int16_t {
  FileKindNone = -1,  // a name that is neither
  FileKindVoc = 0,
  FileKindWav = 1,
  FileKindRaw = 2,  // headerless clipboard samples after byte 42 (driver requests only)
};

enum CompressionType : int16_t {
  CompressionNone = 0,
  Compression4Bit = 1,    // VOC: 2 samples per byte
  Compression26Bit = 2,   // VOC: 3 samples per byte
  Compression2Bit = 3,    // VOC: 4 samples per byte
  CompressionAdpcm4 = 4,  // VOC: silence-compressed; WAV tag 0x0010
  CompressionCcitt = 5,
  CompressionDviAdpcm = 6,  // WAV tag 0x0011
  CompressionMma4 = 7,      // WAV tag 0x0020
  CompressionALaw = 8,      // WAV tag 6
  CompressionMuLaw = 9,     // WAV tag 7
};

struct [[gnu::packed]] SoundFormat {
  uint32_t sampleRate = 0;
  int16_t bitsPerSample = 0;
  int16_t stereo = 0;
  int16_t fileKind = 0;
  int16_t compression = 0;
  uint8_t driverReserved[6] = {};
};
static_assert(sizeof(SoundFormat) == 18);

constexpr int kSoundFormatBytes = 18;
void EncodeSoundFormat(const SoundFormat& format, uint8_t* out);  // 18 bytes, little-endian
SoundFormat DecodeSoundFormat(const uint8_t* in);
