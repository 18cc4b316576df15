#include "platform/clock.h"

#include <chrono>

namespace {
int64_t (*gSource)() = nullptr;
int64_t gExcluded = 0;
}

int64_t TickMilliseconds() {
  if (gSource != nullptr) return gSource();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() - gExcluded;
}

void ExcludeFromTickClock(int64_t milliseconds) {
  if (milliseconds > 0) gExcluded += milliseconds;
}

void SetTickSource(int64_t (*source)()) { gSource = source; }
