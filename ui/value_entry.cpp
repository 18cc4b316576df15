#include "ui/value_entry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/kit/kit_keys.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "ui/main_screen_windows.h"
#include "ui/screen_refresh.h"

namespace {

// A whole part beyond this saturates; the frame count it gives is far beyond any file anyway.
constexpr int32_t kWholeLimit = 99999999;

SelectionSeconds gFormSeconds;

uint32_t ConversionRate() { return Session.CurrentFormat.sampleRate; }

int32_t ClampFrames(int64_t frames) { return int32_t(std::clamp<int64_t>(frames, INT32_MIN, INT32_MAX)); }

// The frames of a time in seconds, or false for a time the field cannot give (negative).
bool FramesFromSeconds(float seconds, int32_t& frames) {
  char text[64];
  std::snprintf(text, sizeof text, "%01.2f", double(seconds));
  int32_t whole = 0, hundredths = 0;
  if (!ParseHundredths(text, whole, hundredths)) return false;
  // Integer arithmetic on hundredths: 1.50 s at 44100 gives 150 * 44100 / 100 = 66150 frames.
  int64_t total = (int64_t(whole) * 100 + hundredths) * int64_t(ConversionRate()) / 100;
  frames = ClampFrames(total);
  return true;
}

// Seconds rounded to two decimals, the way the range form shows them.
float SecondsFromFrames(int32_t frames) {
  uint32_t rate = ConversionRate();
  // Stands in for a missing rate so that the division below stays defined.
  if (rate == 0) rate = 11025;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", double(frames) / double(rate));
  return std::strtof(text, nullptr);
}

// The nudge keys of the range form (either character of a key, unshifted and shifted), and what
// they add to the field's time: the range form takes them from this table and the help reads it.
struct NudgeKey {
  char keys[2];
  int hundredths;
  const char* what;
};
constexpr NudgeKey kNudgeKeys[] = {
    {{'+', '='}, 1, "0.01 s later (while stopped)"},
    {{'-', '_'}, -1, "0.01 s earlier (while stopped)"},
    {{']', '}'}, 10, "0.10 s later (while stopped)"},
    {{'[', '{'}, -10, "0.10 s earlier (while stopped)"},
};

int NudgeHundredths(char key) {
  for (const NudgeKey& nudge : kNudgeKeys) {
    if (key == nudge.keys[0] || key == nudge.keys[1]) return nudge.hundredths;
  }
  return 0;
}

int32_t& FieldFrames(bool onStartField) {
  return onStartField ? Session.SelectionRange.start : Session.SelectionRange.end;
}

bool TransferRunning() {
  uint8_t state = Session.TransportState;
  return state == TransportPlaying || state == TransportRecording;
}

}  // namespace

// Digits after the second decimal are dropped: "3.257" gives 3 and 25, "3.5" gives 3 and 50. Empty
// text is accepted as zero, while a sign or letter fails before either output is written.
bool ParseHundredths(const std::string& text, int32_t& whole, int32_t& hundredths) {
  if (text.find_first_not_of("0123456789.") != std::string::npos) return false;
  whole = 0;
  hundredths = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] != '.'; ++i) whole = std::min(whole * 10 + (text[i] - '0'), kWholeLimit);
  if (i < text.size() && i + 1 < text.size() && text[i + 1] != '.') {
    hundredths = (text[i + 1] - '0') * 10;
    if (i + 2 < text.size() && text[i + 2] != '.') hundredths += text[i + 2] - '0';
  }
  return true;
}

SelectionSeconds& RangeFormSeconds() { return gFormSeconds; }

void SecondsToSelection() {
  SessionState& s = Session;
  int32_t frames = 0;
  if (FramesFromSeconds(gFormSeconds.start, frames)) s.SelectionRange.start = frames;
  if (FramesFromSeconds(gFormSeconds.end, frames)) s.SelectionRange.end = frames;
}

void SelectionToSeconds() {
  SessionState& s = Session;
  if (WorkingDocument().WorkingMultiChunk) s.SelectionRange = Selection{};
  gFormSeconds.start = SecondsFromFrames(s.SelectionRange.start);
  gFormSeconds.end = SecondsFromFrames(s.SelectionRange.end);
}

void MarkPositionInRange(bool onStartField) {
  FieldFrames(onStartField) = GetPlayPosition();
  SelectionToSeconds();
  RepaintRangeForm();
}

void NudgeRange(char key, bool onStartField) {
  int32_t frames = ClampFrames(int64_t(NudgeHundredths(key)) * int64_t(ConversionRate()) / 100);
  int32_t& field = FieldFrames(onStartField);
  // At 44100, '+' adds 441 frames and '[' takes off 4410; the result stops at frame 0.
  field = ClampFrames(std::max<int64_t>(0, int64_t(field) + frames));
  SelectionToSeconds();
  RepaintRangeForm();
}

int RangeFormKey(int key, bool onStartField) {
  if (key == kKeyEnter || key == kKeySelect) {
    if (!TransferRunning()) return 0;
    MarkPositionInRange(onStartField);
    return 1;
  }
  char32_t c = KitKeyChar(key);
  // The range test must precede the cast to char, which could otherwise turn a wider character
  // such as U+012B into '+'.
  if (c > 0x7F || NudgeHundredths(char(c)) == 0 || TransferRunning()) return 0;
  NudgeRange(char(c), onStartField);
  return 1;
}

HelpSection RangeFormKeysHelp() {
  HelpSection section{"The range form: the selection's start and end in seconds", {}};
  for (const NudgeKey& nudge : kNudgeKeys) {
    int codes[] = {KitCharKey(char32_t(nudge.keys[0])), KitCharKey(char32_t(nudge.keys[1]))};
    section.lines.push_back(KeysHelp(codes, nudge.what));
  }
  // Enter is the kit's while stopped, so its line keeps the kit's too.
  section.lines.push_back({"Enter (sound moving)", "set the field to the current position", {}});
  return section;
}

namespace {

constexpr uint8_t kFormSelectedAttr = 0x70;

// A range field: the seconds are turned into the selection whenever the cursor leaves it.
KitBinding RangeField(float* seconds) {
  return KitWithLeaveHook(KitWithPrompt(KitFloatField(seconds, 2), kRangeFormHint), [] {
    SecondsToSelection();
    RefreshSelectionShown();  // the selection on the strip
    return 0;
  });
}

}  // namespace

void CreateRangeForm() {
  SelectionToSeconds();
  KitWindow* form = KitCreateWindow(18, 23, 2, 30, Session.MenuAttr, kFormSelectedAttr, KitBorder::Double);
  MainWindows.rangeForm = form;
  KitPrint(form, "@p[0,1]  Start range: @f[######]", {RangeField(&gFormSeconds.start)});
  KitPrint(form, "@p[1,1]  End range:   @f[######]", {RangeField(&gFormSeconds.end)});
}

void RepaintRangeForm() {
  if (!Session.MainScreenUp || MainWindows.rangeForm == nullptr) return;
  RefreshSelectionShown();
  KitPaint(MainWindows.rangeForm);
}
