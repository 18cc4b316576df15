#include "platform/layouts/file_layout.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"
#include "platform/layouts/voc_blocks.h"

namespace {

bool ReadAt(FileHandle file, int64_t offset, uint8_t* buffer, int64_t count) {
  return FileSeek(file, offset) == offset && FileRead(file, buffer, count) == count;
}

int16_t CompressionFromWavTag(uint16_t tag) {
  switch (tag) {
    case kWavTagALaw: return CompressionALaw;
    case kWavTagMuLaw: return CompressionMuLaw;
    case kWavTagOkiAdpcm: return CompressionAdpcm4;
    case kWavTagImaAdpcm: return CompressionDviAdpcm;
    case kWavTagYamahaAdpcm: return CompressionMma4;
    default: return CompressionNone;
  }
}

// What an IMA ADPCM "fmt " chunk says of its blocks: bytes per block and samples per block
// (0 when the chunk does not describe a real block layout).
struct ImaBlocks {
  int64_t bytes = 0;
  int64_t samples = 0;
};

// Each channel of a block starts with a 4-byte header holding one sample; then every group of
// 4 bytes per channel holds 8 samples of each.
int64_t ImaSamplesIn(int64_t bytes, int channels) {
  int64_t group = 4 * int64_t(channels);
  return bytes < group ? 0 : 1 + (bytes - group) / group * 8;
}

ImaBlocks ImaBlocksOf(const uint8_t* fmt, uint32_t size, int channels) {
  ImaBlocks blocks;
  if (size < 20 || channels < 1) return blocks;
  int64_t align = GetLE16(fmt + 12);
  int64_t samples = GetLE16(fmt + 18);
  // Only a block layout that adds up (the program's own 60-byte header does not describe one).
  if (align <= 4 * channels || align % (4 * channels) != 0 || samples != ImaSamplesIn(align, channels)) return blocks;
  blocks.bytes = align;
  blocks.samples = samples;
  return blocks;
}

// The frames of IMA ADPCM data: whole blocks and the samples of a last, shorter one; a "fact"
// count is taken when it is not more than that.
int64_t ImaFrames(const ImaBlocks& blocks, int channels, int64_t dataBytes, int64_t factFrames) {
  if (blocks.bytes == 0) return factFrames > 0 ? factFrames : -1;
  int64_t frames = dataBytes / blocks.bytes * blocks.samples + ImaSamplesIn(dataBytes % blocks.bytes, channels);
  return factFrames > 0 && factFrames <= frames ? factFrames : frames;
}

void TakeWavFormat(const uint8_t* fmt, FileLayout& layout) {
  layout.wavTag = GetLE16(fmt);
  layout.channels = GetLE16(fmt + 2);
  layout.format.sampleRate = GetLE32(fmt + 4);
  layout.format.bitsPerSample = int16_t(GetLE16(fmt + 14));
  layout.format.stereo = layout.channels == 2 ? 1 : 0;
  layout.format.compression = CompressionFromWavTag(layout.wavTag);
}

bool ChunkIdByte(uint8_t c) { return c >= 0x20 && c <= 0x7E; }

// True when the bytes from at to the end of the file are whole RIFF chunks (printable ids,
// each chunk's size reaching no further than the file, the last one ending at its end, a pad
// byte after an odd one allowed), so that they cannot be taken for sample data.
bool ChunksFillTheRest(FileHandle file, int64_t at, int64_t fileSize) {
  if (at >= fileSize) return false;  // nothing follows at all
  uint8_t chunk[8];
  while (at + 8 <= fileSize && ReadAt(file, at, chunk, 8)) {
    if (!std::all_of(chunk, chunk + 4, ChunkIdByte)) return false;
    int64_t end = at + 8 + int64_t(GetLE32(chunk + 4));
    if (end > fileSize) return false;
    if (end == fileSize || (end + 1 == fileSize && (end & 1) != 0)) return true;
    at = end + (end & 1);
  }
  return false;
}

// The RIFF chunks up to the data chunk. The data runs to the end of the file when its size
// field reaches past the end, or when it is 0 and what follows is no chunk (a file written as a
// stream, or the program's compressed layouts, which never patch it); a size of 0 followed by
// other chunks is an empty data chunk.
void ExamineWav(FileHandle file, FileLayout& layout) {
  bool haveFormat = false;
  int64_t at = 12;
  uint8_t chunk[20];
  ImaBlocks imaBlocks;
  int64_t factFrames = -1;
  while (at + 8 <= layout.fileSize && ReadAt(file, at, chunk, 8)) {
    uint32_t size = GetLE32(chunk + 4);
    int64_t body = at + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && ReadAt(file, body, chunk, size >= 20 ? 20 : 16)) {
      TakeWavFormat(chunk, layout);
      imaBlocks = ImaBlocksOf(chunk, size, layout.channels);
      haveFormat = true;
    } else if (std::memcmp(chunk, "fact", 4) == 0 && size >= 4 && ReadAt(file, body, chunk, 4)) {
      factFrames = GetLE32(chunk);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return;
      layout.kind = FileKindWav;
      layout.dataStart = body;
      int64_t rest = layout.fileSize - body;
      bool runsToEnd = size > rest || (size == 0 && !ChunksFillTheRest(file, body, layout.fileSize));
      layout.dataBytes = runsToEnd ? rest : size;
      int64_t end = body + layout.dataBytes + (layout.dataBytes & 1);
      layout.whole = body == ProgramWavHeaderSize(layout.wavTag) && end >= layout.fileSize;
      if (layout.wavTag == kWavTagImaAdpcm) layout.frames = ImaFrames(imaBlocks, layout.channels, layout.dataBytes, factFrames);
      return;
    }
    at = body + size + (size & 1);
  }
}

