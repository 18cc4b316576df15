#pragma once
// What the driver learns from a sound file's content: its kind, its format, where its sample
// data lies, and whether the program can take it whole.
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/sound/sndfile_stream.h"
#include "platform/sound/sound_format.h"

namespace kpl {

// WAV format tags the driver knows.
constexpr uint16_t kWavTagPcm = 0x0001;
constexpr uint16_t kWavTagALaw = 0x0006;
constexpr uint16_t kWavTagMuLaw = 0x0007;
constexpr uint16_t kWavTagOkiAdpcm = 0x0010;
constexpr uint16_t kWavTagImaAdpcm = 0x0011;
constexpr uint16_t kWavTagYamahaAdpcm = 0x0020;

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

// Reads the file's header structure. 0 with the layout filled (kind None for a file that is
// neither VOC nor WAV), or -306 when the file cannot be opened or read.
int16_t ExamineSoundFile(const std::string& path, FileLayout& layout);
// The same on an open file (any position); the position is left anywhere.
int16_t ExamineOpenFile(FileHandle file, FileLayout& layout);

// The header size the program writes for a WAV file with this format tag (0: none).
int64_t ProgramWavHeaderSize(uint16_t wavTag);

// The view libsndfile gets of a WAV file: its data size as the layout found it.
SndfileStream SndfileStreamFor(FileHandle file, const FileLayout& layout);

// True when the driver can play the file's encoding (the player opens libsndfile for the
// compressed WAV encodings, so those are checked by opening them).
bool PlayableEncoding(FileHandle file, const FileLayout& layout);

}  // namespace kpl
