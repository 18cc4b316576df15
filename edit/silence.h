#pragma once
// Runs of silence appended to the new working copy.
#include <cstdint>

// The byte silent samples are made of: 128 for 8-bit (and narrower) samples, 0 for 16-bit.
uint8_t SilenceValue(int16_t bitsPerSample);
// Appends count silent frames in the working file's layout to the new working copy, which must
// already hold its header. A count of 0 succeeds without touching anything. Every failure,
// a missing copy buffer included, leaves LastError 1.
bool AppendSilence(int32_t count);
