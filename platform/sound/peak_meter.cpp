/*
 * Keeps the largest magnitudes in atomics that Measure raises and Take swaps back to 0.
 */
#include "platform/sound/peak_meter.h"

#include "platform/sound/sample_peaks.h"

namespace kpl {

PeakMeter::PeakMeter(const DeviceFormat& format)
    : bits_(format.format == AUDIO_U8 ? 8 : 16), channels_(int16_t(format.channels == 2 ? 2 : 1)) {}

void PeakMeter::Measure(const uint8_t* block, size_t bytes) {
  if (bytes == 0) return;  // the disk was late: nothing moved
  uint32_t peaks[2] = {};
  ChannelPeaks(block, bytes, bits_, channels_, peaks);
  for (int c = 0; c < channels_; ++c) {
    uint32_t seen = peaks_[c].load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once this peak is stored or a larger one
    // stands.
    while (peaks[c] > seen && !peaks_[c].compare_exchange_weak(seen, peaks[c], std::memory_order_relaxed)) {
    }
  }
  blocks_.fetch_add(1, std::memory_order_release);
}

void PeakMeter::Take(DriverLevels& levels) {
  levels.bits = bits_;
  levels.channels = channels_;
  // Taken before the peaks: acquire pairs with Measure's release, so a counted block's peaks are
  // already visible.
  levels.blocks = blocks_.exchange(0, std::memory_order_acquire);
  for (int c = 0; c < 2; ++c) levels.peaks[c] = c < channels_ ? peaks_[c].exchange(0, std::memory_order_relaxed) : 0;
}

}  // namespace kpl
