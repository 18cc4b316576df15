// Composing the screen from the shown windows (stacking order), the prompt row, and the
// explode effect.
#include <algorithm>
#include <vector>

#include "platform/kit/kit_internal.h"

namespace {

struct FrameChars {
  char32_t topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight;
};

FrameChars CharsFor(KitBorder kind) {
  switch (kind) {
    case KitBorder::Double: return {U'╔', U'═', U'╗', U'║', U'║', U'╚', U'═', U'╝'};
    case KitBorder::SingleDouble: return {U'┌', U'─', U'╖', U'│', U'║', U'╘', U'═', U'╝'};
    default: return {U'┌', U'─', U'┐', U'│', U'│', U'└', U'─', U'┘'};
  }
}

constexpr KitRect kWholeScreen{0, 0, kKitScreenRows, kKitScreenCols};

// The cells a composition may change; every cell outside keeps what it holds. Always inside
// the screen.
KitRect gClip = kWholeScreen;

void Put(KitGrid& g, int row, int col, char32_t ch, uint8_t attr, uint8_t style = 0) {
  if (row < gClip.top || row >= gClip.bottom || col < gClip.left || col >= gClip.right) return;
  GridAt(g, row, col) = KitCell{ch, attr, style};
}

bool Overlaps(const KitRect& a, const KitRect& b) {
  return a.top < b.bottom && b.top < a.bottom && a.left < b.right && b.left < a.right;
}

// The window's cells on the screen, its frame included (clipped to the screen).
KitRect OuterRect(const KitWindow* w) {
  int margin = w->Framed() ? 1 : 0;
  KitRect r{w->row - margin, w->col - margin, w->row + w->rows + margin, w->col + w->cols + margin};
  r.top = std::max(r.top, 0);
  r.left = std::max(r.left, 0);
  r.bottom = std::min(r.bottom, kKitScreenRows);
  r.right = std::min(r.right, kKitScreenCols);
  return r;
}

// A frame whose outer corners are (top, left) and (top + height - 1, left + width - 1).
void DrawFrame(KitGrid& g, int top, int left, int height, int width, KitBorder kind,
               uint8_t attr, const std::u32string& title) {
  FrameChars f = CharsFor(kind);
  int bottom = top + height - 1, right = left + width - 1;
  for (int c = left + 1; c < right; ++c) {
    Put(g, top, c, f.top, attr);
    Put(g, bottom, c, f.bottom, attr);
  }
  for (int r = top + 1; r < bottom; ++r) {
    Put(g, r, left, f.left, attr);
    Put(g, r, right, f.right, attr);
  }
  Put(g, top, left, f.topLeft, attr);
  Put(g, top, right, f.topRight, attr);
  Put(g, bottom, left, f.bottomLeft, attr);
  Put(g, bottom, right, f.bottomRight, attr);
  int room = width - 2;
  if (title.empty() || room <= 0) return;
  std::u32string shown = title.substr(0, room);
  int start = left + 1 + (room - static_cast<int>(shown.size())) / 2;
  for (size_t i = 0; i < shown.size(); ++i) Put(g, top, start + static_cast<int>(i), shown[i], attr);
}

void FillRect(KitGrid& g, int top, int left, int height, int width, uint8_t attr) {
  int fromRow = std::max(top, gClip.top), toRow = std::min(top + height, gClip.bottom);
  int fromCol = std::max(left, gClip.left), toCol = std::min(left + width, gClip.right);
  for (int r = fromRow; r < toRow; ++r) {
    for (int c = fromCol; c < toCol; ++c) GridAt(g, r, c) = KitCell{U' ', attr};
  }
}

const KitRunFrame* InnermostRun() {
  const KitState& kit = Kit();
  return kit.runs.empty() ? nullptr : kit.runs.back();
}

// The window whose current item takes keys now (an open pull-down, else the loop's window).
const KitWindow* KeyWindow() {
  const KitRunFrame* f = InnermostRun();
  if (!f) return nullptr;
  return f->openPullDown ? f->openPullDown : f->current;
}

// The cell of an item that the hidden cursor marks: its first character that is not a blank.
int FocusCell(const std::u32string& cells) {
  size_t first = cells.find_first_not_of(U' ');
  return first == std::u32string::npos ? 0 : static_cast<int>(first);
}

// Draws the part of the window that lies inside the clip.
void DrawWindow(KitGrid& g, const KitWindow* w) {
  if (!Overlaps(OuterRect(w), gClip)) return;
  if (w->Framed()) {
    DrawFrame(g, w->row - 1, w->col - 1, w->rows + 2, w->cols + 2, w->border, w->borderAttr,
              w->title);
  }
  int fromRow = std::max(0, gClip.top - w->row), toRow = std::min(w->rows, gClip.bottom - w->row);
  int fromCol = std::max(0, gClip.left - w->col), toCol = std::min(w->cols, gClip.right - w->col);
  for (int r = fromRow; r < toRow; ++r) {
    int source = w->scrollRow + r;
    KitCell* out = &GridAt(g, w->row + r, w->col);
    if (source >= 0 && source < static_cast<int>(w->text.size())) {
      const std::vector<KitCell>& line = w->text[source];
      for (int c = fromCol; c < toCol; ++c) out[c] = line[c];
    } else {
      for (int c = fromCol; c < toCol; ++c) out[c] = KitCell{U' ', w->attr};
    }
  }
  bool active = WindowIsActive(w);
  bool takesKeys = KeyWindow() == w;
  for (int i = 0; i < static_cast<int>(w->items.size()); ++i) {
    const KitItem& item = w->items[i];
    int r = item.row - w->scrollRow;
    if (r < fromRow || r >= toRow) continue;
    if (item.col >= toCol || item.col + item.Width() <= fromCol) continue;
    bool under = active && i == w->current;
    std::u32string cells = ItemCells(item, under && takesKeys);
    uint8_t attr = under ? w->selectedAttr : item.attr;
    // The hot key's letter is underlined, so it shows in every colour scheme, monochrome too.
    for (int k = 0; k < item.Width() && item.col + k < w->cols; ++k) {
      uint8_t style = k == item.hotKey ? kCellUnderline : 0;
      if (item.col + k >= 0) Put(g, w->row + r, w->col + item.col + k, cells[k], attr, style);
    }
  }
}

bool IsOpenPullDown(const KitWindow* w) {
  for (const KitRunFrame* f : Kit().runs) {
    if (f->openPullDown == w) return true;
  }
  return false;
}

// Whether the composition draws the window: shown ones in their stacking place, an open
// pull-down above all of them.
bool Drawn(const KitWindow* w) { return w->shown || IsOpenPullDown(w); }

// Where the cursor stands: on the item under the cursor of the window that takes the keys, when
// that window is drawn and the item is in its visible rows.
KitCursor FocusCursor() {
  const KitWindow* w = KeyWindow();
  if (!w || !Drawn(w)) return KitCursor{};
  const KitItem* item = w->CurrentItem();
  if (!item) return KitCursor{};
  int r = item->row - w->scrollRow;
  if (r < 0 || r >= w->rows) return KitCursor{};
  int editing = FieldCursorCell(*item);
  int cell = editing >= 0 ? editing : FocusCell(ItemCells(*item, true));
  cell = std::min(cell, w->cols - 1 - item->col);
  if (item->col + cell < 0) return KitCursor{};
  return KitCursor{w->row + r, w->col + item->col + cell, editing >= 0};
}

void DrawPromptRow(KitGrid& g) {
  const KitState& kit = Kit();
  std::u32string text = kit.promptMessage;
  uint8_t attr = kit.promptAttr;
  const KitWindow* w = KeyWindow();
  if (text.empty() && w) {
    const KitItem* item = w->CurrentItem();
    if (item && item->bound && !item->binding.prompt.empty()) {
      text = VisibleText(DecodeUtf8(item->binding.prompt));
      attr = w->attr;
    }
  }
  if (text.empty()) return;
  FillRect(g, kKitPromptRow, 0, 1, kKitScreenCols, attr);
  for (int c = 0; c < static_cast<int>(text.size()) && c < kKitScreenCols; ++c) {
    Put(g, kKitPromptRow, c, text[c], attr);
  }
}

// Composes the cells inside clip from the windows (in stacking order), the open pull-downs and
// the prompt row; the cells outside keep what they hold.
void ComposeInside(KitGrid& grid, const KitRect& clip) {
  gClip = clip;
  FillRect(grid, clip.top, clip.left, clip.bottom - clip.top, clip.right - clip.left, 0x07);
  const KitState& kit = Kit();
  // Over a terminal window the screen is drawn only where a window lies above it: those made
  // after it, and the window that takes the keys (a menu bar opened from it).
  const KitWindow* under = ShownTerminalWindow();
  if (under) {
    for (int r = clip.top; r < clip.bottom; ++r) {
      for (int c = clip.left; c < clip.right; ++c) GridAt(grid, r, c).style = kCellSeeThrough;
    }
  }
  for (const auto& w : kit.windows) {
    if (!w->shown || IsOpenPullDown(w.get()) || w->terminal) continue;
    if (under && w->id < under->id && KeyWindow() != w.get()) continue;
    DrawWindow(grid, w.get());
  }
  // An open pull-down lies above every window, also above a bar created after it.
  for (const KitRunFrame* f : kit.runs) {
    if (f->openPullDown) DrawWindow(grid, f->openPullDown);
  }
  if (clip.bottom > kKitPromptRow && clip.top <= kKitPromptRow) DrawPromptRow(grid);
  gClip = kWholeScreen;
}

}  // namespace

