#pragma once
// The tick clock: monotonic milliseconds. Tests may put a fake source in its place.
#include <cstdint>

int64_t TickMilliseconds();
void SetTickSource(int64_t (*source)());  // nullptr restores the real clock
