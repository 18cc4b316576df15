// The tick clock: time left out of it (the process was stopped) is not counted from then on;
// nothing else changes it.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t gFakeNow = 0;
int64_t FakeNow() { return gFakeNow; }

// Each step reads the clock between two readings of the system's monotonic clock, so what it
// moved by is known to within the time the readings took, whatever the machine's speed.
TEST(TickClockTest, TimeLeftOutIsNotCountedAndNothingElseMovesTheClockBack) {
  SetTickSource(nullptr);
  struct Step { const char* what; int64_t leftOut; int64_t movesBy; } steps[] = {
      {"five seconds left out", 5000, -5000},
      {"nothing left out", 0, 0},
      {"a negative time is no time", -3000, 0},
      {"left out again, it adds up", 1500, -1500},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    int64_t steadyBefore = SteadyMs();
    int64_t before = TickMilliseconds();
    ExcludeFromTickClock(step.leftOut);
    int64_t after = TickMilliseconds();
    int64_t passed = SteadyMs() - steadyBefore;
    EXPECT_GE(after - before, step.movesBy - 1);  // whole milliseconds: one may be lost
    EXPECT_LE(after - before, step.movesBy + passed + 1);
  }
}

// A test's own clock is what it says, left-out time or not.
TEST(TickClockTest, ASourceInPlaceOfTheClockIsNotShifted) {
  SetTickSource(FakeNow);
  gFakeNow = 123456;
  ExcludeFromTickClock(1000);
  EXPECT_EQ(TickMilliseconds(), 123456);
  SetTickSource(nullptr);
}

}  // namespace
