/*
 * Checks a VOC file's signature and reads its block headers at the current file position, leaving
 * the block parsing to the shared ReadVocBlockHeader and converting its results to the driver's
 * types.
 */
#include "platform/sound/voc_reader.h"

#include <cstring>

#include "platform/bytes.h"
#include "soundfile/voc_blocks.h"

namespace kpl {

namespace {

bool ReadExactly(FileHandle file, uint8_t* buffer, int64_t count) {
  return FileRead(file, buffer, count) == count;
}

}  // namespace

bool ReadVocFileHeader(FileHandle file, uint16_t& headerSize) {
  uint8_t header[kVocHeaderBytes];
  if (!ReadExactly(file, header, kVocHeaderBytes)) return false;
  // The 20 bytes are the 19 characters and the 0x1A after them; headerSize stays untouched on a
  // mismatch.
  if (std::memcmp(header, "Creative Voice File\x1A", 20) != 0) return false;
  headerSize = GetLE16(header + 20);
  return true;
}

uint8_t ReadVocBlock(FileHandle file, SoundFormat& format, uint32_t& length) {
  int32_t blockLength = 0;
  int type = ReadVocBlockHeader(file, format, blockLength);
  length = uint32_t(blockLength);
  return uint8_t(type);
}

}  // namespace kpl
