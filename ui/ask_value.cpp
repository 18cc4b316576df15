// The one-number dialog: a value with two decimals, limited to the caller's range.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/kit/kit.h"
#include "ui/help.h"
#include "ui/value_entry.h"

namespace {

// The value in hundredths, further decimals dropped. The float is read back as the shortest
// decimal text that gives it, so that a typed 0.53 counts as 53 and not as the 52.99998 that
// the float holds.
int32_t HundredthsOf(float value) {
  char text[64];
  auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (written.ec != std::errc()) return INT32_MIN;
  std::string digits(text, written.ptr);
  bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  int32_t whole = 0, hundredths = 0;
  if (!ParseHundredths(digits, whole, hundredths)) return INT32_MIN;  // not a number
  int64_t result = int64_t(whole) * 100 + hundredths;
  if (negative) result = -result;
  return int32_t(std::clamp<int64_t>(result, INT32_MIN, INT32_MAX));
}

}  // namespace

int AskValue(ValueRequest& request) {
  char prompt[96];
  std::snprintf(prompt, sizeof prompt, "\n Enter a value from %.2f to %.2f ", request.min / 100.0,
                request.max / 100.0);
  float value = 0.0f;
  KitWindow* w = KitCreateWindow(4, 3, 2, 64, 0x70, 0x07, KitBorder::Single);
  KitSetTitle(w, request.title);
  KitPrint(w, " %s: @f[######]", {request.label, KitWithPrompt(KitFloatField(&value), kValueHint)});
  KitPrint(w, prompt);
  SetHelpPlace(w, {request.title.empty() ? "A value" : request.title, nullptr});
  KitPaint(w);
  int chosen = KitRun(w);
  KitDestroyWindow(w);
  if (chosen == 0) return 0;
  int32_t result = HundredthsOf(value);
  if (result > request.max) result = request.max;
  if (result < request.min) result = request.min;
  request.result = result;
  return 1;
}
