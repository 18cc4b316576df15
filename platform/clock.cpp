/*
 * Gives steady-clock milliseconds less the total excluded so far, unless a substitute source is
 * set, whose value is returned unadjusted.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>

namespace {
// Read by the recording's writer thread too.
std::atomic<int64_t (*)()> gSource{nullptr};
std::atomic<int64_t> gExcluded{0};
}

int64_t TickMilliseconds() {
  if (auto source = gSource.load()) return source();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() - gExcluded;
}

void ExcludeFromTickClock(int64_t milliseconds) {
  // A negative amount would push the clock ahead.
  if (milliseconds > 0) gExcluded += milliseconds;
}

void SetTickSource(int64_t (*source)()) { gSource = source; }
