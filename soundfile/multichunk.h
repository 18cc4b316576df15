#pragma once
#include <string>

#include "session/error_codes.h"
#include "soundfile/conversion_progress.h"

// Converts the multi-chunk VOC file at path (normally NewCopyPath itself) into a one-block
// extended VOC file in TempDir; verdict is ProbeVocFile's and does not change the result. On
// success NewCopyPath names the new file, NewCopyVocExtended is 1 and ErrorCode::None is
// returned (and kept in LastError). On failure NewCopyPath names the source again, the code
// says why (also in LastError: NoMemory no copy buffer, SizeLimit more sound data than one
// block can hold, CorruptFile not a readable VOC file, System a system error, Cancelled when
// progress said stop) and nothing is left behind. Nothing is reported.
ErrorCode ConvertMultiChunkVoc(const std::string& path, int verdict, const ConversionProgress& progress = {});
