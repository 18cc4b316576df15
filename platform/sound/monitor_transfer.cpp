/*
 * Opens a capture device purely to feed the level meter. The device hands each block to Callback,
 * which passes it to Listen to be measured, and no samples are kept. Once a loss has been
 * signalled, later blocks are ignored.
 */
#include "platform/sound/monitor_transfer.h"

#include <algorithm>

#include "platform/sound/sample_widths.h"

namespace kpl {

MonitorTransfer::MonitorTransfer(const DeviceFormat& format) : Transfer(kStatusTransferMonitor, format) {}

// Callback holds a plain pointer to this object, so the device is closed before the object goes.
MonitorTransfer::~MonitorTransfer() { Stop(); }

int16_t MonitorTransfer::Start() {
  started_ = true;
  return StartDevice(true, Callback, kActivityMonitoring);
}

void MonitorTransfer::Stop() {
  CloseDevice();
  activity_ = kActivityIdle;
}

void MonitorTransfer::Callback(void* user, Uint8* stream, int length) {
  static_cast<MonitorTransfer*>(user)->Listen(stream, size_t(length));
}

void MonitorTransfer::Listen(const uint8_t* stream, size_t length) {
  if (lost_) return;
  if (DeviceStoppedInCallback()) {
    SignalLost();
    return;
  }
  if (!Converts()) {
    meter_.Measure(stream, length);
    return;
  }
  // done counts bytes and samples counts 16-bit values, hence the doubling; of 5 bytes, two
  // samples are measured and the odd byte is left out.
  for (size_t done = 0; done + 2 <= length;) {
    size_t samples = std::min(scratch_.size(), (length - done) / 2);
    NarrowSamples16To8(stream + done, samples, scratch_.data());
    meter_.Measure(scratch_.data(), samples);
    done += 2 * samples;
  }
}

// The meter goes dark; the device is closed when the monitor is ended.
void MonitorTransfer::DeviceLost() { Ended(KplDeviceLost); }

}  // namespace kpl
