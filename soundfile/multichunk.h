#pragma once
#include <string>

#include "soundfile/conversion_progress.h"

// Converts the multi-chunk VOC file at path (normally NewCopyPath itself) into a one-block
// extended VOC file in TempDir; verdict is ProbeVocFile's and does not change the result. On
// success NewCopyPath names the new file, NewCopyVocExtended is 1 and LastError 0. On failure
// NewCopyPath names the source again, LastError says why (5 no copy buffer, 22 more sound data
// than one block can hold, 28 not a readable VOC file, 1 a system error, ErrorCode::Cancelled
// when progress said stop) and nothing is left behind. Nothing is reported.
bool ConvertMultiChunkVoc(const std::string& path, int verdict, const ConversionProgress& progress = {});
