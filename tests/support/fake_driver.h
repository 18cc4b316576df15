#pragma once
// A scripted sound driver and a hand-driven clock for transport tests. Each installs itself for
// the life of the object and puts the real one back afterwards.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/layouts/sound_format.h"
#include "platform/sound/kpl.h"

struct FakeDriverCall {
  std::string op;  // "setupPlay", "setupRecord", "start", "stop", "status"
  std::string path;
  int32_t start = 0;
  int32_t end = 0;
  SoundFormat format;
};

class FakeDriver {
 public:
  FakeDriver();
  ~FakeDriver();
  FakeDriver(const FakeDriver&) = delete;
  FakeDriver& operator=(const FakeDriver&) = delete;

  // The operations called so far, without the status polls unless withStatus.
  std::vector<std::string> Ops(bool withStatus = false) const;
  // The calls of one operation, in order.
  std::vector<FakeDriverCall> CallsOf(const std::string& op) const;
  void Forget() { calls.clear(); }

  std::vector<FakeDriverCall> calls;
  // Called with each transfer call's operation as it is made, before it answers.
  std::function<void(const std::string& op)> onCall;
  int16_t setupPlayResult = 0;
  int16_t setupRecordResult = 0;
  int16_t startResult = 0;
  uint8_t activity = 4;  // byte 2 of the status: 4 while the transfer runs
  int16_t endResult = 0;  // bytes 8-9: how the transfer ended
  // The input monitor, kept apart from the transfers' calls: "listen" with its format, "close".
  std::vector<std::string> monitorOps;
  SoundFormat monitorFormat;
  int16_t monitorResult = 0;
  // What every level read answers (a steady sound) until a test changes it.
  DriverLevels levels;
  // The devices it lists, and every choice handed to it (output, input).
  std::vector<std::string> outputNames;
  std::vector<std::string> inputNames;
  std::vector<std::pair<std::string, std::string>> chosenDevices;
};

class FakeClock {
 public:
  explicit FakeClock(int64_t startMs = 5'000'000);
  ~FakeClock();
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;
  void Advance(int64_t ms);
};
