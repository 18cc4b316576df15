#pragma once
// libsndfile reading through the program's file services, so that its reads get the same
// critical-error retry as every other file access.
#include <sndfile.h>

#include "platform/files.h"

namespace kpl {

// Opens a libsndfile reader on an open file. stream must stay alive until sf_close; the file
// stays the caller's to close. nullptr when libsndfile does not take the file.
struct SndfileStream {
  FileHandle file = kNoFile;
};
SNDFILE* OpenSndfileReader(SndfileStream& stream, SF_INFO& info);

}  // namespace kpl
