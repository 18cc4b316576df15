#include "platform/sound/sndfile_stream.h"

#include <cstdio>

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
  int64_t got = FileRead(HandleOf(user), buffer, count);
  return got < 0 ? 0 : got;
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

}  // namespace kpl
