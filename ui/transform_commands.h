#pragma once
// The Transforms menu. Each handler works on the SelectionRange, reports its own failure and
// returns true when it did its work.

// Shows the loudest sample of the selection, then selects one second either side of it and
// moves the position there.
bool FindPeakCommand();
// Raises or lowers the selection so that its loudest sample reaches full scale.
bool NormalizeCommand();
// Asks for a factor from 0.00 to 2.00 and multiplies the selection by it.
bool ScaleCommand();
