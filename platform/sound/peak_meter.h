#pragma once
// The level of the samples a transfer moves: the thread that moves a block measures its peak
// per channel, the program thread takes the largest peaks since its last look. Lock-free, so
// that the audio callback never waits for the program.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/sound/kpl_types.h"
#include "platform/sound/sdl_audio.h"

namespace kpl {

class PeakMeter {
 public:
  explicit PeakMeter(const DeviceFormat& format);
  // A block of the transfer's samples (whole frames); any thread.
  void Measure(const uint8_t* block, size_t bytes);
  // The largest magnitudes per channel and the blocks measured since the last call, which
  // start again from 0.
  void Take(DriverLevels& levels);

 private:
  const int16_t bits_;
  const int16_t channels_;
  std::atomic<uint32_t> peaks_[2] = {0, 0};
  std::atomic<uint32_t> blocks_{0};
};

}  // namespace kpl
