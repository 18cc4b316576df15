/*
 * Reads the signature, block headers and time constants of VOC files, and computes the 16-bit
 * constant for writing. A caller gets past the file header with ReadVocFileHeader or
 * SkipVocHeader, then calls ReadVocBlockHeader at the start of a block. That call consumes only
 * the header fields, so the caller has to move over the rest of the block itself. The rate
 * functions map the common constants to exact rates and compute the others.
 */
#include "platform/layouts/voc_blocks.h"

#include <cstring>

#include "platform/bytes.h"
#include "platform/layouts/sound_header.h"

namespace {

constexpr int64_t kHeaderSizeOffset = kVocSignatureBytes;

bool ReadExactly(FileHandle file, uint8_t* bytes, int64_t count) {
  return FileRead(file, bytes, count) == count;
}

}  // namespace

bool ReadVocFileHeader(FileHandle file, uint16_t& headerSize) {
  uint8_t header[kVocFileHeaderBytes];
  if (!ReadExactly(file, header, kVocFileHeaderBytes)) return false;
  if (std::memcmp(header, kVocSignature, kVocSignatureBytes) != 0) return false;
  headerSize = GetLE16(header + kHeaderSizeOffset);
  return true;
}

bool SkipVocHeader(FileHandle file) {
  uint8_t fields[6];  // header size, version, check value
  if (FileSeek(file, kHeaderSizeOffset) != kHeaderSizeOffset) return false;
  if (!ReadExactly(file, fields, sizeof fields)) return false;
  uint16_t headerSize = GetLE16(fields);
  // Reading the six bytes from offset 20 has already brought the position to 26, so the usual
  // header needs no second seek.
  if (headerSize == kVocFileHeaderBytes) return true;
  return FileSeek(file, headerSize) == headerSize;
}

int ReadVocBlockHeader(FileHandle file, SoundFormat& format, int32_t& length) {
  uint8_t type;
  if (!ReadExactly(file, &type, 1)) return kVocBlockReadFailed;
  // A terminator is a single byte with no length field; reading on would run past the end of the
  // file.
  if (type == kVocBlockTerminator) {
    length = 0;
    return type;
  }
  uint8_t lengthBytes[3];
  if (!ReadExactly(file, lengthBytes, sizeof lengthBytes)) return kVocBlockReadFailed;
  // For a sound block this includes the two body bytes read below, so the samples number two bytes
  // fewer.
  length = int32_t(GetLE24(lengthBytes));
  if (type == kVocBlockSound) {
    uint8_t body[2];  // time constant, pack
    if (!ReadExactly(file, body, sizeof body)) return kVocBlockReadFailed;
    format.sampleRate = RateFromTimeConstant(body[0]);
    format.compression = int16_t(body[1] & 0x7F);
    format.stereo = (body[1] & 0x80) != 0 ? 1 : 0;
  } else if (type == kVocBlockExtended) {
    uint8_t body[4];  // time constant (u16), pack, mode
    if (!ReadExactly(file, body, sizeof body)) return kVocBlockReadFailed;
    format.compression = int16_t(int8_t(body[2]));
    format.stereo = int16_t(body[3] & 1);
    // Needs the stereo flag decoded just above, since the constant covers both channels.
    format.sampleRate = RateOfExtendedBlock(GetLE16(body), format.stereo);
  }
  return type;
}

uint16_t ExtendedTimeConstantFor(uint32_t rate, int16_t stereo) {
  // Stereo must be 0 or 1. The lowest valid rate, 3907 mono, gives 65536 - 65523 = 13; 3906 would
  // give a quotient of 65540 and wrap around.
  return uint16_t(65536 - 256000000u / (rate * uint32_t(stereo + 1)));
}

uint32_t RateOfExtendedBlock(uint16_t tc, int16_t stereo) {
  // The constant written for the highest VOC rate gives a little more by the formula (48003 Hz
  // mono, 48012 stereo), which is outside the range: the file would reopen at 11025 Hz.
  if (tc == ExtendedTimeConstantFor(kHighestVocRate, stereo)) return kHighestVocRate;
  // 22050 Hz stereo is written as 59732, which gives 44107 here and 22053 after halving.
  uint32_t rate = RateFromExtendedTimeConstant(tc);
  return stereo == 1 ? rate >> 1 : rate;  // the constant counts both channels
}

uint32_t RateFromTimeConstant(uint8_t tc) {
  switch (tc) {
    case 165: return 11025;
    case 211: return 22050;
    case 225: return 32000;
    case 233: return 44100;
    case 235: return 48000;
    // The formula alone would turn 165 into 10989, hence the exact cases above. The divisor is at
    // least 1.
    default: return 1000000u / uint32_t(256 - tc);
  }
}

uint32_t RateFromExtendedTimeConstant(uint16_t tc) {
  switch (tc) {
    case 0xA500: return 11025;
    case 0xD200: return 22050;
    case 0xE000: return 32000;
    case 0xE900: return 44100;
    case 0xEB00: return 48000;
    case 0xF000: return 64000;
    case 0xF400: return 88200;
    case 0xF500: return 96000;
    default: return 256000000u / uint32_t(65536 - tc);
  }
}
