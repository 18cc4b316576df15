#pragma once
// What a sound file's content tells of it: its kind, its format, where its sample data lies,
// and whether the program can take it whole (probing, for the driver and the formats).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/layouts/sound_format.h"
#include "platform/layouts/tags.h"

struct FileLayout {
  FileKind kind = FileKindNone;
  SoundFormat format;      // sampleRate, bitsPerSample, stereo, compression (fileKind unset)
  uint16_t wavTag = 0;     // WAV only
  uint16_t channels = 0;   // as the file states it
  int64_t fileSize = 0;
  int64_t firstBlock = 0;  // VOC only: where the first block starts (the header-size word)
  int64_t dataStart = 0;   // first sample byte (VOC: of the first sound block)
  int64_t dataBytes = 0;   // WAV: to the end of the file when the data size is 0 or too large
  // WAV, IMA ADPCM: the frames the file holds by its "fact" chunk, or by its block layout when
  // there is no sound count; -1 where the data's size tells the count.
  int64_t frames = -1;
  bool whole = false;      // one sound block / data where the program's headers put it
};

// Reads the file's header structure: true with the layout filled (kind None for a file that is
// neither VOC nor WAV), false when the file cannot be opened or read.
bool ExamineSoundFile(const std::string& path, FileLayout& layout);
// The same on an open file (any position); the position is left anywhere.
bool ExamineOpenFile(FileHandle file, FileLayout& layout);

// The offsets of the LIST chunks of a RIFF WAVE file whose list type is none of INFO, adtl and
// exif (the lists libsndfile reads; it walks any other by a rule of its own, and a list of
// type 0xFFFFFFFF whose first word is 0xFFFFFFF8 keeps it busy for minutes). Empty for any
// other file. The position is left anywhere.
std::vector<int64_t> ListsOfOtherTypes(FileHandle file);

// The header size the program writes for a WAV file with this format tag (0: none).
int64_t ProgramWavHeaderSize(uint16_t wavTag);
