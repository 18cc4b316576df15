/*
 * ChannelPeaks zeroes a set of running maxima, has Lanes choose the 8-bit or 16-bit loop once per
 * block, then folds the maxima into one peak per channel. The width is a template argument, so the
 * loops never test it. No state outlives a call.
 */
#include "platform/sound/sample_peaks.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/samples.h"

namespace {

// Samples are gathered into this many running maxima (an even number, so that with two
// channels every lane holds samples of one channel only); the inner loop has no branches.
constexpr size_t kLanes = 32;

struct Magnitude8 {
  static constexpr size_t kBytes = 1;
  static uint32_t At(const uint8_t* p) {
    int v = int(*p) - 128;
    return uint32_t(v < 0 ? -v : v);
  }
};

struct Magnitude16 {
  static constexpr size_t kBytes = 2;
  static uint32_t At(const uint8_t* p) {
    uint16_t raw;
    std::memcpy(&raw, p, 2);
    if constexpr (std::endian::native == std::endian::big) raw = uint16_t(raw << 8 | raw >> 8);
    // Widened to int before negating, so -32768 yields 32768, which int16_t cannot hold.
    int v = int16_t(raw);
    return uint32_t(v < 0 ? -v : v);
  }
};

template <typename M>
void LanePeaks(const uint8_t* block, size_t samples, uint32_t (&lanes)[kLanes]) {
  size_t i = 0;
  for (; i + kLanes <= samples; i += kLanes) {
    const uint8_t* p = block + i * M::kBytes;
    for (size_t j = 0; j < kLanes; ++j) lanes[j] = std::max(lanes[j], M::At(p + j * M::kBytes));
  }
  // i is a multiple of kLanes here, so leftovers keep their channel's lanes: sample 33 goes to
  // lane 1.
  for (; i < samples; ++i) {
    uint32_t& lane = lanes[i % kLanes];
    lane = std::max(lane, M::At(block + i * M::kBytes));
  }
}

SONITREK_BLOCK_LOOP void Lanes(const uint8_t* block, size_t samples, int bits, uint32_t (&lanes)[kLanes]) {
  if (bits == 16) {
    LanePeaks<Magnitude16>(block, samples, lanes);
  } else {
    LanePeaks<Magnitude8>(block, samples, lanes);
  }
}

}  // namespace

void ChannelPeaks(const uint8_t* block, size_t bytes, int bits, int channels, uint32_t* peaks) {
  channels = channels == 2 ? 2 : 1;
  size_t frameBytes = size_t(channels) * (bits == 16 ? 2 : 1);
  uint32_t lanes[kLanes] = {};
  // Dividing first drops a partial frame: 11 bytes of 16-bit stereo give 2 frames, 4 samples.
  Lanes(block, bytes / frameBytes * size_t(channels), bits, lanes);
  for (int c = 0; c < channels; ++c) peaks[c] = 0;
  for (size_t j = 0; j < kLanes; ++j) peaks[j % size_t(channels)] = std::max(peaks[j % size_t(channels)], lanes[j]);
}
