#pragma once
// The driver operations the transport, auditions and recordings use, reached through one table
// so that tests can put a scripted driver in place of the sound device.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/kpl.h"

struct DriverCalls {
  // KplSetupPlay of a request for path, frames start to end (0 = end of data).
  int16_t (*setupPlay)(const std::string& path, int32_t start, int32_t end, const SoundFormat& format);
  int16_t (*setupRecord)(const std::string& path, const SoundFormat& format);
  int16_t (*start)();
  int16_t (*stop)();
  int16_t (*getStatus)(DriverStatus& status);
  // KplMonitorInput with the format; nullptr ends the monitor (KplStop).
  int16_t (*monitorInput)(const SoundFormat* format);
  int16_t (*readLevels)(DriverLevels& levels);
  // KplDeviceNames and KplChooseDevices.
  std::vector<std::string> (*deviceNames)(bool capture);
  void (*chooseDevices)(const std::string& output, const std::string& input);
};

// The table in use: the real driver unless another table has been put in its place.
const DriverCalls& Driver();
// Another table in place of the real driver while not null (the program leaves it null; the
// tests' FakeDriver, tests/support/fake_driver.h, sets it).
extern const DriverCalls* DriverCallsOverride;
