// The headless backend: an 80 x 25 grid and a key script, for tests.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_internal.h"

namespace {

// Stands in for a terminal by playing a script of keys, idle turns and mouse events and by keeping
// the last frame shown in a grid. The push functions append to the script, the kit's waits and
// reads consume it from the front through Take, and Show replaces the grid that the query
// functions read. Mouse entries also write the click place into the shared kit state before their
// key is returned. The headless backend has to be open first: without it pushes are dropped and
// queries give neutral values.
constexpr int kMostKeysFromEmptyScript = 10000;

// Key entries use key, Idle entries use count, and the mouse kinds use row and col; the other
// fields stay 0.
struct ScriptEntry {
  enum class Kind { Key, Idle, Click, Release, WheelUp, WheelDown } kind;
  int key = 0;
  int count = 0;
  int row = 0, col = 0;
};

class HeadlessBackend : public KitBackend {
 public:
  std::deque<ScriptEntry> script;
  std::vector<KitCell> grid = std::vector<KitCell>(size_t(kKitScreenRows) * kKitScreenCols);
  int gridRows = kKitScreenRows, gridCols = kKitScreenCols;
  int terminalRows = kKitScreenRows, terminalCols = kKitScreenCols;
  KitCursor cursor;
  bool mono = false;
  bool tooSmall = false;
  bool redraw = false;
  int paused = 0;
  int framesShown = 0;
  int emptyReads = 0;
  std::function<int()> outOfKeys;
  std::function<void(int)> idleWait;

  // Takes over the size as well as the cells, since a frame may cover more than the 80 x 25
  // screen; the lookups depend on gridRows and gridCols matching the grid.
  void Show(const KitCell* cells, int rows, int cols, const KitCursor& c, bool) override {
    grid.assign(cells, cells + size_t(rows) * size_t(cols));
    gridRows = rows;
    gridCols = cols;
    cursor = c;
    redraw = false;
    ++framesShown;
  }

  // Never sleeps: an idle turn returns kKeyNone at once, and the listener is given the timeout
  // that would have been waited.
  int WaitKey(int timeoutMs) override {
    int key = Take(true);
    if (key == kKeyNone && idleWait) idleWait(timeoutMs);
    return key;
  }

  // Polling changes the script: mouse entries at the front are thrown away, and each poll that
  // meets an Idle entry uses up one of its turns. An idle count of 2 thus answers false twice
  // before the next entry is looked at.
  bool KeyWaiting() override {
    while (!script.empty()) {
      ScriptEntry& e = script.front();
      if (e.kind == ScriptEntry::Kind::Key) return true;
      if (e.kind != ScriptEntry::Kind::Key && e.kind != ScriptEntry::Kind::Idle) {
        script.pop_front();
        continue;
      }
      if (--e.count <= 0) script.pop_front();
      return false;
    }
    return true;  // an empty script answers with its out-of-keys key
  }

  // Reads past mouse events, though Take has already recorded their click places.
  int ReadKey() override {
    for (;;) {
      int key = Take(false);
      if (!IsMouseKey(key)) return key;
    }
  }

  void Pause(int hundredths) override { paused += hundredths; }
  bool Monochrome() override { return mono; }
  bool TooSmall() override { return tooSmall; }
  bool NeedsRedraw() override { return redraw; }
  void TerminalSize(int& rows, int& cols) override {
    rows = terminalRows;
    cols = terminalCols;
  }

