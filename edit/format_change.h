#pragma once
// Writing the working file again with another sample rate or as the other file kind. The
// samples are copied unchanged (nothing is resampled), and the change can be undone.
#include <cstdint>

// The new rate is DefaultFormat's. On failure (false) LastError says why, for the caller to
// report; the working file is as it was.
bool ChangeSampleRate();
// kind is FileKindVoc or FileKindWav; the rate, bits and channels stay. A 16-bit file is not
// made a VOC file (ErrorCode 9). On failure (false) LastError says why, as above.
bool ChangeFileKind(int16_t kind);
