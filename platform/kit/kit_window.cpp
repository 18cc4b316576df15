// Windows: creation, placement, stacking, painting and destruction.
#include <algorithm>

#include "platform/kit/kit_internal.h"

// Keeps the windows of the kit in one shared state, created on the first call. The state's list
// owns them in creation order, which is also the order they are drawn in; callers hold plain
// pointers, which the public functions look up in the list before use. Changes to a window only
// mark the screen dirty, while painting, hiding and destroying a shown window also flush it. A
// terminal window differs in taking its size from the terminal and its text from KitPutCells.
KitState& Kit() {
  static KitState state;
  return state;
}

bool WindowAlive(const KitWindow* w) {
  if (!w) return false;
  for (const auto& p : Kit().windows) {
    // Only addresses are compared, so a pointer to a destroyed window may be passed. A later
    // window can get the same address; the serial tells the two apart.
    if (p.get() == w) return true;
  }
  return false;
}

uint64_t KitWindowSerial(const KitWindow* w) { return WindowAlive(w) ? w->id : 0; }

void PlaceWindow(KitWindow* w, int row, int col) {
  int margin = w->Framed() ? 1 : 0;
  // Keep the frame on the screen: move inward by what lies outside.
  if (row + w->rows + margin > kKitScreenRows) row = kKitScreenRows - margin - w->rows;
  if (col + w->cols + margin > kKitScreenCols) col = kKitScreenCols - margin - w->cols;
  // Applied last, so a window too large for the screen keeps its top left corner visible. A framed
  // window asked for at row 0 lands on row 1, leaving row 0 to the frame.
  w->row = std::max(row, margin);
  w->col = std::max(col, margin);
}

void WriteCell(KitWindow* w, int row, int col, char32_t ch, uint8_t attr) {
  if (row < 0 || col < 0 || col >= w->cols) return;
  // Text may grow below the visible rows, to be reached by scrolling. Added lines get the full
  // width because DrawWindow indexes a line by column without checking its length.
  while (static_cast<int>(w->text.size()) <= row) {
    w->text.emplace_back(w->cols, KitCell{U' ', w->attr});
  }
  w->text[row][col] = KitCell{ch, attr};
}

void ForgetWindowInRuns(KitWindow* w) {
  KitState& kit = Kit();
  for (KitRunFrame* f : kit.runs) {
    if (f->pendingMove == w) f->pendingMove = nullptr;
    if (f->openPullDown == w) f->openPullDown = nullptr;
    // A pull-down does not outlive its bar: it is taken off the screen and forgotten, but not
    // destroyed.
    if (f->pullDownBar == w) {
      if (f->openPullDown) f->openPullDown->shown = false;
      f->openPullDown = nullptr;
      f->pullDownBar = nullptr;
    }
    if (f->endedIn == w) f->endedIn = nullptr;
  }
  if (kit.chosen == w) kit.chosen = nullptr;
}

KitWindow* KitCreateWindow(int row, int col, int rows, int cols, uint8_t attr,
                           uint8_t selectedAttr, KitBorder border) {
  if (rows < 1 || cols < 1) return nullptr;
  KitState& kit = Kit();
  auto w = std::make_unique<KitWindow>();
  w->id = kit.nextId++;
  w->rows = rows;
  w->cols = cols;
  w->attr = attr;
  w->borderAttr = attr;
  w->selectedAttr = selectedAttr;
  w->border = border;
  w->text.assign(rows, std::vector<KitCell>(cols, KitCell{U' ', attr}));
  PlaceWindow(w.get(), row, col);
  kit.windows.push_back(std::move(w));
  // The list may move its elements as it grows, but the window itself stays put, so this pointer
  // holds until KitDestroyWindow.
  return kit.windows.back().get();
}

KitWindow* KitCreateTerminalWindow(uint8_t attr, uint8_t selectedAttr) {
  // Created as a single cell and enlarged afterwards, so that PlaceWindow, which works with the
  // kit's own screen size, does not handle the terminal's.
  KitWindow* w = KitCreateWindow(0, 0, 1, 1, attr, selectedAttr, KitBorder::None);
  w->terminal = true;
  w->rows = KitTerminalRows();
  w->cols = KitTerminalCols();
  w->text.assign(w->rows, std::vector<KitCell>(w->cols, KitCell{U' ', attr}));
  return w;
}

namespace {

void TerminalSizeNow(int& rows, int& cols) {
  // These values stand when there is no backend to ask. The minimum of 1 below keeps the text from
  // having no rows or columns.
  rows = kKitScreenRows;
  cols = kKitScreenCols;
  if (Kit().backend) Kit().backend->TerminalSize(rows, cols);
  rows = std::max(rows, 1);
  cols = std::max(cols, 1);
}

}  // namespace

int KitTerminalRows() {
  int rows = 0, cols = 0;
  TerminalSizeNow(rows, cols);
  return rows;
}