 private:
  int Take(bool idleWaits) {
    while (!script.empty()) {
      ScriptEntry e = script.front();
      switch (e.kind) {
        case ScriptEntry::Kind::Idle:
          // For WaitKey an entry with count 3 gives three idle turns and goes with the third. For
          // ReadKey the whole entry is dropped at once, because a blocking read has no idle result
          // to return.
          if (!idleWaits || --script.front().count <= 0) script.pop_front();
          if (idleWaits) return kKeyNone;
          break;
        case ScriptEntry::Kind::Key:
          script.pop_front();
          emptyReads = 0;
          return e.key;
        case ScriptEntry::Kind::Click:
        case ScriptEntry::Kind::Release:
        case ScriptEntry::Kind::WheelUp:
        case ScriptEntry::Kind::WheelDown:
          script.pop_front();
          emptyReads = 0;
          PlaceClick(e.row, e.col);
          switch (e.kind) {
            case ScriptEntry::Kind::Click: return kKeyMouseClick;
            case ScriptEntry::Kind::Release: return kKeyMouseRelease;
            case ScriptEntry::Kind::WheelUp: return kKeyWheelUp;
            default: return kKeyWheelDown;
          }
      }
    }
    // Counts reads in a row that find the script empty; a scripted key or mouse event starts the
    // count again. The 10000th such read still gets an answer and the next one aborts, so a
    // program that loops on the out-of-keys key ends instead of hanging the test.
    if (++emptyReads > kMostKeysFromEmptyScript) {
      std::fputs("headless kit: the key script ran out and the program keeps asking\n", stderr);
      std::abort();
    }
    return outOfKeys ? outOfKeys() : kKeyEscape;
  }

  // The grid shows the 80 x 25 screen, or the whole terminal while a terminal window is up:
  // a scripted place is a cell of what the grid shows.
  void PlaceClick(int row, int col) {
    KitState& kit = Kit();
    kit.clickTerminalRow = row;
    kit.clickTerminalCol = col;
    kit.clickOnScreen = true;
    if (!ShownTerminalWindow()) {
      kit.clickRow = row;
      kit.clickCol = col;
      return;
    }
    int r = 0, c = 0;
    // With a terminal window up, the place is a terminal cell and has to be translated to the
    // screen. clickOnScreen records whether it fell on the screen, while the clamp keeps clickRow
    // and clickCol valid indexes either way.
    kit.clickOnScreen = ScreenPlace::For(terminalRows, terminalCols).ScreenCell(row, col, r, c);
    kit.clickRow = std::clamp(r, 0, kKitScreenRows - 1);
    kit.clickCol = std::clamp(c, 0, kKitScreenCols - 1);
  }
};

HeadlessBackend* Headless() {
  KitState& kit = Kit();
  // The cast holds because KitOpenHeadless sets the flag together with a HeadlessBackend, and
  // closing clears it along with the backend.
  return kit.headless ? static_cast<HeadlessBackend*>(kit.backend.get()) : nullptr;
}

bool OnGrid(int row, int col) {
  HeadlessBackend* h = Headless();
  return h && row >= 0 && row < h->gridRows && col >= 0 && col < h->gridCols;
}

// Callers check OnGrid first, as neither the backend pointer nor the index is tested here. Cells
// are stored row by row: in an 80-column grid, row 2, column 5 is index 165.
const KitCell& CellAt(int row, int col) {
  HeadlessBackend* h = Headless();
  return h->grid[size_t(row) * size_t(h->gridCols) + size_t(col)];
}

void Push(ScriptEntry e) {
  if (HeadlessBackend* h = Headless()) h->script.push_back(e);
}

}  // namespace

// The headless backend is part of the test library only; the program never opens it.
bool KitOpenHeadless() {
  KitState& kit = Kit();
  KitCloseDisplay();
  SetKitLocale();
  ResetKitState();
  kit.backend = std::make_unique<HeadlessBackend>();
  kit.headless = true;
  FlushScreen(true);
  return true;
}

void KitHeadlessPushKey(int key) { Push({ScriptEntry::Kind::Key, key}); }

void KitHeadlessPushKeys(std::initializer_list<int> keys) {
  for (int key : keys) KitHeadlessPushKey(key);
}

void KitHeadlessPushText(const std::string& text) {
  for (char32_t c : DecodeUtf8(text)) KitHeadlessPushKey(KitCharKey(c));
}

void KitHeadlessPushIdle(int count) {
  if (count > 0) Push({ScriptEntry::Kind::Idle, 0, count});
}

