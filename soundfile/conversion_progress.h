#pragma once
// How a long conversion tells how far it is, and lets the user stop it.
#include <cstdint>
#include <functional>

// Called after each block with how far the conversion is (0..100); false cancels it.
using ConversionProgress = std::function<bool(int percent)>;

// Not an error: the user cancelled the conversion; nothing is left behind and nothing is
// reported (ReportError shows nothing for it).
constexpr int16_t kConversionCancelled = -1;
