// The modal input loop: keys, items, fields, pull-downs and mouse clicks.
#include <algorithm>

#include "platform/kit/kit_internal.h"

namespace {

// Runs nest when a handler or action starts another KitRun; the last one pushed is the one now
// taking keys. Null outside any run.
KitRunFrame* Innermost() {
  KitState& kit = Kit();
  return kit.runs.empty() ? nullptr : kit.runs.back();
}

// While a pull-down is open, f.current still names the window below it, so code that wants the
// receiver of keys has to ask here.
KitWindow* KeyWindowOf(KitRunFrame& f) { return f.openPullDown ? f.openPullDown : f.current; }

int ItemCountOf(const KitWindow* w) { return static_cast<int>(w->items.size()); }

bool IsMenuBar(const KitWindow* w) {
  return std::any_of(w->items.begin(), w->items.end(), [](const KitItem& i) {
    return i.binding.kind == KitItemKind::PullDown;
  });
}

// The check for emptiness is needed because all_of is true for a window without items.
bool IsList(const KitWindow* w) {
  return !w->items.empty() && std::all_of(w->items.begin(), w->items.end(), [](const KitItem& i) {
    return i.binding.kind == KitItemKind::Entry;
  });
}

// Only records the outcome; the loop in KitRun stops when it next looks at f.ended. A null window
// means there is none left to report as chosen.
void End(KitRunFrame& f, int result, KitWindow* in) {
  f.ended = true;
  f.result = result;
  f.endedIn = in;
}

// Scrolls just far enough to show the item. With 5 rows and scrollRow 0, an item on row 7 gives 7
// - 5 + 1 = 3, so rows 3 to 7 show.
void ScrollToCurrent(KitWindow* w) {
  const KitItem* item = w->CurrentItem();
  if (!item) return;
  if (item->row < w->scrollRow) w->scrollRow = item->row;
  if (item->row >= w->scrollRow + w->rows) w->scrollRow = item->row - w->rows + 1;
}

// Loads the item under the cursor for editing and tells the window's highlight hook.
void EnterItem(KitWindow* w) {
  KitItem* item = w->CurrentItem();
  if (!item) return;
  if (item->IsField()) EnterField(*item);
  ScrollToCurrent(w);
  MarkDirty();
  if (w->highlightHook) {
    auto hook = w->highlightHook;  // the hook may replace itself
    // The hook gets the item number counted from 1. It is called last, so nothing here reads w
    // once it has run.
    hook(w, w->current + 1);
  }
}

// Stores the field under the cursor of w and runs its leave hook. False when the value was
// refused (the cursor must stay); hookResult gets the hook's result.
bool LeaveItem(KitWindow* w, int& hookResult) {
  hookResult = 0;
  KitItem* item = w->CurrentItem();
  if (!item || !item->IsField()) return true;
  std::string refusal;
  if (!StoreField(*item, refusal)) {
    SetPromptMessage(refusal, w->attr);
    return false;
  }
  if (item->binding.onLeave) {
    auto hook = item->binding.onLeave;  // the hook may destroy the window
    hookResult = hook();
  }
  return true;
}

// Moves the cursor of w (the window taking keys) to item index. False when it stayed.
bool MoveToItem(KitRunFrame& f, KitWindow* w, int index) {
  if (w->items.empty()) return false;
  index = std::clamp(index, 0, ItemCountOf(w) - 1);
  // Staying on the same item counts as success but stores nothing and runs neither the leave nor
  // the highlight hook.
  if (index == w->current) return true;
  int hookResult = 0;
  if (!LeaveItem(w, hookResult)) return false;
  // A nonzero result from the leave hook ends the whole run with that result, and the cursor does
  // not move.
  if (hookResult != 0) {
    End(f, hookResult, w);
    return false;
  }
  // The leave hook may have destroyed the window, so this check must come before w is touched
  // again.
  if (!WindowAlive(w)) return false;
  w->current = index;
  EnterItem(w);
  return true;
}

void ClosePullDown(KitRunFrame& f) {
  if (!f.openPullDown) return;
  f.openPullDown->shown = false;
  f.openPullDown = nullptr;
  f.pullDownBar = nullptr;
  MarkDirty();
}

void OpenPullDown(KitRunFrame& f, KitWindow* bar, int title) {
  KitWindow* pd = bar->items[title].binding.pullDown;
  if (!WindowAlive(pd)) return;
  ClosePullDown(f);
  // The pull-down starts below the bar, one row lower when either has a frame. For a bar on row 0
  // and a framed pull-down this gives row 2, which leaves row 1 for the frame.
  int row = bar->row + 1 + ((bar->Framed() || pd->Framed()) ? 1 : 0);
  PlaceWindow(pd, row, bar->col + bar->items[title].col);
  pd->shown = true;
  // Each opening starts on the first item, wherever the cursor was last time; -1 stands for no
  // item.
  pd->current = pd->items.empty() ? -1 : 0;
  f.openPullDown = pd;
  f.pullDownBar = bar;
  EnterItem(pd);
}

void MoveToWindow(KitRunFrame& f, KitWindow* target) {
  ClosePullDown(f);
  if (target == f.current) return;
  if (WindowAlive(f.current)) {
    int hookResult = 0;
    // When the old window's field refuses its value, f.current stays as it was. HandleClick
    // compares it with its target to notice this.
    if (!LeaveItem(f.current, hookResult)) return;
    if (hookResult != 0) {
      End(f, hookResult, f.current);
      return;
    }
  }
  f.current = target;
  if (!target->shown) KitPaint(target);
  if (target->current < 0 && !target->items.empty()) target->current = 0;
  EnterItem(target);
}

void ApplyPendingMove(KitRunFrame& f) {
  // Entering a window runs its highlight hook, which may ask for another move through KitMoveTo.
  // The request is cleared before it is carried out, so a new one made meanwhile is kept and
  // served by the next round.
  while (f.pendingMove && !f.ended) {
    KitWindow* target = f.pendingMove;
    f.pendingMove = nullptr;
    if (WindowAlive(target)) MoveToWindow(f, target);
  }
}

bool IsLastField(const KitWindow* w, int index) {
  for (int i = index + 1; i < ItemCountOf(w); ++i) {
    if (w->items[i].IsField()) return false;
  }
  return true;
}

// Enter (or a click) on the item under the cursor of w.
void SelectItem(KitRunFrame& f, KitWindow* w, int key) {
  KitItem* item = w->CurrentItem();
  if (!item || !item->bound) return;
  int index = w->current;
  switch (item->binding.kind) {
    case KitItemKind::Action: {
      if (f.openPullDown == w) ClosePullDown(f);  // the menu closes before its command runs
      // Action and value are copied out before the call, so the item is not read again after the
      // action has run. A result of 0 keeps the run going.
      auto action = item->binding.action;
      int value = item->binding.value;
      int result = action ? action(value) : 0;
      if (result != 0) End(f, result, w);
      break;
    }
    case KitItemKind::PullDown:
      // A pull-down is never f.current's own window here, so a title inside an open pull-down
      // opens nothing further.
      if (f.current == w) OpenPullDown(f, w, index);
      break;
    // Results count items from 1, which keeps 0 free for a cancelled run.
    case KitItemKind::Entry: End(f, index + 1, w); break;
    default:  // a field: a click only puts the cursor there
      if (key == kKeySelect) break;
      // Enter on a field moves on to the next field, passing over other items. The search below
      // needs no bound because IsLastField has just found that a later field exists.
      if (!IsLastField(w, index)) {
        int next = index + 1;
        while (!w->items[next].IsField()) ++next;
        MoveToItem(f, w, next);
        break;
      }
      std::string refusal;
      // Enter on the last field completes the form: a refused value keeps the run open with its
      // message, an accepted one ends it. The leave hook is not called here; FinishRun does that.
      if (!StoreField(*item, refusal)) {
        SetPromptMessage(refusal, w->attr);
        break;
      }
      End(f, index + 1, w);
  }
}

bool SelectByHotKey(KitRunFrame& f, KitWindow* w, int key) {
  char32_t c = KitKeyChar(key);
  if (!c) return false;
  for (int i = 0; i < ItemCountOf(w); ++i) {
    const KitItem& item = w->items[i];
    if (item.hotKey < 0 || FoldCase(item.cells[item.hotKey]) != FoldCase(c)) continue;
    // The first matching item uses up the key even when the move to it is refused, so the key is
    // not tried as anything else.
    if (MoveToItem(f, w, i)) SelectItem(f, w, key);
    return true;
  }
  return false;
}

// Steps the cursor by delta items, wrapping around except in lists.
void StepItem(KitRunFrame& f, KitWindow* w, int delta) {
  int n = ItemCountOf(w);
  if (n == 0) return;
  int to = w->current + delta;
  if (IsList(w)) to = std::clamp(to, 0, n - 1);
  else to = ((to % n) + n) % n;
  MoveToItem(f, w, to);
}

void NeighbourPullDown(KitRunFrame& f, int direction) {
  // Kept in a local because ClosePullDown clears f.pullDownBar before the next title is opened.
  KitWindow* bar = f.pullDownBar;
  int n = ItemCountOf(bar);
  // Counting up to n comes back round to the starting title, so a bar with a single pull-down
  // reopens that one.
  for (int k = 1; k <= n; ++k) {
    int i = ((bar->current + direction * k) % n + n) % n;
    if (bar->items[i].binding.kind != KitItemKind::PullDown) continue;
    ClosePullDown(f);
    bar->current = i;
    EnterItem(bar);
    OpenPullDown(f, bar, i);
    return;
  }
}

void PullDownKey(KitRunFrame& f, KitWindow* pd, int key) {
  switch (key) {
    case kKeyUp:
    case kKeyShiftTab: StepItem(f, pd, -1); break;
    case kKeyDown:
    case kKeyTab: StepItem(f, pd, 1); break;
    case kKeyHome: MoveToItem(f, pd, 0); break;
    case kKeyEnd: MoveToItem(f, pd, ItemCountOf(pd) - 1); break;
    case kKeyLeft: NeighbourPullDown(f, -1); break;
    case kKeyRight: NeighbourPullDown(f, 1); break;
    default: SelectByHotKey(f, pd, key);
  }
}

void WindowKey(KitRunFrame& f, KitWindow* w, int key) {
  if (SelectByHotKey(f, w, key)) return;
  bool bar = IsMenuBar(w);
  switch (key) {
    case kKeyDown:
      // Down on a menu bar opens the title under the cursor, while Up does nothing there.
      if (bar) SelectItem(f, w, key);
      else StepItem(f, w, 1);
      break;
    case kKeyUp:
      if (!bar) StepItem(f, w, -1);
      break;
    case kKeyTab:
    case kKeyRight: StepItem(f, w, 1); break;
    case kKeyShiftTab:
    case kKeyLeft: StepItem(f, w, -1); break;
    case kKeyHome: MoveToItem(f, w, 0); break;
    case kKeyEnd: MoveToItem(f, w, ItemCountOf(w) - 1); break;
    // MoveToItem clamps an index past the end, so paging stops at the last item instead of
    // wrapping.
    case kKeyPageDown: MoveToItem(f, w, w->current + w->rows); break;
    case kKeyPageUp: MoveToItem(f, w, std::max(0, w->current - w->rows)); break;
    default: break;
  }
}

void Dispatch(KitRunFrame& f, int key) {
  KitWindow* w = KeyWindowOf(f);
  bool inPullDown = f.openPullDown == w;
  // Escape with a pull-down open closes only that; the run itself is cancelled, with result 0, by
  // Escape without one.
  if (KitCancelKey(key)) {
    if (inPullDown) ClosePullDown(f);
    else End(f, 0, w);
    return;
  }
  if (key == kKeyEnter || key == kKeySelect) {
    SelectItem(f, w, key);
    return;
  }
  KitItem* item = w->CurrentItem();
  // A field is offered the key before hot keys and cursor movement, so a typed letter goes into
  // the text instead of selecting an item.
  if (item && item->IsField() && FieldKey(*item, key)) {
    MarkDirty();
    return;
  }
  if (inPullDown) PullDownKey(f, w, key);
  else WindowKey(f, w, key);
}

// A window with a lower id than the run's start window takes clicks only while it is the current
// window or the open pull-down.
bool Clickable(const KitRunFrame& f, const KitWindow* w) {
  return w->id >= f.firstClickableId || w == f.current || w == f.openPullDown;
}

bool Covers(const KitWindow* w, int row, int col) {
  int margin = w->Framed() ? 1 : 0;
  return w->shown && row >= w->row - margin && row < w->row + w->rows + margin &&
         col >= w->col - margin && col < w->col + w->cols + margin;
}

// The topmost window at a screen cell: an open pull-down first, then by stacking order.
KitWindow* WindowAt(const KitRunFrame& f, int row, int col) {
  if (f.openPullDown && Covers(f.openPullDown, row, col)) return f.openPullDown;
  const KitState& kit = Kit();
  for (auto it = kit.windows.rbegin(); it != kit.windows.rend(); ++it) {
    if (Covers(it->get(), row, col)) return it->get();
  }
  return nullptr;
}

// Puts a text field's cursor on the input position under a clicked cell.
void PlaceFieldCursor(KitItem& item, int cell) {
  if (!item.TypesText()) return;
  int position = 0;
  // Counts the input cells left of the click. If cell 2 is not one, a click on cell 3 counts cells
  // 0 and 1 and gives position 2. The minimum below keeps the cursor from passing the end of the
  // text.
  for (int i = 0; i < cell && i < item.Width(); ++i) position += item.input[i] ? 1 : 0;
  item.cursor = std::min(item.scroll + position, static_cast<int>(item.buffer.size()));
}

// A press or release no item takes goes to the start window's mouse handler, if it has one.
void OfferMouse(KitRunFrame& f, KitMouse event) {
  if (!WindowAlive(f.start) || !f.start->mouseHandler || f.openPullDown) return;
  // A release is passed on only if its press was offered too, and only once, since the next line
  // clears the flag again.
  if (event == KitMouse::Release && !f.pressOffered) return;
  f.pressOffered = event == KitMouse::Press;
  auto handler = f.start->mouseHandler;
  handler(event, Kit().clickRow, Kit().clickCol);
}

// A click: moves the cursor to the item under it; kKeySelect when there is one.
int HandleClick(KitRunFrame& f) {
  KitState& kit = Kit();
  int row = kit.clickRow, col = kit.clickCol;
  KitWindow* hit = WindowAt(f, row, col);
  if (!hit || !Clickable(f, hit)) {
    OfferMouse(f, KitMouse::Press);
    return kKeyNone;
  }
  // Screen cell to window text: with the window on row 5 scrolled by 3, a click on row 7 means
  // text row 5.
  int textRow = row - hit->row + hit->scrollRow, textCol = col - hit->col;
  int index = -1;
  for (int i = 0; i < ItemCountOf(hit); ++i) {
    const KitItem& item = hit->items[i];
    if (item.row == textRow && textCol >= item.col && textCol < item.col + item.Width()) index = i;
  }
  if (index < 0) {
    OfferMouse(f, KitMouse::Press);
    return kKeyNone;
  }
  if (hit != f.openPullDown) {
    ClosePullDown(f);
    MoveToWindow(f, hit);
    // The move may have been refused by the field being left, or a hook may have ended the run;
    // either way the click selects nothing.
    if (f.current != hit || f.ended) return kKeyNone;
  }
  if (!MoveToItem(f, hit, index)) return kKeyNone;
  PlaceFieldCursor(hit->items[index], textCol - hit->items[index].col);
  MarkDirty();
  return kKeySelect;
}

// Stores the field under the cursor when the loop ends (a refused value is dropped).
void FinishRun(KitRunFrame& f) {
  ClosePullDown(f);
  ClearPromptText();
  if (!WindowAlive(f.current)) return;
  KitItem* item = f.current->CurrentItem();
  if (!item || !item->IsField()) return;
  std::string refusal;
  // Loads the field afresh after a refusal, replacing the rejected text. The leave hook still
  // runs, but its result is ignored because the run's result is already set.
  if (!StoreField(*item, refusal)) EnterField(*item);
  if (item->binding.onLeave) {
    auto hook = item->binding.onLeave;
    hook();
  }
}

// How long a key wait sleeps between two calls of the wait hook when no key comes. A key ends
// the sleep at once; the hook's own work (the transport's tick) runs every 30 ms, so waking
// more often would only cost processor time while the program is idle.
constexpr int kHookIntervalMs = 30;

}  // namespace

