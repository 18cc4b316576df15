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
// The 16-bit time constant of a type 8 block for a rate per channel (stereo 1: two channels),
// rounded down.
uint16_t ExtendedTimeConstantFor(uint32_t rate, int16_t stereo);
// The rate per channel of a type 8 block: RateFromExtendedTimeConstant's, halved for stereo,
// except that the constant written for the highest VOC rate (48000 Hz) reads as that rate.
uint32_t RateOfExtendedBlock(uint16_t tc, int16_t stereo);
