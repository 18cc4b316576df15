/*
 * Plain functions in a call table stand in for the sound driver, so they reach the test's object
 * through one file-level pointer that its constructor sets and its destructor clears. Transfer
 * calls go into a single log and take their answers from fields the test sets, while monitor and
 * device calls are kept in lists of their own. The clock works the same way, with a tick function
 * reading one shared counter. Because this state is global, one FakeDriver and one FakeClock
 * should live at a time.
 */
#include "support/fake_driver.h"

#include <algorithm>
#include <atomic>

#include "audio/driver_calls.h"
#include "platform/bytes.h"
#include "platform/clock.h"

namespace {

FakeDriver* gDriver = nullptr;
std::atomic<int64_t> gNowMs{0};  // read by the recording's writer thread too

// The hook runs before the entry is added, so it sees only earlier calls and can still change the
// result about to be returned. The reference lasts until calls grows again, so callers fill it at
// once.
FakeDriverCall& Record(const char* op) {
  if (gDriver->onCall) gDriver->onCall(op);
  gDriver->calls.push_back(FakeDriverCall{});
  gDriver->calls.back().op = op;
  return gDriver->calls.back();
}

int16_t FakeSetupPlay(const std::string& path, int32_t start, int32_t end, const SoundFormat& format) {
  FakeDriverCall& call = Record("setupPlay");
  call.path = path;
  call.start = start;
  call.end = end;
  call.format = format;
  return gDriver->setupPlayResult;
}

int16_t FakeSetupRecord(const std::string& path, const SoundFormat& format) {
  FakeDriverCall& call = Record("setupRecord");
  call.path = path;
  call.format = format;
  return gDriver->setupRecordResult;
}

int16_t FakeStart() {
  Record("start");
  return gDriver->startResult;
}

int16_t FakeStop() {
  Record("stop");
  return 0;
}

int16_t FakeGetStatus(DriverStatus& status) {
  Record("status");
  status = DriverStatus{};
  status.bytes[2] = gDriver->activity;
  // The cast keeps the bit pattern of a negative result: -2 is stored as 0xFFFE.
  PutLE16(status.bytes + 8, uint16_t(gDriver->endResult));
  return 0;
}

int16_t FakeMonitorInput(const SoundFormat* format) {
  gDriver->monitorOps.push_back(format != nullptr ? "listen" : "close");
  if (format != nullptr) gDriver->monitorFormat = *format;
  return format != nullptr ? gDriver->monitorResult : 0;
}

int16_t FakeReadLevels(DriverLevels& levels) {
  levels = gDriver->levels;
  return 0;
}

std::vector<std::string> FakeDeviceNames(bool capture) { return capture ? gDriver->inputNames : gDriver->outputNames; }

void FakeChooseDevices(const std::string& output, const std::string& input) {
  gDriver->chosenDevices.push_back({output, input});
}

const DriverCalls kFakeCalls = {FakeSetupPlay,  FakeSetupRecord,  FakeStart,       FakeStop,
                                FakeGetStatus,  FakeMonitorInput, FakeReadLevels,  FakeDeviceNames,
                                FakeChooseDevices};

int64_t FakeNow() { return gNowMs; }

}  // namespace

FakeDriver::FakeDriver() {
  gDriver = this;
  DriverCallsOverride = &kFakeCalls;
}

FakeDriver::~FakeDriver() {
  DriverCallsOverride = nullptr;
  gDriver = nullptr;
}

std::vector<std::string> FakeDriver::Ops(bool withStatus) const {
  std::vector<std::string> ops;
  for (const FakeDriverCall& call : calls) {
    if (withStatus || call.op != "status") ops.push_back(call.op);
  }
  return ops;
}

std::vector<FakeDriverCall> FakeDriver::CallsOf(const std::string& op) const {
  std::vector<FakeDriverCall> found;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
               [&](const FakeDriverCall& call) { return call.op == op; });
  return found;
}

FakeClock::FakeClock(int64_t startMs) {
  // Set before the source is installed, so the first tick read through it already gives startMs.
  gNowMs = startMs;
  SetTickSource(FakeNow);
}

FakeClock::~FakeClock() { SetTickSource(nullptr); }

void FakeClock::Advance(int64_t ms) { gNowMs += ms; }
