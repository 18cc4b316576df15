#include "platform/sound/sndfile_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/bytes.h"

namespace kpl {

namespace {

FileHandle HandleOf(void* user) { return static_cast<SndfileStream*>(user)->file; }

sf_count_t StreamLength(void* user) { return FileLength(HandleOf(user)); }

sf_count_t StreamSeek(sf_count_t offset, int whence, void* user) {
  SeekFrom from = whence == SEEK_SET ? SeekFrom::Start
                  : whence == SEEK_CUR ? SeekFrom::Current
                                       : SeekFrom::End;
  return FileSeek(HandleOf(user), offset, from);
}

sf_count_t StreamRead(void* buffer, sf_count_t count, void* user) {
  auto& stream = *static_cast<SndfileStream*>(user);
  int64_t at = stream.fields.empty() ? -1 : FileSeek(stream.file, 0, SeekFrom::Current);
  int64_t got = FileRead(stream.file, buffer, count);
  if (got < 0) stream.readFailed = true;
  if (got <= 0) return 0;
  if (at >= 0) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (const ShownField& shown : stream.fields) {
      uint8_t field[4];
      PutLE32(field, shown.value);
      for (int i = 0; i < 4; ++i) {
        int64_t k = shown.at + i - at;
        if (k >= 0 && k < got) bytes[k] = field[i];
      }
    }
  }
  return got;
}

sf_count_t StreamWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t StreamTell(void* user) { return FileSeek(HandleOf(user), 0, SeekFrom::Current); }

bool ReadAt(FileHandle file, int64_t at, uint8_t* bytes, int64_t count) {
  return FileSeek(file, at) == at && FileRead(file, bytes, count) == count;
}

// The lists libsndfile reads; it walks a list of any other type by a rule of its own, and a
// list of such a type (0xFFFFFFFF) whose first word is 0xFFFFFFF8 keeps it busy for minutes.
bool ListTypeLibsndfileReads(const uint8_t* type) {
  return std::memcmp(type, "INFO", 4) == 0 || std::memcmp(type, "adtl", 4) == 0 || std::memcmp(type, "exif", 4) == 0;
}

// The LIST chunks of a RIFF WAVE file of a type libsndfile does not read are shown as JUNK,
// which it passes over: it takes nothing from them.
void HideListsOfOtherTypes(SndfileStream& stream) {
  constexpr int kMostChunks = 256;
  const int64_t length = FileLength(stream.file);
  uint8_t head[12];
  if (!ReadAt(stream.file, 0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    return;
  }
  for (int64_t at = 12, n = 0; n < kMostChunks && at + 12 <= length; ++n) {
    uint8_t chunk[12];
    if (!ReadAt(stream.file, at, chunk, 12)) return;
    if (std::memcmp(chunk, "LIST", 4) == 0 && !ListTypeLibsndfileReads(chunk + 8)) {
      stream.fields.push_back({at, GetLE32(reinterpret_cast<const uint8_t*>("JUNK"))});
    }
    int64_t end = at + 8 + int64_t(GetLE32(chunk + 4));
    at = end + (end & 1);
  }
}

}  // namespace

SNDFILE* OpenSndfileReader(SndfileStream& stream, SF_INFO& info) {
  static SF_VIRTUAL_IO io = {StreamLength, StreamSeek, StreamRead, StreamWrite, StreamTell};
  info = {};
  HideListsOfOtherTypes(stream);
  if (FileSeek(stream.file, 0) < 0) return nullptr;
  return sf_open_virtual(&io, SFM_READ, &info, &stream);
}

SndfileStream SndfileStreamFor(FileHandle file, const FileLayout& layout) {
  SndfileStream stream;
  stream.file = file;
  stream.fields.push_back({layout.dataStart - 4, uint32_t(std::min<int64_t>(layout.dataBytes, UINT32_MAX))});
  return stream;
}

}  // namespace kpl
