#pragma once
// How a long conversion tells how far it is, and lets the user stop it.
#include <functional>

// Called after each block with how far the conversion is (0..100); false cancels it: the
// conversion then returns ErrorCode::Cancelled, leaves nothing behind and nothing is reported.
using ConversionProgress = std::function<bool(int percent)>;