void KitHeadlessPushClick(int row, int col) {
  Push({ScriptEntry::Kind::Click, 0, 0, row, col});
}

void KitHeadlessPushRelease(int row, int col) {
  Push({ScriptEntry::Kind::Release, 0, 0, row, col});
}

void KitHeadlessPushWheel(int row, int col, bool up) {
  Push({up ? ScriptEntry::Kind::WheelUp : ScriptEntry::Kind::WheelDown, 0, 0, row, col});
}

void KitHeadlessPushUserGone() {
  // The signal is set at once, but the program ends only when KitReadKey takes the queued key;
  // EndForGoneUser then raises this signal.
  Kit().goneSignal = SIGHUP;
  KitHeadlessPushKey(kKeyUserGone);
}

int KitHeadlessKeysLeft() {
  HeadlessBackend* h = Headless();
  return h ? static_cast<int>(h->script.size()) : 0;
}

void KitHeadlessSetOutOfKeys(std::function<int()> source) {
  if (HeadlessBackend* h = Headless()) h->outOfKeys = std::move(source);
}

void KitHeadlessSetIdleWaitListener(std::function<void(int)> listener) {
  if (HeadlessBackend* h = Headless()) h->idleWait = std::move(listener);
}

// Cells off the grid are skipped, not padded, so the text can cover fewer cells than asked for; it
// is UTF-8, so its byte length may differ from the cell count.
std::string KitHeadlessText(int row, int col, int cells) {
  HeadlessBackend* h = Headless();
  std::string out;
  for (int c = col; h && c < col + cells; ++c) {
    if (OnGrid(row, c)) out += EncodeUtf8(CellAt(row, c).ch);
  }
  return out;
}

std::string KitHeadlessRowText(int row) {
  HeadlessBackend* h = Headless();
  return KitHeadlessText(row, 0, h ? h->gridCols : kKitScreenCols);
}

char32_t KitHeadlessChar(int row, int col) {
  HeadlessBackend* h = Headless();
  return h && OnGrid(row, col) ? CellAt(row, col).ch : 0;
}

uint8_t KitHeadlessAttr(int row, int col) {
  HeadlessBackend* h = Headless();
  return h && OnGrid(row, col) ? CellAt(row, col).attr : 0;
}

bool KitHeadlessUnderlined(int row, int col) {
  HeadlessBackend* h = Headless();
  return h && OnGrid(row, col) && (CellAt(row, col).style & kCellUnderline) != 0;
}

int KitHeadlessCursorRow() {
  HeadlessBackend* h = Headless();
  return h && h->cursor.shown ? h->cursor.row : -1;
}

int KitHeadlessCursorCol() {
  HeadlessBackend* h = Headless();
  return h && h->cursor.shown ? h->cursor.col : -1;
}

// Gives the position even while the cursor is hidden, where KitHeadlessCursorRow returns -1.
int KitHeadlessPlacedCursorRow() {
  HeadlessBackend* h = Headless();
  return h ? h->cursor.row : -1;
}

int KitHeadlessPlacedCursorCol() {
  HeadlessBackend* h = Headless();
  return h ? h->cursor.col : -1;
}

void KitHeadlessSetMonochrome(bool mono) {
  if (HeadlessBackend* h = Headless()) h->mono = mono;
}

int KitHeadlessPausedHundredths() {
  HeadlessBackend* h = Headless();
  return h ? h->paused : 0;
}

int KitHeadlessFramesShown() {
  HeadlessBackend* h = Headless();
  return h ? h->framesShown : 0;
}

// Only records the new size and asks for a redraw; the grid keeps its old cells and dimensions
// until the next Show, which also clears the request.
void KitHeadlessResize(int rows, int cols) {
  if (HeadlessBackend* h = Headless()) {
    h->tooSmall = rows < kKitLeastTerminalRows || cols < kKitLeastTerminalCols;
    h->terminalRows = rows;
    h->terminalCols = cols;
    h->redraw = true;
  }
}
