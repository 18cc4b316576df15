/*
 * Searches the screens kept by the edit fixture for blocks of text rows. Both the kept UTF-8
 * screen and the wanted rows are first decoded to one char32_t per character, because byte offsets
 * would drift from screen columns after the first box-drawing character. RowsAt then compares a
 * block at one place, which Saw tries at every match of the block's first row and SawAt at a
 * single given place.
 */
#include "support/kit_edit_fixture.h"

namespace {

// One character per screen cell, so that places on the screen are places in the text.
std::u32string Cells(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    uint8_t lead = uint8_t(utf8[i]);
    int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes. For E2 94 80, more is 2 and c goes 0x2, 0x94, 0x2500.
    char32_t c = more == 0 ? lead : lead & (0x3F >> more);
    for (int k = 1; k <= more && i + size_t(k) < utf8.size(); ++k) {
      c = (c << 6) | (uint8_t(utf8[i + size_t(k)]) & 0x3F);
    }
    out.push_back(c);
    i += size_t(more) + 1;
  }
  return out;
}

// The rows of a kept screen (rows end with "\n"), a character a cell.
std::vector<std::u32string> CellRows(const std::string& screen) {
  std::vector<std::u32string> rows;
  // Only text closed by a "\n" becomes a row; anything after the last one is dropped.
  for (size_t start = 0, end; (end = screen.find('\n', start)) != std::string::npos;
       start = end + 1) {
    rows.push_back(Cells(screen.substr(start, end - start)));
  }
  return rows;
}

bool RowsAt(const std::vector<std::u32string>& screen, size_t row, size_t col,
            const std::vector<std::u32string>& wanted) {
  if (row + wanted.size() > screen.size()) return false;
  for (size_t i = 0; i < wanted.size(); ++i) {
    // compare() stops at the end of the screen row, so a wanted row that would run past it is
    // unequal. A col beyond the row's length throws std::out_of_range.
    if (screen[row + i].compare(col, wanted[i].size(), wanted[i]) != 0) return false;
  }
  return true;
}

std::vector<std::u32string> CellsOf(const std::vector<std::string>& rows) {
  std::vector<std::u32string> out;
  for (const std::string& row : rows) out.push_back(Cells(row));
  return out;
}

}  // namespace

bool KitEditTest::Saw(const std::vector<std::string>& rows) const {
  // The search below starts from wanted[0], so there must be at least one row.
  if (rows.empty()) return false;
  std::vector<std::u32string> wanted = CellsOf(rows);
  for (const std::string& text : screens) {
    std::vector<std::u32string> screen = CellRows(text);
    for (size_t row = 0; row < screen.size(); ++row) {
      // The search goes on one cell after each match, since the first row may also occur where the
      // rows beneath it differ.
      for (size_t at = screen[row].find(wanted[0]); at != std::u32string::npos;
           at = screen[row].find(wanted[0], at + 1)) {
        if (RowsAt(screen, row, at, wanted)) return true;
      }
    }
  }
  return false;
}

bool KitEditTest::SawAt(int row, int col, const std::vector<std::string>& rows) const {
  std::vector<std::u32string> wanted = CellsOf(rows);
  for (const std::string& text : screens) {
    if (RowsAt(CellRows(text), size_t(row), size_t(col), wanted)) return true;
  }
  return false;
}

std::string KitEditTest::ScreenRow(size_t screen, int row) const {
  size_t start = 0;
  for (int r = 0; r < row; ++r) start = screens.at(screen).find('\n', start) + 1;
  return screens.at(screen).substr(start, screens.at(screen).find('\n', start) - start);
}
