#pragma once
// The Transforms menu's handlers: the please-wait box, the engine's transform (edit/
// transforms.h), the report of its code. Each returns true when the work was done.
#include <string>

#include "edit/find_peak.h"

// Shows the loudest sample of the selection, then selects one second either side of it and
// moves the position there.
bool FindPeakCommand();
// Raises or lowers the selection so that its loudest sample reaches full scale.
bool NormalizeCommand();
// Asks for a factor from 0.00 to 2.00 and multiplies the selection by it.
bool ScaleCommand();

// Find Peak's report of a peak of the working file: "Peak value", "Percent of max" and
// "Location", the numbers lined up.
std::string PeakReportText(const PeakResult& peak);
