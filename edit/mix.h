#pragma once
// Mixing the clipboard into the working file: both signals summed at full level and clipped.
#include <cstdint>

// Appends to the new working copy the clipboard's first count frames mixed with the working
// file's frames from position on. Where the working file's data end (for a VOC file, before its
// terminator byte) the rest of the clipboard follows unmixed. LastError 0, 1 or 5.
bool MixClipboardInto(int32_t position, int32_t count);

// The mix rules, in place on the working bytes q with the clipboard bytes p:
// 8-bit unsigned q + p - 128 limited to 0..255; 16-bit signed little-endian q + p limited to
// -32767..32767 (a trailing odd byte is left alone).
void MixSamples8(const uint8_t* clip, uint8_t* work, int64_t bytes);
void MixSamples16(const uint8_t* clip, uint8_t* work, int64_t bytes);
