#include "platform/sound/sndfile_stream.h"

#include <algorithm>
#include <cstdio>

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
  int64_t at = stream.dataSizeAt >= 0 ? FileSeek(stream.file, 0, SeekFrom::Current) : -1;
  int64_t got = FileRead(stream.file, buffer, count);
  if (got < 0) stream.readFailed = true;
  if (got <= 0) return 0;
  if (at >= 0) {
    uint8_t field[4];
    PutLE32(field, stream.dataSize);
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (int i = 0; i < 4; ++i) {
      int64_t k = stream.dataSizeAt + i - at;
      if (k >= 0 && k < got) bytes[k] = field[i];
    }
  }
  return got;
}

sf_count_t StreamWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t StreamTell(void* user) { return FileSeek(HandleOf(user), 0, SeekFrom::Current); }

}  // namespace

SNDFILE* OpenSndfileReader(SndfileStream& stream, SF_INFO& info) {
  static SF_VIRTUAL_IO io = {StreamLength, StreamSeek, StreamRead, StreamWrite, StreamTell};
  info = {};
  if (FileSeek(stream.file, 0) < 0) return nullptr;
  return sf_open_virtual(&io, SFM_READ, &info, &stream);
}

SndfileStream SndfileStreamFor(FileHandle file, const FileLayout& layout) {
  return SndfileStream{file, layout.dataStart - 4, uint32_t(std::min<int64_t>(layout.dataBytes, UINT32_MAX))};
}

}  // namespace kpl