int KitTerminalCols() {
  int rows = 0, cols = 0;
  TerminalSizeNow(rows, cols);
  return cols;
}

void KitPutCells(KitWindow* w, int row, int col, const std::u32string& cells, uint8_t attr) {
  if (!WindowAlive(w) || !w->terminal || row < 0) return;
  int rows = 0, cols = 0;
  TerminalSizeNow(rows, cols);
  if (w->rows != rows || w->cols != cols) {  // the terminal was resized: the text follows
    w->rows = rows;
    w->cols = cols;
    // Text that still fits is kept. New rows start empty and get their blank cells in the loop
    // below; what a smaller terminal cuts off is lost.
    w->text.resize(size_t(rows));
    for (std::vector<KitCell>& line : w->text) line.resize(size_t(cols), KitCell{U' ', w->attr});
  }
  if (row >= rows) return;
  std::vector<KitCell>& line = w->text[size_t(row)];
  for (size_t i = 0; i < cells.size(); ++i) {
    int c = col + static_cast<int>(i);
    // Text may start left of the window: "abcd" at column -2 leaves "cd" in columns 0 and 1.
    if (c >= 0 && c < cols) line[size_t(c)] = KitCell{VisibleChar(cells[i]), attr};
  }
  MarkWindowDirty(w);
}

void KitSetWindowCursor(KitWindow* w, int row, int col) {
  if (!WindowAlive(w) || !w->terminal) return;
  if (w->cursorRow == row && w->cursorCol == col) return;
  w->cursorRow = row;
  w->cursorCol = col;
  MarkWindowDirty(w);
}

void KitDestroyWindow(KitWindow* w) {
  KitState& kit = Kit();
  auto it = std::find_if(kit.windows.begin(), kit.windows.end(),
                         [w](const auto& p) { return p.get() == w; });
  if (it == kit.windows.end()) return;
  // References from the run loops go before the window does; the current window is cleared
  // separately just below.
  ForgetWindowInRuns(w);
  for (KitRunFrame* f : kit.runs) {
    if (f->current == w) f->current = nullptr;
  }
  // Holds the window until the function returns: its shown flag is still read, while the flush
  // already composes from a list without it.
  std::unique_ptr<KitWindow> doomed = std::move(*it);
  kit.windows.erase(it);
  if (doomed->shown) {
    MarkDirty();
    FlushScreen();
  }
}

void KitDestroyAllWindows() {
  KitState& kit = Kit();
  while (!kit.windows.empty()) KitDestroyWindow(kit.windows.back().get());
  ClearPromptText();
}

void KitSetTitle(KitWindow* w, const std::string& title) {
  if (!WindowAlive(w)) return;
  w->title = VisibleText(DecodeUtf8(title));
  if (w->shown) MarkDirty();
}

void KitSetBorderAttr(KitWindow* w, uint8_t attr) {
  if (!WindowAlive(w)) return;
  w->borderAttr = attr;
  if (w->shown) MarkDirty();
}

void KitSetExplode(KitWindow* w, bool on) {
  if (WindowAlive(w)) w->explode = on;
}

void KitPaint(KitWindow* w) {
  if (!WindowAlive(w) || !Kit().backend) return;
  for (KitItem& item : w->items) {
    if (item.IsField()) EnterField(item);
  }
  if (w->explode && !w->exploded) {
    // The effect plays once per window. It runs before the window counts as shown, so the growing
    // frame is drawn over a screen that does not yet contain it.
    w->exploded = true;
    ExplodeWindow(w);
  }
  // A window that is shown already changes only its own cells (its fields were reloaded).
  if (w->shown) {
    MarkWindowDirty(w);
  } else {
    w->shown = true;
    MarkDirty();
  }
  FlushScreen();
}

void KitHide(KitWindow* w) {
  if (!WindowAlive(w) || !w->shown) return;
  w->shown = false;
  // The whole screen is marked because MarkWindowDirty ignores a window that is no longer drawn.
  MarkDirty();
  FlushScreen();
}

void KitClear(KitWindow* w) {
  if (!WindowAlive(w)) return;
  // Goes back to exactly the visible number of lines, dropping those WriteCell added. Nothing is
  // flushed here, so new text can appear in the same flush as the clearing.
  w->text.assign(w->rows, std::vector<KitCell>(w->cols, KitCell{U' ', w->attr}));
  w->items.clear();  // the cursor keeps its item number for the items printed again
  w->placeRow = w->placeCol = 0;
  if (w->shown) MarkDirty();
}

void KitMoveWindow(KitWindow* w, int row, int col) {
  if (!WindowAlive(w)) return;
  PlaceWindow(w, row, col);
  // The old place has to be composed again too, and MarkWindowDirty would cover only the new one.
  if (w->shown) MarkDirty();
}
