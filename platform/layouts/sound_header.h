#pragma once
// The header layouts of the files the program writes: one small class per layout, chosen by
// CreateSoundHeader. Each writes its header into a freshly created file and tells its size,
// which is also where the first sample of such a file lies.
#include <cstdint>
#include <memory>

#include "platform/files.h"
#include "platform/layouts/sound_format.h"
#include "platform/layouts/tags.h"

class SoundHeader {
 public:
  SoundHeader(uint32_t rate, int16_t bits, int16_t stereoFlag)
      : sampleRate(rate), bitsPerSample(bits), stereo(stereoFlag) {}
  virtual ~SoundHeader() = default;
  // Writes the header at the current position; false when a write fell short.
  virtual bool WriteHeader(FileHandle file) = 0;
  virtual int16_t HeaderSize() const = 0;

  uint32_t sampleRate;
  int16_t bitsPerSample;
  int16_t stereo;
};

// Returns nullptr only when memory is exhausted.
std::unique_ptr<SoundHeader> CreateSoundHeader(int16_t fileKind, int16_t compression, bool extendedLayout,
                                               uint32_t sampleRate, int16_t bitsPerSample, int16_t stereo);

// The version word of the VOC file headers the program writes (1.10; its check value 0x1129).
constexpr uint16_t kVocWrittenVersion = 0x010A;
// The 26-byte VOC file header.
bool WriteVocFileHeader(FileHandle file);
// Bytes 26..39 of the extended VOC layout (type 8 block and the type 1 block header) for the
// format's rate, stereo flag and compression; a rate outside 3907..48000 is written as 11025.
bool WriteVocExtendedBlocks(FileHandle file, const SoundFormat& format);

// Finishing a written file once its samples are appended: once, after the last sample (what
// they append, a pad byte or a terminator, is not sample data).
// PCM WAV: data size at byte 40 = size - 44; odd data gets its pad byte appended; RIFF size at
// byte 4 = the size with the pad byte - 8.
bool FinishWavPcmHeader(FileHandle file);
// VOC: the type 1 block length (at byte 27 plain, 35 extended) = size - 30 (or - 38), then the
// terminator byte 0 is appended.
bool FinishVocSoundBlock(FileHandle file, bool extendedLayout);

// The valid sample rates: 3907 Hz up to 48000 Hz for VOC files (the highest rate the time
// constants name), up to 192000 Hz for WAV files.
constexpr uint32_t kLowestRate = 3907;
constexpr uint32_t kHighestVocRate = 48000;
constexpr uint32_t kHighestWavRate = 192000;
bool RateIsValid(int16_t fileKind, uint32_t rate);
// The VOC rate rule: a rate outside 3907..48000 Hz is replaced by 11025 Hz.
uint32_t VocCheckedRate(uint32_t rate);
