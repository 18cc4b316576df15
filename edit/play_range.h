#pragma once
// Play Range: the transport plays the selection of the working file.
#include <cstdint>

#include "session/error_codes.h"

// Plays the selection (put in order first) when it lies inside the file and holds at least
// kMinimumPlayFrames; a running play stops first and a running recording ends as Stop ends it.
// Returns the ErrorCode to report: ErrorCode::SeekSilenceCompressed, ErrorCode::MultiChunk,
// ErrorCode::Driver, or ErrorCode::None (also when the selection cannot play, which is not
// reported).
ErrorCode StartPlayRange();
