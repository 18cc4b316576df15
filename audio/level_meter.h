#pragma once
// The level meter's figures: the peak of each channel in decibels relative to full scale, the
// bar it fills over -60..0 dBFS, a peak hold that falls back after 1.5 s, and a clip mark that
// stays on from the first sample at full scale until the transport stops. Fed from the levels
// the driver measures in the blocks it moves (plays, recordings and the input monitor of an
// armed Record); never draws.
#include <cstdint>
#include <limits>

#include "platform/sound/kpl.h"

constexpr double kMeterFloorDb = -60.0;
constexpr int64_t kPeakHoldMs = 1500;
constexpr double kSilentDb = -std::numeric_limits<double>::infinity();

// 20 log10(peak / fullScale); kSilentDb for a peak of 0.
double PeakDbfs(uint32_t peak, uint32_t fullScale);
// How much of a bar of cells cells a level fills, in eighths of a cell: 0 at or below -60 dBFS,
// cells x 8 at 0 dBFS, in proportion between (rounded down).
int BarEighths(double db, int cells);

struct ChannelMeter {
  double peakDb = kSilentDb;  // the latest reading
  double holdDb = kSilentDb;  // the peak hold
  int64_t holdSinceMs = 0;    // when the hold was taken
  bool clipping = false;      // the latest reading reached full scale
  bool clipLatched = false;   // a sample reached full scale since the transport started
};

struct MeterState {
  int channels = 0;  // 0: nothing moves, nothing to show
  ChannelMeter channel[2];
};

// One look at the driver's levels at nowMs. A reading without new blocks keeps the last one.
// The hold takes any higher peak at once and falls back to the current peak once it has
// stood for kPeakHoldMs. No channels clears everything (clip marks included).
void UpdateMeter(MeterState& meter, const DriverLevels& levels, int64_t nowMs);

// The meter of the transport as it stands: reads the driver while it plays, records or (Record
// armed) listens to the input; cleared, clip marks and all, while the transport is stopped.
const MeterState& ReadTransportMeter(int64_t nowMs);
