#pragma once
// Import of sound files the program does not edit as they are (WAV files with extra chunks,
// 24-bit, 32-bit, float, extensible, RF64, compressed kinds the player does not decode, 16-bit
// VOC, ...): libsndfile reads them, and a copy in the program's own 44-byte PCM WAV layout is
// made in TempDir. 8-bit PCM stays 8-bit (samples copied exactly); everything else becomes
// 16-bit, rounded to nearest and clipped (16-bit PCM samples copied exactly). Rate and channel
// count are kept. Nothing here shows anything.
#include <cstdint>
#include <string>

#include "soundfile/conversion_progress.h"

// What libsndfile makes of a file.
enum class ImportCheck {
  Importable,
  NotSound,         // libsndfile does not read it either
  TooManyChannels,  // more than two channels
  RateOutOfRange,   // a rate the program cannot play and edit
};

struct ImportSource {
  int channels = 0;
  uint32_t sampleRate = 0;
  int16_t bitsPerSample = 0;  // of the copy: 8 or 16
  int64_t frames = 0;
};

// The lowest and highest rates of a WAV copy.
constexpr uint32_t kImportLowestRate = 3907;
constexpr uint32_t kImportHighestRate = 192000;

ImportCheck ExamineForImport(const std::string& path, ImportSource& source);

// Converts the file at path into a new file in TempDir. On success (ErrNone) NewCopyPath names
// the copy and NewCopyVocExtended is 0. Otherwise nothing is left behind, NewCopyPath is
// unchanged, and the result says why: kConversionCancelled, 1 a system error (errno), 5 no
// memory, 22 a copy too big for a WAV file, 28 the file cannot be read as sound.
int16_t ImportSoundFile(const std::string& path, const ConversionProgress& progress);
