#pragma once
// The Transforms menu's work, each whole: the selection's check, the pass over the working
// file, the clean-up after a failure (the partial working copy) and what is selected
// afterwards. Each returns ErrorCode::None when it did its work, otherwise the ErrorCode to
// report (also in LastError); nothing is shown. started is called once the selection has passed
// its check, right before the pass (see BeforeWork).
#include <cstdint>

#include "edit/edit_operations.h"
#include "edit/find_peak.h"
#include "session/error_codes.h"

// Find Peak: the loudest sample of the selection (peak, as FindPeak gives it); then one second
// either side of it is selected (limited to the file) and the position is put on it. The file
// is not changed.
ErrorCode FindSelectionPeak(PeakResult& peak, const BeforeWork& started = {});
// Normalize: the selection raised or lowered so that its loudest sample reaches full scale. A
// silent selection is refused with ErrorCode::NormalizeSilence and nothing changes.
ErrorCode NormalizeSelection(const BeforeWork& started = {});
// What Scale refuses before it asks for a factor: what CheckEditableSelection refuses (which
// also stops the transport and puts the selection in order). ErrorCode::None when it may ask.
ErrorCode CheckScalableSelection();
// Scale: the selection multiplied by hundredths / 100, the factor limited to 2.00.
ErrorCode ScaleSelectionBy(int32_t hundredths, const BeforeWork& started = {});