int NextKey() {
  KitState& kit = Kit();
  for (;;) {
    if (!kit.fedKeys.empty()) {
      int key = kit.fedKeys.front();
      kit.fedKeys.pop_front();
      return key;
    }
    // Without a backend no key can ever arrive; answering Escape lets waiting loops cancel instead
    // of hanging.
    if (!kit.backend) return kKeyEscape;
    FlushScreen();
    if (kit.waitHook) {
      auto hook = kit.waitHook;
      int key = hook(0, 0);
      if (key != kKeyNone && key != 0) return key;
      // The hook may have fed keys or taken the backend away, so both are checked again before the
      // backend is used.
      if (!kit.fedKeys.empty() || !kit.backend) continue;
      FlushScreen();
    }
    int key = kit.backend->WaitKey(kHookIntervalMs);
    if (key == kKeyUserGone) EndForGoneUser();
    // Keys that arrive while the backend reports TooSmall are thrown away.
    if (key == kKeyNone || kit.backend->TooSmall()) continue;
    return key;
  }
}

int KitRun(KitWindow* start) {
  KitState& kit = Kit();
  if (!kit.backend || !WindowAlive(start)) return 0;
  if (start->items.empty()) {  // nothing to choose: shown, and done at once
    if (!start->shown) KitPaint(start);
    kit.chosen = start;
    return 0;
  }
  KitRunFrame f;
  f.current = start;
  f.start = start;
  f.firstClickableId = start->id;
  // The list holds a pointer to this local frame, so it must be popped before KitRun returns.
  kit.runs.push_back(&f);
  if (!start->shown) KitPaint(start);
  if (start->current < 0 && !start->items.empty()) start->current = 0;
  EnterItem(start);
  ApplyPendingMove(f);
  while (!f.ended) {
    int key = NextKey();
    // The wait hook runs inside NextKey and may have destroyed the window.
    if (!WindowAlive(f.current)) {
      End(f, 0, nullptr);
      break;
    }
    if (key == kKeyMouseRelease) {
      OfferMouse(f, KitMouse::Release);
      continue;
    }
    if (key == kKeyMouseClick) {
      key = HandleClick(f);
      // A click on an item goes on as kKeySelect, through the key handler and then Dispatch, with
      // the cursor already moved.
      if (key == kKeyNone || f.ended) continue;
    }
    ClearPromptText();
    KitWindow* w = KeyWindowOf(f);
    // A copy, so the handler may replace itself or destroy its window while it runs.
    KitKeyHandler handler = w->keyHandler;
    KitWindow* handlerWindow = w;
    if (!handler && f.openPullDown == w && f.pullDownBar) {
      handler = f.pullDownBar->keyHandler;  // a pull-down without a handler borrows its bar's
      handlerWindow = f.pullDownBar;
    }
    if (handler) {
      int handled = handler(handlerWindow, key);
      // Moves the handler asked for take effect even when it reports the key as handled.
      ApplyPendingMove(f);
      if (f.ended) break;
      if (!WindowAlive(f.current)) {
        End(f, 0, nullptr);
        break;
      }
      if (handled) continue;
    }
    Dispatch(f, key);
    ApplyPendingMove(f);
    if (!f.ended && !WindowAlive(f.current)) End(f, 0, nullptr);
  }
  // Runs before the frame is popped, so a leave hook still finds this run as the innermost one.
  FinishRun(f);
  kit.runs.pop_back();
  // Set last, so it replaces whatever a nested run left there.
  kit.chosen = f.endedIn;
  MarkDirty();
  return f.result;
}

