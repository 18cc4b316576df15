/*
 * Feeds libsndfile from a file that is already open, changing chosen 32-bit fields in the bytes as
 * they pass. SndfileStreamFor makes the stream with the data size to show; OpenSndfileReader then
 * adds the list chunks, rewinds and hands over the stream, which each callback but the write gets
 * back as its user pointer.
 */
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
  // The position must be taken before the read moves it; -1, for no fields or a failed seek, turns
  // the patching off.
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
        // A field cut by the edge of a read is patched in part: with the field at 40 and 100 bytes
        // read from 42, its bytes 2 and 3 go to 0 and 1.
        int64_t k = shown.at + i - at;
        if (k >= 0 && k < got) bytes[k] = field[i];
      }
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
  // Shown as JUNK chunks, which libsndfile passes over: it takes nothing from such lists.
  const uint32_t junk = GetLE32(reinterpret_cast<const uint8_t*>("JUNK"));
  for (int64_t list : ListsOfOtherTypes(stream.file)) stream.fields.push_back({list, junk});
  if (FileSeek(stream.file, 0) < 0) return nullptr;
  return sf_open_virtual(&io, SFM_READ, &info, &stream);
}

SndfileStream SndfileStreamFor(FileHandle file, const FileLayout& layout) {
  SndfileStream stream;
  stream.file = file;
  // The size field is the four bytes before the samples; a larger size is shown as the field's
  // maximum.
  stream.fields.push_back({layout.dataStart - 4, uint32_t(std::min<int64_t>(layout.dataBytes, UINT32_MAX))});
  return stream;
}

}  // namespace kpl
