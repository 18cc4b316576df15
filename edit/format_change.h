#pragma once
// Writing the working file again with another sample rate or as the other file kind. The
// samples are copied unchanged (nothing is resampled), and the change can be undone.
#include <cstdint>

#include "session/error_codes.h"

// The new rate is DefaultFormat's. On failure the code says why (also in LastError), for the
// caller to report; the working file is as it was.
ErrorCode ChangeSampleRate();
// kind is FileKindVoc or FileKindWav; the rate, bits and channels stay. A 16-bit file is not
// made a VOC file (ErrorCode::Voc16Bit). On failure the code says why, as above.
ErrorCode ChangeFileKind(int16_t kind);
