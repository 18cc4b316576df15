#include "platform/sound/voc_reader.h"

#include <cstring>

#include "platform/bytes.h"

namespace kpl {

namespace {

bool ReadExactly(FileHandle file, uint8_t* buffer, int64_t count) {
  return FileRead(file, buffer, count) == count;
}

}  // namespace

bool ReadVocFileHeader(FileHandle file, uint16_t& headerSize) {
  uint8_t header[kVocHeaderBytes];
  if (!ReadExactly(file, header, kVocHeaderBytes)) return false;
  if (std::memcmp(header, "Creative Voice File\x1A", 20) != 0) return false;
  headerSize = GetLE16(header + 20);
  return true;
}

uint8_t ReadVocBlock(FileHandle file, SoundFormat& format, uint32_t& length) {
  uint8_t type = 0;
  length = 0;
  if (!ReadExactly(file, &type, 1)) return kVocReadFailed;
  if (type == 0) return 0;
  uint8_t field[4];
  if (!ReadExactly(file, field, 3)) return kVocReadFailed;
  length = GetLE24(field);
  if (type == 1) {
    if (!ReadExactly(file, field, 2)) return kVocReadFailed;
    format.sampleRate = VocRateFromTimeConstant(field[0]);
    format.compression = int16_t(field[1] & 0x7F);
    format.stereo = (field[1] & 0x80) ? 1 : 0;
  } else if (type == 8) {
    if (!ReadExactly(file, field, 4)) return kVocReadFailed;
    format.sampleRate = VocRateFromExtendedTimeConstant(GetLE16(field));
    format.compression = int16_t(int8_t(field[2]));
    format.stereo = int16_t(field[3] & 1);
    if (format.stereo) format.sampleRate >>= 1;
  }
  return type;
}

uint32_t VocRateFromTimeConstant(uint8_t tc) {
  switch (tc) {
    case 165: return 11025;
    case 211: return 22050;
    case 225: return 32000;
    case 233: return 44100;
    case 235: return 48000;
    default: return 1000000u / (256u - tc);
  }
}

uint32_t VocRateFromExtendedTimeConstant(uint16_t tc) {
  switch (tc) {
    case 0xA500: return 11025;
    case 0xD200: return 22050;
    case 0xE000: return 32000;
    case 0xE900: return 44100;
    case 0xEB00: return 48000;
    case 0xF000: return 64000;
    case 0xF400: return 88200;
    case 0xF500: return 96000;
    default: return 256000000u / (65536u - tc);
  }
}

}  // namespace kpl
