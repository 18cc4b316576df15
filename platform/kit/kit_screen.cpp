// Composing the screen from the shown windows (stacking order), the prompt row, and the
// explode effect.
#include <algorithm>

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

void Put(KitGrid& g, int row, int col, char32_t ch, uint8_t attr) {
  if (row < 0 || row >= kKitScreenRows || col < 0 || col >= kKitScreenCols) return;
  GridAt(g, row, col) = KitCell{ch, attr};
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
  for (int r = top; r < top + height; ++r) {
    for (int c = left; c < left + width; ++c) Put(g, r, c, U' ', attr);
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

void DrawWindow(KitGrid& g, const KitWindow* w, KitCursor& cursor) {
  if (w->Framed()) {
    DrawFrame(g, w->row - 1, w->col - 1, w->rows + 2, w->cols + 2, w->border, w->borderAttr,
              w->title);
  }
  for (int r = 0; r < w->rows; ++r) {
    int source = w->scrollRow + r;
    for (int c = 0; c < w->cols; ++c) {
      KitCell cell = source < static_cast<int>(w->text.size()) ? w->text[source][c]
                                                                 : KitCell{U' ', w->attr};
      Put(g, w->row + r, w->col + c, cell.ch, cell.attr);
    }
  }
  bool active = WindowIsActive(w);
  bool takesKeys = KeyWindow() == w;
  for (int i = 0; i < static_cast<int>(w->items.size()); ++i) {
    const KitItem& item = w->items[i];
    int r = item.row - w->scrollRow;
    if (r < 0 || r >= w->rows) continue;
    bool under = active && i == w->current;
    std::u32string cells = ItemCells(item, under && takesKeys);
    uint8_t attr = under ? w->selectedAttr : item.attr;
    for (int k = 0; k < item.Width() && item.col + k < w->cols; ++k) {
      if (item.col + k >= 0) Put(g, w->row + r, w->col + item.col + k, cells[k], attr);
    }
    if (!under || !takesKeys) continue;
    int editing = FieldCursorCell(item);
    int cell = std::min(editing >= 0 ? editing : FocusCell(cells), w->cols - 1 - item.col);
    if (item.col + cell < 0) continue;
    cursor = KitCursor{w->row + r, w->col + item.col + cell, editing >= 0};
  }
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

bool IsOpenPullDown(const KitWindow* w) {
  for (const KitRunFrame* f : Kit().runs) {
    if (f->openPullDown == w) return true;
  }
  return false;
}

}  // namespace

bool WindowIsActive(const KitWindow* w) {
  const KitRunFrame* f = InnermostRun();
  return f && (f->current == w || f->openPullDown == w || f->pullDownBar == w);
}

void ComposeScreen(KitGrid& grid, KitCursor& cursor) {
  grid.fill(KitCell{U' ', 0x07});
  cursor = KitCursor{};
  const KitState& kit = Kit();
  for (const auto& w : kit.windows) {
    if (w->shown && !IsOpenPullDown(w.get())) DrawWindow(grid, w.get(), cursor);
  }
  // An open pull-down lies above every window, also above a bar created after it.
  for (const KitRunFrame* f : kit.runs) {
    if (f->openPullDown) DrawWindow(grid, f->openPullDown, cursor);
  }
  DrawPromptRow(grid);
}

void MarkDirty() { Kit().dirty = true; }

void FlushScreen(bool force) {
  KitState& kit = Kit();
  if (!kit.backend) return;
  if (!kit.dirty && !force && !kit.backend->NeedsRedraw()) return;
  ComposeScreen(kit.shown, kit.cursor);
  kit.backend->Show(kit.shown, kit.cursor);
  kit.dirty = false;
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
    kit.backend->Show(g, KitCursor{});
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

KitCursor KitCursorPlace() {
  static KitGrid scratch;
  KitCursor cursor;
  ComposeScreen(scratch, cursor);
  return cursor;
}
