#pragma once
// 8-bit unsigned samples on a device that moves 16-bit signed ones: the driver's own exact
// conversions, one pass over a block that the compiler can vectorise.
#include <cstddef>
#include <cstdint>

// Each 8-bit sample v becomes the 16-bit little-endian sample (v - 128) * 256: 0x80 is 0, and
// the 16-bit sample's high byte is the 8-bit one, so a 16-bit sink or server that keeps 8 bits
// gets back exactly the file's samples. out holds 2 x count bytes.
void WidenSamples8To16(const uint8_t* in, size_t count, uint8_t* out);

// Each 16-bit little-endian sample s becomes the nearest 8-bit unsigned sample,
// clamp((s + 128) >> 8, -128, 127) + 128: the exact inverse of WidenSamples8To16, and for any
// other 16-bit sound the 8-bit sample nearest to it. in holds 2 x count bytes.
void NarrowSamples16To8(const uint8_t* in, size_t count, uint8_t* out);

// The bytes of the block without its trailing whole frames of silence (every byte equal to
// silence): what a capture device filled in after its sound stopped arriving.
size_t WithoutSilentTail(const uint8_t* block, size_t bytes, int frameBytes, uint8_t silence);
