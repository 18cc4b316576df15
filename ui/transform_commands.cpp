#include "ui/transform_commands.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/transport.h"
#include "edit/editable_selection.h"
#include "edit/find_peak.h"
#include "edit/new_copy.h"
#include "edit/scaling_pass.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "ui/main_screen.h"
#include "ui/messages.h"
#include "ui/value_entry.h"

namespace {

constexpr int32_t kFullScale8 = 127;
constexpr int32_t kFullScale16 = 32767;
constexpr int16_t kSilentPeak8 = 128;
constexpr int kTabStop = 8;
constexpr int32_t kLargestScale = 200;  // hundredths: a factor of 2.00

bool Is8Bit() { return Session.CurrentFormat.bitsPerSample == 8; }

// Reports why the selection cannot be worked on; nothing else has happened yet.
bool RefuseSelection() {
  ReportError(Session.LastError);
  return false;
}

// The end of Normalize and Scale: a failure is reported while the box is still up, and the
// partial working copy goes.
bool EndScaling(bool ok) {
  if (!ok) {
    ReportError(Session.LastError);
    DiscardNewWorkingCopy();
  }
  ShowPleaseWait(false);
  return ok;
}

// The message box shows a tab as a symbol; the report lines its numbers up at the next tab stop.
std::string ExpandTabs(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\t') {
      out += c;
      continue;
    }
    size_t column = out.size() - (out.rfind('\n') + 1);  // npos + 1 is 0: the first row
    out.append(kTabStop - column % kTabStop, ' ');
  }
  return out;
}

int32_t LimitFrames(int64_t frames) {
  return int32_t(std::clamp<int64_t>(frames, INT32_MIN, INT32_MAX));
}

// One second either side of the peak (limited to the file), and the position on it.
void SelectAroundPeak(int32_t location) {
  int64_t rate = Session.CurrentFormat.sampleRate;
  SetRangeStart(LimitFrames(location - rate));
  SetRangeEnd(LimitFrames(location + rate));
  SetPlayPosition(location);
  UpdateCounter();
  SelectionToSeconds();  // what the range form shows when the screen is painted again
}

// "Peak value", "Percent of max" and "Location" of the peak.
std::string PeakReportText(const PeakResult& peak) {
  int value = 0;
  int percent = 0;
  if (Is8Bit()) {
    value = std::abs(peak.peak - kSilentPeak8);
    percent = value * 100 / (peak.peak > kSilentPeak8 ? kFullScale8 : kFullScale8 + 1);
  } else {
    value = std::abs(int(peak.peak));
    percent = value * 100 / (peak.peak > 0 ? kFullScale16 : kFullScale16 + 1);
  }
  std::string location;
  FormatSampleTime(peak.location, location);
  char text[128];
  std::snprintf(text, sizeof text, "Peak value:    \t%d\nPercent of max:\t%d\nLocation:      \t%s",
                value, percent, location.c_str());
  return ExpandTabs(text);
}

}  // namespace

bool FindPeakCommand() {
  if (!CheckEditableSelection()) return RefuseSelection();
  ShowPleaseWait(true);
  PeakResult peak;
  bool ok = FindPeak(peak);
  if (ok) {
    ShowMessage(PeakReportText(peak));
    SelectAroundPeak(peak.location);
  }
  ShowPleaseWait(false);
  if (!ok) ReportError(Session.LastError);
  return ok;
}

bool NormalizeCommand() {
  if (!CheckEditableSelection()) return RefuseSelection();
  ShowPleaseWait(true);
  PeakResult peak;
  if (!FindPeak(peak)) return EndScaling(false);
  if (peak.peak == (Is8Bit() ? kSilentPeak8 : 0)) {  // nothing to raise
    Session.LastError = ErrNormalizeSilence;
    return EndScaling(false);
  }
  return EndScaling(ScaleSelection(Is8Bit() ? kFullScale8 : kFullScale16, peak.peak, true));
}

bool ScaleCommand() {
  if (!CheckEditableSelection()) return RefuseSelection();
  ValueRequest request;
  request.title = "Scale";
  request.label = "Scale Factor";
  request.max = kLargestScale;
  request.min = 0;
  if (AskValue(request) == 0) return false;
  ShowPleaseWait(true);
  return EndScaling(ScaleSelection(std::min(request.result, kLargestScale), 100, false));
}
