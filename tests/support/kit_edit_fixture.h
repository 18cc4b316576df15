#pragma once
// Edit tests that look closely at what the user was shown: EditTest keeps the screen of every
// key wait that the key script did not answer (and answers it with Escape); these helpers find
// boxes in those screens cell by cell.
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "support/edit_fixture.h"

class KitEditTest : public EditTest {
 protected:
  // True when some kept screen showed the rows one under the other, starting in one column.
  bool Saw(const std::vector<std::string>& rows) const;
  // True when some kept screen showed the rows one under the other from row, col on.
  bool SawAt(int row, int col, const std::vector<std::string>& rows) const;
  // A row of the kept screen with the given number (0 = the first wait).
  std::string ScreenRow(size_t screen, int row) const;
};