bool WindowIsActive(const KitWindow* w) {
  const KitRunFrame* f = InnermostRun();
  return f && (f->current == w || f->openPullDown == w || f->pullDownBar == w);
}

void ComposeScreen(KitGrid& grid, KitCursor& cursor) {
  ComposeInside(grid, kWholeScreen);
  cursor = FocusCursor();
}

const KitWindow* ShownTerminalWindow() {
  const KitState& kit = Kit();
  for (auto it = kit.windows.rbegin(); it != kit.windows.rend(); ++it) {
    if ((*it)->terminal && (*it)->shown) return it->get();
  }
  return nullptr;
}

// Without a terminal window the screen goes out as it is; with one, the terminal window's
// cells with the screen's drawn cells laid over them in their place.
void ShowComposed(const KitGrid& grid, const KitCursor& cursor) {
  KitState& kit = Kit();
  const KitWindow* under = ShownTerminalWindow();
  if (!under) {
    kit.backend->Show(grid.data(), kKitScreenRows, kKitScreenCols, cursor, false);
    return;
  }
  int rows = 0, cols = 0;
  kit.backend->TerminalSize(rows, cols);
  rows = std::max(rows, 1);
  cols = std::max(cols, 1);
  static std::vector<KitCell> frame;
  frame.assign(size_t(rows) * size_t(cols), KitCell{U' ', under->attr});
  for (int r = 0; r < rows && r < static_cast<int>(under->text.size()); ++r) {
    const std::vector<KitCell>& line = under->text[r];
    std::copy_n(line.begin(), std::min<size_t>(line.size(), size_t(cols)), frame.begin() + size_t(r) * size_t(cols));
  }
  ScreenPlace place = ScreenPlace::For(rows, cols);
  for (int r = 0; r < kKitScreenRows; ++r) {
    int tr = place.TerminalRow(r);
    if (tr < 0 || tr >= rows) continue;
    for (int c = 0; c < kKitScreenCols; ++c) {
      const KitCell& cell = grid[size_t(r) * kKitScreenCols + size_t(c)];
      int tc = place.TerminalCol(c);
      if (!(cell.style & kCellSeeThrough) && tc < cols) frame[size_t(tr) * size_t(cols) + size_t(tc)] = cell;
    }
  }
  KitCursor onTerminal;
  if (KeyWindow() == under) {
    onTerminal = KitCursor{std::clamp(under->cursorRow, -1, rows - 1), std::clamp(under->cursorCol, -1, cols - 1), false};
    if (onTerminal.row < 0 || onTerminal.col < 0) onTerminal = KitCursor{};
  } else if (cursor.row >= 0) {
    onTerminal = KitCursor{place.TerminalRow(cursor.row), place.TerminalCol(cursor.col), cursor.shown};
    if (onTerminal.row < 0) onTerminal = KitCursor{};
  }
  kit.backend->Show(frame.data(), rows, cols, onTerminal, true);
}

