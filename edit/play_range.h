#pragma once
// Play Range: the transport plays the selection of the working file.
#include <cstdint>

// Plays the selection (put in order first) when it lies inside the file and holds at least
// kMinimumPlayFrames; a running play stops first and a running recording ends as Stop ends
// it. Returns the ErrorCode to report: ErrSeekSilenceCompressed, ErrMultiChunk, ErrDriver, or
// ErrNone (also when the selection cannot play, which is not reported).
int16_t StartPlayRange();
