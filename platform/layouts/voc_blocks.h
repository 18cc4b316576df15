#pragma once
// Reading the block structure of VOC files: the one reader of their file header and block
// headers, for the driver's identification and player and for the conversion.
#include <cstdint>

#include "platform/files.h"
#include "platform/layouts/sound_format.h"
#include "platform/layouts/tags.h"

constexpr int kVocBlockReadFailed = 0xFF;

// True when the file starts with the VOC signature; leaves the position after the 26-byte
// header and gives the header-size word (where the first block starts).
bool ReadVocFileHeader(FileHandle file, uint16_t& headerSize);
// Moves past the 26-byte file header to the first block (the header-size word decides).
bool SkipVocHeader(FileHandle file);
// Reads one block header at the current position: returns the type (0..255), or
// kVocBlockReadFailed when the file ends inside it, and fills length (the block's 24-bit
// length). Type 1: reads the time constant and pack byte (the position is then at the first
// sound byte) and fills sampleRate, stereo and compression; type 8: reads the whole body and
// fills the same three fields (the rate of one channel); other types read nothing more.
int ReadVocBlockHeader(FileHandle file, SoundFormat& format, int32_t& length);
uint32_t RateFromTimeConstant(uint8_t tc);
uint32_t RateFromExtendedTimeConstant(uint16_t tc);
// The 16-bit time constant of a type 8 block for a rate per channel (stereo 1: two channels),
// rounded down.
uint16_t ExtendedTimeConstantFor(uint32_t rate, int16_t stereo);
// The rate per channel of a type 8 block: RateFromExtendedTimeConstant's, halved for stereo,
// except that the constant written for the highest VOC rate (48000 Hz) reads as that rate.
uint32_t RateOfExtendedBlock(uint16_t tc, int16_t stereo);
