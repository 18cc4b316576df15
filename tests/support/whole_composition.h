#pragma once
// A check for the kit's partial redraws: the screen as the headless backend holds it against a
// composition of every window from scratch.
#include <string>

// Empty when every cell of the headless screen (character and colour) and the cursor
// are what composing every shown window anew makes; otherwise where they first differ.
std::string DifferenceFromWholeComposition();
