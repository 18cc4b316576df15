/*
 * Runs the capture device only to measure it: the blocks SDL delivers go to the inherited meter
 * and nowhere else.
 */
#include "platform/sound/monitor_transfer.h"

namespace kpl {

MonitorTransfer::MonitorTransfer(const DeviceFormat& format)
    : Transfer(kStatusTransferMonitor, format), format_(format) {}

// The base destructor could no longer reach this Stop.
MonitorTransfer::~MonitorTransfer() { Stop(); }

int16_t MonitorTransfer::Start() {
  started_ = true;
  return StartDevice(format_, true, Callback, kActivityMonitoring);
}

void MonitorTransfer::Stop() {
  CloseDevice();
  activity_ = kActivityIdle;
}

void MonitorTransfer::Callback(void* user, Uint8* stream, int length) {
  static_cast<MonitorTransfer*>(user)->meter_.Measure(stream, size_t(length));
}

}  // namespace kpl
