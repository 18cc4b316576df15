#include "edit/transforms.h"

#include <algorithm>
#include <climits>

#include "edit/editable_selection.h"
#include "edit/new_copy.h"
#include "edit/scaling_pass.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"

namespace {

constexpr int32_t kFullScale8 = 127;
constexpr int32_t kFullScale16 = 32767;
constexpr int16_t kSilentPeak8 = 128;
constexpr int32_t kLargestScale = 200;  // hundredths: a factor of 2.00

bool Is8Bit() { return Session.CurrentFormat.bitsPerSample == 8; }

// The end of Normalize and Scale: after a failure the partial working copy goes (errno, which
// the report of ErrorCode::System reads, is kept).
ErrorCode EndScaling(bool ok) {
  if (ok) return ErrorCode::None;
  DiscardNewWorkingCopy();
  return Session.LastError;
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
}

}  // namespace

ErrorCode FindSelectionPeak(PeakResult& peak, const BeforeWork& started) {
  if (ErrorCode refusal = CheckEditableSelection(); refusal != ErrorCode::None) return refusal;
  StartWork(started);
  if (!FindPeak(peak)) return Session.LastError;
  SelectAroundPeak(peak.location);
  return ErrorCode::None;
}

ErrorCode NormalizeSelection(const BeforeWork& started) {
  if (ErrorCode refusal = CheckEditableSelection(); refusal != ErrorCode::None) return refusal;
  StartWork(started);
  PeakResult peak;
  if (!FindPeak(peak)) return EndScaling(false);
  if (peak.peak == (Is8Bit() ? kSilentPeak8 : 0)) {  // nothing to raise
    Session.LastError = ErrorCode::NormalizeSilence;
    return EndScaling(false);
  }
  return EndScaling(ScaleSelection(Is8Bit() ? kFullScale8 : kFullScale16, peak.peak, true));
}

ErrorCode CheckScalableSelection() {
  return CheckEditableSelection();
}

ErrorCode ScaleSelectionBy(int32_t hundredths, const BeforeWork& started) {
  if (ErrorCode refusal = CheckEditableSelection(); refusal != ErrorCode::None) return refusal;
  StartWork(started);
  return EndScaling(ScaleSelection(std::min(hundredths, kLargestScale), 100, false));
}