void MarkDirty() { Kit().dirty = true; }

void MarkWindowDirty(const KitWindow* w) {
  KitState& kit = Kit();
  if (!Drawn(w)) return;
  if (const KitWindow* under = ShownTerminalWindow()) {
    // A window hidden beneath the terminal window changes nothing that shows; otherwise the
    // frame is made whole.
    if (w->id < under->id && KeyWindow() != w) return;
    kit.dirty = true;
    return;
  }
  kit.dirtyRect.Add(OuterRect(w));
  // The prompt row shows the prompt of the item under the cursor of this window.
  if (KeyWindow() == w) kit.dirtyRect.Add(KitRect{kKitPromptRow, 0, kKitPromptRow + 1, kKitScreenCols});
}

// Only what changed is composed again: while playing, the counter and the level meter change
// and the rest of the screen stays.
void FlushScreen(bool force) {
  KitState& kit = Kit();
  if (!kit.backend) return;
  bool redraw = force || kit.backend->NeedsRedraw();
  if (!kit.dirty && kit.dirtyRect.Empty() && !redraw) return;
  KitRect part = kit.dirty || redraw || ShownTerminalWindow() ? kWholeScreen : kit.dirtyRect;
  ComposeInside(kit.composed, part);
  kit.cursor = FocusCursor();
  // The screen shows the composition; text written straight to the screen (KitWriteDirect,
  // which moves the direct place) goes at the next flush, wherever it stands.
  bool directText = kit.directRow != 0 || kit.directCol != 0;
  if (directText) part = kWholeScreen;
  size_t from = size_t(part.top) * kKitScreenCols, to = size_t(part.bottom) * kKitScreenCols;
  std::copy(kit.composed.begin() + from, kit.composed.begin() + to, kit.shown.begin() + from);
  ShowComposed(kit.shown, kit.cursor);
  kit.dirty = false;
  kit.dirtyRect = KitRect{};
}

