#pragma once
// The largest sample magnitudes of a block of interleaved PCM samples, in one pass that the
// compiler can vectorise. Magnitudes are measured from the format's zero: |b - 128| for 8-bit
// unsigned samples (0 to 128), |s| for 16-bit signed little-endian samples (0 to 32768).
#include <cstddef>
#include <cstdint>

// The magnitude of the format's most negative code: the full scale of 8-bit (128) or 16-bit
// (32768) samples.
constexpr uint32_t FullScaleOf(int bits) { return bits == 16 ? 32768u : 128u; }

// Whether a magnitude is that of one of the format's two extreme codes (8-bit 0 or 255, 16-bit
// -32768 or 32767): the sample reached full scale.
constexpr bool ReachesFullScale(uint32_t magnitude, int bits) { return magnitude + 1 >= FullScaleOf(bits); }

// The largest magnitude of the samples of every channel (1 or 2) over the whole frames of the
// block, written to peaks[0 .. channels - 1]. bits is 8 or 16; a partial last frame is ignored.
void ChannelPeaks(const uint8_t* block, size_t bytes, int bits, int channels, uint32_t* peaks);
