#include "ui/transform_commands.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/transport.h"
#include "edit/transforms.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "ui/messages.h"
#include "ui/status_panel.h"
#include "ui/value_entry.h"

namespace {

constexpr int32_t kFullScale8 = 127;
constexpr int32_t kFullScale16 = 32767;
constexpr int16_t kSilentPeak8 = 128;
constexpr int kTabStop = 8;
constexpr int32_t kLargestScale = 200;  // hundredths: a factor of 2.00

bool Is8Bit() { return Session.CurrentFormat.bitsPerSample == 8; }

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

}  // namespace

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

bool FindPeakCommand() {
  CommandWaitBox box;  // put up once the selection has passed its check
  PeakResult peak;
  ErrorCode code = FindSelectionPeak(peak, box.Starter());
  if (code == ErrorCode::None) {
    ShowMessage(PeakReportText(peak));
    UpdateCounter();
    SelectionToSeconds();  // what the range form shows when the screen is painted again
  }
  box.Close();  // a failure of Find Peak is reported once its box is gone
  if (code != ErrorCode::None) ReportError(code);
  return code == ErrorCode::None;
}

bool NormalizeCommand() {
  CommandWaitBox box;
  return box.End(NormalizeSelection(box.Starter()));
}

bool ScaleCommand() {
  if (ErrorCode refusal = CheckScalableSelection(); refusal != ErrorCode::None) {
    ReportError(refusal);
    return false;
  }
  ValueRequest request;
  request.title = "Scale";
  request.label = "Scale Factor";
  request.max = kLargestScale;
  request.min = 0;
  if (AskValue(request) == 0) return false;
  CommandWaitBox box;
  return box.End(ScaleSelectionBy(request.result, box.Starter()));
}
