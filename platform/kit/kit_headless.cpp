// The headless backend: an 80 x 25 grid and a key script, for tests.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_internal.h"

namespace {

constexpr int kMostKeysFromEmptyScript = 10000;

struct ScriptEntry {
  enum class Kind { Key, Idle, Click, Release } kind;
  int key = 0;
  int count = 0;
  int row = 0, col = 0;
};

class HeadlessBackend : public KitBackend {
 public:
  std::deque<ScriptEntry> script;
  KitGrid grid{};
  KitCursor cursor;
  bool mono = false;
  bool tooSmall = false;
  bool redraw = false;
  int paused = 0;
  int framesShown = 0;
  int emptyReads = 0;
  std::function<int()> outOfKeys;
  std::function<void(int)> idleWait;

  void Show(const KitGrid& g, const KitCursor& c) override {
    grid = g;
    cursor = c;
    redraw = false;
    ++framesShown;
  }

  int WaitKey(int timeoutMs) override {
    int key = Take(true);
    if (key == kKeyNone && idleWait) idleWait(timeoutMs);
    return key;
  }

  bool KeyWaiting() override {
    while (!script.empty()) {
      ScriptEntry& e = script.front();
      if (e.kind == ScriptEntry::Kind::Key) return true;
      if (e.kind == ScriptEntry::Kind::Click || e.kind == ScriptEntry::Kind::Release) {
        script.pop_front();
        continue;
      }
      if (--e.count <= 0) script.pop_front();
      return false;
    }
    return true;  // an empty script answers with its out-of-keys key
  }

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

 private:
  int Take(bool idleWaits) {
    while (!script.empty()) {
      ScriptEntry e = script.front();
      switch (e.kind) {
        case ScriptEntry::Kind::Idle:
          if (!idleWaits || --script.front().count <= 0) script.pop_front();
          if (idleWaits) return kKeyNone;
          break;
        case ScriptEntry::Kind::Key:
          script.pop_front();
          emptyReads = 0;
          return e.key;
        case ScriptEntry::Kind::Click:
        case ScriptEntry::Kind::Release:
          script.pop_front();
          emptyReads = 0;
          Kit().clickRow = e.row;
          Kit().clickCol = e.col;
          return e.kind == ScriptEntry::Kind::Click ? kKeyMouseClick : kKeyMouseRelease;
      }
    }
    if (++emptyReads > kMostKeysFromEmptyScript) {
      std::fputs("headless kit: the key script ran out and the program keeps asking\n", stderr);
      std::abort();
    }
    return outOfKeys ? outOfKeys() : kKeyEscape;
  }
};

HeadlessBackend* Headless() {
  KitState& kit = Kit();
  return kit.headless ? static_cast<HeadlessBackend*>(kit.backend.get()) : nullptr;
}

bool OnGrid(int row, int col) {
  return row >= 0 && row < kKitScreenRows && col >= 0 && col < kKitScreenCols;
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

void KitHeadlessPushUserGone() {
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

std::string KitHeadlessText(int row, int col, int cells) {
  HeadlessBackend* h = Headless();
  std::string out;
  for (int c = col; h && c < col + cells; ++c) {
    if (OnGrid(row, c)) out += EncodeUtf8(GridAt(h->grid, row, c).ch);
  }
  return out;
}

std::string KitHeadlessRowText(int row) { return KitHeadlessText(row, 0, kKitScreenCols); }

char32_t KitHeadlessChar(int row, int col) {
  HeadlessBackend* h = Headless();
  return h && OnGrid(row, col) ? GridAt(h->grid, row, col).ch : 0;
}

uint8_t KitHeadlessAttr(int row, int col) {
  HeadlessBackend* h = Headless();
  return h && OnGrid(row, col) ? GridAt(h->grid, row, col).attr : 0;
}

bool KitHeadlessUnderlined(int row, int col) {
  HeadlessBackend* h = Headless();
  return h && OnGrid(row, col) && (GridAt(h->grid, row, col).style & kCellUnderline) != 0;
}

int KitHeadlessCursorRow() {
  HeadlessBackend* h = Headless();
  return h && h->cursor.shown ? h->cursor.row : -1;
}

int KitHeadlessCursorCol() {
  HeadlessBackend* h = Headless();
  return h && h->cursor.shown ? h->cursor.col : -1;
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

void KitHeadlessResize(int rows, int cols) {
  if (HeadlessBackend* h = Headless()) {
    h->tooSmall = rows < kKitLeastTerminalRows || cols < kKitLeastTerminalCols;
    h->redraw = true;
  }
}