void ExplodeWindow(KitWindow* w) {
  KitState& kit = Kit();
  int margin = w->Framed() ? 1 : 0;
  int top = w->row - margin, left = w->col - margin;
  int height = w->rows + 2 * margin, width = w->cols + 2 * margin;
  KitBorder kind = w->Framed() ? w->border : KitBorder::Single;
  for (int step = 1; step <= 3; ++step) {
    int h = std::max(2, height * step / 3), wd = std::max(2, width * step / 3);
    int t = top + (height - h) / 2, l = left + (width - wd) / 2;
    KitGrid g;
    KitCursor cursor;
    ComposeScreen(g, cursor);
    FillRect(g, t, l, h, wd, w->attr);
    DrawFrame(g, t, l, h, wd, kind, w->borderAttr, U"");
    ShowComposed(g, KitCursor{});
    if (step < 3) kit.backend->Pause(1);
  }
}

void SetPromptMessage(const std::string& text, uint8_t attr) {
  Kit().promptMessage = VisibleText(DecodeUtf8(text));
  Kit().promptAttr = attr;
  MarkDirty();
}

void ClearPromptText() {
  if (Kit().promptMessage.empty()) return;
  Kit().promptMessage.clear();
  MarkDirty();
}

KitCursor KitCursorPlace() { return FocusCursor(); }
