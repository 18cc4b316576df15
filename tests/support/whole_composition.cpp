/*
 * Composes a fresh grid and walks it row by row beside what the headless backend shows, returning
 * a description of the first cell that differs in character or colour. The cursor is compared only
 * once all cells agree.
 */
#include "support/whole_composition.h"

#include <cstdio>

#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_internal.h"

std::string DifferenceFromWholeComposition() {
  KitGrid whole;
  KitCursor cursor;
  ComposeScreen(whole, cursor);
  char text[160];
  for (int r = 0; r < kKitScreenRows; ++r) {
    for (int c = 0; c < kKitScreenCols; ++c) {
      const KitCell& want = GridAt(whole, r, c);
      char32_t ch = KitHeadlessChar(r, c);
      uint8_t attr = KitHeadlessAttr(r, c);
      if (ch == want.ch && attr == want.attr) continue;
      std::snprintf(text, sizeof text, "row %d, column %d shows U+%04X in 0x%02X, not U+%04X in 0x%02X",
                    r, c, unsigned(ch), unsigned(attr), unsigned(want.ch), unsigned(want.attr));
      return text;
    }
  }
  int row = KitHeadlessCursorRow(), col = KitHeadlessCursorCol();
  // A hidden cursor is expected at -1, -1, so whatever position the composition left in it cannot
  // count as a difference.
  int wantRow = cursor.shown ? cursor.row : -1, wantCol = cursor.shown ? cursor.col : -1;
  if (row != wantRow || col != wantCol) {
    std::snprintf(text, sizeof text, "the screen's cursor is at %d, %d, not %d, %d", row, col, wantRow, wantCol);
    return text;
  }
  return "";
}
