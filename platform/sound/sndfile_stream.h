#pragma once
// libsndfile reading through the program's file services, so that its reads get the same
// critical-error retry as every other file access.
#include <sndfile.h>

#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "platform/layouts/file_layout.h"

namespace kpl {

// A 32-bit field of the file (little-endian) that libsndfile is shown with another value.
struct ShownField {
  int64_t at = 0;  // offset of the field in the file
  uint32_t value = 0;
};

// An open file as libsndfile sees it. The program's compressed WAV layouts leave the data
// chunk's size 0 (the data runs to the end of the file); libsndfile is shown the real size in
// that field instead, so that it finds the samples. And a LIST chunk of a type libsndfile does
// not read is shown as a JUNK chunk (some such lists keep libsndfile busy for minutes).
struct SndfileStream {
  FileHandle file = kNoFile;
  std::vector<ShownField> fields;
  bool readFailed = false;  // a read failed (libsndfile sees it as the end of the file)
};

// Opens a libsndfile reader on an open file. stream must stay alive until sf_close; the file
// stays the caller's to close. nullptr when libsndfile does not take the file.
SNDFILE* OpenSndfileReader(SndfileStream& stream, SF_INFO& info);

// The view libsndfile gets of a WAV file: its data size as the layout found it.
SndfileStream SndfileStreamFor(FileHandle file, const FileLayout& layout);

}  // namespace kpl