KitWindow* KitChosenWindow() { return Kit().chosen; }

void KitSetKeyHandler(KitWindow* w, KitKeyHandler handler) {
  if (WindowAlive(w)) w->keyHandler = std::move(handler);
}

void KitSetMouseHandler(KitWindow* w, KitMouseHandler handler) {
  if (WindowAlive(w)) w->mouseHandler = std::move(handler);
}

void KitSetHighlightHook(KitWindow* w, std::function<void(KitWindow*, int)> hook) {
  if (WindowAlive(w)) w->highlightHook = std::move(hook);
}

// Only notes the request; the run carries it out after the handler or action has returned. Outside
// a run it does nothing.
void KitMoveTo(KitWindow* other) {
  KitRunFrame* f = Innermost();
  if (f && WindowAlive(other)) f->pendingMove = other;
}

// Fed keys are taken in the order given, ahead of the wait hook and the backend.
void KitFeedKey(int key) { Kit().fedKeys.push_back(key); }

int KitCurrentItem(KitWindow* w) { return WindowAlive(w) ? w->current : -1; }

int KitItemCount(KitWindow* w) { return WindowAlive(w) ? ItemCountOf(w) : 0; }

void KitSetCurrentItem(KitWindow* w, int index) {
  if (!WindowAlive(w) || w->items.empty()) return;
  index = std::clamp(index, 0, ItemCountOf(w) - 1);
  KitRunFrame* f = Innermost();
  // Closing the bar's pull-down first can make the bar itself the window taking keys, so the check
  // below sees the new state.
  if (f && f->pullDownBar == w) ClosePullDown(*f);
  if (f && KeyWindowOf(*f) == w) {
    // In the window taking keys this is a real move: the field is stored, hooks run, and a refused
    // value keeps the cursor. In other windows the cursor is simply set, without hooks.
    MoveToItem(*f, w, index);
    return;
  }
  w->current = index;
  ScrollToCurrent(w);
  if (w->shown) MarkDirty();
}

KitWindow* KitCurrentWindow() {
  KitRunFrame* f = Innermost();
  return f ? KeyWindowOf(*f) : nullptr;
}
