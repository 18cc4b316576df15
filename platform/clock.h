#pragma once
// The tick clock: monotonic milliseconds. Tests may put a fake source in its place.
#include <cstdint>

int64_t TickMilliseconds();
// Leaves the given milliseconds out of the clock from now on (the time the process was
// stopped), so that what is timed by it goes on from where it was.
void ExcludeFromTickClock(int64_t milliseconds);
void SetTickSource(int64_t (*source)());  // nullptr restores the real clock
