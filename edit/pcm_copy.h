#pragma once
// A compressed working file (µ-law, A-law, IMA ADPCM, packed VOC) made editable: a 16-bit PCM
// copy, decoded as the player decodes it, becomes the working file, and the compressed file is
// kept for Undo.
#include <cstdint>

#include "session/error_codes.h"
#include "soundfile/conversion_progress.h"

// True when the working file is in a compressed encoding the player decodes.
bool WorkingFileConvertsToPcm();
// Makes the 16-bit PCM copy the working file, with the same selection and position; when the
// working file is the user's own, the copy stands for it (Save asks for the name, and asks
// before the copy replaces it). ErrorCode::None (also when the user stopped the conversion:
// nothing changed then), or the ErrorCode of the failure, also in LastError, with nothing
// changed.
ErrorCode ConvertWorkingFileToPcm(const ConversionProgress& progress);
