#pragma once
// Reading the block structure of VOC files, for the driver's identification and player.
#include <cstdint>

#include "platform/files.h"
#include "platform/sound/sound_format.h"
#include "soundfile/voc_blocks.h"

namespace kpl {

constexpr int kVocHeaderBytes = 26;
constexpr uint8_t kVocReadFailed = kVocBlockReadFailed;

// True when the file starts with the VOC signature; leaves the position after the 26-byte
// header and gives the header-size word (where the first block starts).
bool ReadVocFileHeader(FileHandle file, uint16_t& headerSize);

// Reads one block header at the current position and returns its type, or kVocReadFailed when
// the file ends inside it. length is the block's 24-bit length. Type 1: reads the time constant
// and pack byte (the position is then at the first sound byte) and fills sampleRate, stereo and
// compression; type 8: reads the whole body and fills the same three fields (the rate of one
// channel); other types read nothing more.
// The block reader is the program's own (soundfile/voc_blocks.h), shared with the conversion.
uint8_t ReadVocBlock(FileHandle file, SoundFormat& format, uint32_t& length);

}  // namespace kpl
