/*
 * Turns driver peaks into decibels, a held peak and clip marks. One meter state persists between
 * readings, because the hold and the latch depend on earlier ones.
 */
#include "audio/level_meter.h"

#include <algorithm>
#include <cmath>

#include "audio/driver_calls.h"
#include "platform/sound/sample_peaks.h"
#include "session/session_state.h"

namespace {

MeterState gMeter;

}  // namespace

double PeakDbfs(uint32_t peak, uint32_t fullScale) {
  if (peak == 0 || fullScale == 0) return kSilentDb;
  return 20.0 * std::log10(double(peak) / double(fullScale));
}

int BarEighths(double db, int cells) {
  // Written as a negation so that NaN also gives an empty bar.
  if (!(db > kMeterFloorDb)) return 0;
  double filled = (std::min(db, 0.0) - kMeterFloorDb) / -kMeterFloorDb * cells * 8;
  // With 10 cells, -30 dB gives 30 / 60 * 10 * 8 = 40 eighths, or five cells. The tiny addition
  // keeps rounding error from flooring a whole result one lower.
  return std::clamp(int(std::floor(filled + 1e-9)), 0, cells * 8);
}

void UpdateMeter(MeterState& meter, const DriverLevels& levels, int64_t nowMs) {
  if (levels.channels <= 0) {
    meter = MeterState{};
    return;
  }
  int channels = std::min<int>(levels.channels, 2);
  if (channels != meter.channels) meter = MeterState{};  // another transfer: start afresh
  meter.channels = channels;
  if (levels.blocks == 0) return;
  for (int c = 0; c < meter.channels; ++c) {
    ChannelMeter& m = meter.channel[c];
    m.peakDb = PeakDbfs(levels.peaks[c], FullScaleOf(levels.bits));
    m.clipping = ReachesFullScale(levels.peaks[c], levels.bits);
    m.clipLatched = m.clipLatched || m.clipping;
    // A fresh hold is minus infinity, so the first reading replaces it. A clock that has gone
    // backwards also renews the hold, which could otherwise outstay its time.
    if (m.peakDb >= m.holdDb || nowMs - m.holdSinceMs >= kPeakHoldMs || nowMs < m.holdSinceMs) {
      m.holdDb = m.peakDb;
      m.holdSinceMs = nowMs;
    }
  }
}

const MeterState& ReadTransportMeter(int64_t nowMs) {
  DriverLevels levels;
  if (Session.DriverPresent && Session.TransportState != TransportStopped) Driver().readLevels(levels);
  UpdateMeter(gMeter, levels, nowMs);
  return gMeter;
}
