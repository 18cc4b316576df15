#pragma once
// Reading the block structure of VOC files.
#include <cstdint>

#include "platform/files.h"
#include "platform/sound/sound_format.h"

constexpr int kVocBlockReadFailed = 0xFF;

// Moves past the 26-byte file header to the first block (the header-size word decides).
bool SkipVocHeader(FileHandle file);
// Reads one block header: returns the type (0..255) or kVocBlockReadFailed, fills length, and for
// types 1 and 8 the sampleRate, stereo and compression of format.
int ReadVocBlockHeader(FileHandle file, SoundFormat& format, int32_t& length);
uint32_t RateFromTimeConstant(uint8_t tc);
uint32_t RateFromExtendedTimeConstant(uint16_t tc);