// The first sound block (type 1; a type 8 block in front of it gives its parameters). The file
// is whole when that block is its only one and lies where the program's plain or extended
// layout puts it, followed by the terminator byte (or by nothing).
void ExamineVoc(FileHandle file, uint16_t headerSize, FileLayout& layout) {
  layout.kind = FileKindVoc;
  layout.firstBlock = headerSize;
  layout.format.bitsPerSample = 8;
  SoundFormat block, extended;
  bool haveExtended = false;
  bool firstBlock = true, extendedFirst = false;
  int32_t length = 0;
  int64_t at = headerSize;
  for (;;) {
    if (FileSeek(file, at) != at) return;
    int type = ReadVocBlockHeader(file, block, length);
    if (type == kVocBlockTerminator || type == kVocBlockReadFailed) return;
    if (type == kVocBlockSound) break;
    if (type == kVocBlockExtended) {
      extended = block;
      haveExtended = true;
      extendedFirst = firstBlock && length == 4;
    }
    firstBlock = false;
    at += 4 + int64_t(length);
  }
  if (length < 2) return;
  const SoundFormat& f = haveExtended ? extended : block;
  layout.format.sampleRate = f.sampleRate;
  layout.format.stereo = f.stereo;
  layout.format.compression = f.compression;
  layout.channels = f.stereo ? 2 : 1;
  layout.dataStart = at + 6;
  layout.dataBytes = int64_t(length) - 2;
  int64_t end = layout.dataStart + layout.dataBytes;
  int64_t expectedStart = extendedFirst ? kVocExtendedHeaderBytes : kVocPlainHeaderBytes;
  bool startRight = headerSize == kVocFileHeaderBytes && layout.dataStart == expectedStart &&
                    haveExtended == extendedFirst;
  uint8_t terminator = 0xFF;
  bool endRight = end == layout.fileSize ||
                  (end + 1 == layout.fileSize && ReadAt(file, end, &terminator, 1) && terminator == 0);
  layout.whole = startRight && endRight;
}

}  // namespace

int64_t ProgramWavHeaderSize(uint16_t wavTag) {
  switch (wavTag) {
    case kWavTagPcm: return kWavPcmHeaderBytes;
    case kWavTagALaw:
    case kWavTagMuLaw:
    case kWavTagYamahaAdpcm: return kWavCompressedHeaderBytes;
    case kWavTagOkiAdpcm:
    case kWavTagImaAdpcm: return kWavAdpcmHeaderBytes;
    default: return 0;
  }
}

std::vector<int64_t> ListsOfOtherTypes(FileHandle file) {
  constexpr int kMostChunks = 256;
  std::vector<int64_t> lists;
  const int64_t length = FileLength(file);
  uint8_t chunk[12];
  if (!ReadAt(file, 0, chunk, 12) || std::memcmp(chunk, "RIFF", 4) != 0 || std::memcmp(chunk + 8, "WAVE", 4) != 0) {
    return lists;
  }
  for (int64_t at = 12, n = 0; n < kMostChunks && at + 12 <= length && ReadAt(file, at, chunk, 12); ++n) {
    bool read = std::memcmp(chunk + 8, "INFO", 4) == 0 || std::memcmp(chunk + 8, "adtl", 4) == 0 ||
                std::memcmp(chunk + 8, "exif", 4) == 0;
    if (std::memcmp(chunk, "LIST", 4) == 0 && !read) lists.push_back(at);
    int64_t end = at + 8 + int64_t(GetLE32(chunk + 4));
    at = end + (end & 1);
  }
  return lists;
}

bool ExamineOpenFile(FileHandle file, FileLayout& layout) {
  layout = {};
  layout.fileSize = FileLength(file);
  if (layout.fileSize < 0) return false;
  uint8_t head[12] = {};
  int64_t got = FileSeek(file, 0) == 0 ? FileRead(file, head, 12) : -1;
  if (got < 0) return false;
  if (got == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
    ExamineWav(file, layout);
    return true;
  }
  uint16_t headerSize = 0;
  if (FileSeek(file, 0) == 0 && ReadVocFileHeader(file, headerSize)) ExamineVoc(file, headerSize, layout);
  return true;
}

bool ExamineSoundFile(const std::string& path, FileLayout& layout) {
  OwnedFile file = FileOpenRead(path);
  if (file == kNoFile) return false;
  return ExamineOpenFile(file, layout);
}
