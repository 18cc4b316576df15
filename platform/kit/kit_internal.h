#pragma once
// What the parts of the kit share among themselves: windows, items, the screen grid, the
// backend interface and the kit's state. Not for use outside platform/kit.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/kit/kit.h"

// How a cell is drawn besides its colours.
constexpr uint8_t kCellUnderline = 0x01;  // the marked letter of an item (its hot key)
// A cell of the 80 x 25 screen that no window over a terminal window draws: the terminal
// window shows through it.
constexpr uint8_t kCellSeeThrough = 0x02;

struct KitCell {
  char32_t ch = U' ';
  uint8_t attr = 0x07;
  uint8_t style = 0;       // kCellUnderline or 0
  uint8_t unused[2] = {};  // always zero: cells and rows of cells compare as bytes (memcmp)
  bool operator==(const KitCell&) const = default;
};
static_assert(std::has_unique_object_representations_v<KitCell>, "a cell has no padding bytes");

using KitGrid = std::array<KitCell, kKitScreenRows * kKitScreenCols>;
inline KitCell& GridAt(KitGrid& g, int row, int col) { return g[row * kKitScreenCols + col]; }

// Screen cells from row top and column left up to (not including) row bottom and column right.
struct KitRect {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool Empty() const { return top >= bottom || left >= right; }
  // The smallest rectangle holding both.
  void Add(const KitRect& other) {
    if (other.Empty()) return;
    if (Empty()) {
      *this = other;
      return;
    }
    top = top < other.top ? top : other.top;
    left = left < other.left ? left : other.left;
    bottom = bottom > other.bottom ? bottom : other.bottom;
    right = right > other.right ? right : other.right;
  }
};

// Where the kit's 80 x 25 screen lies on a terminal of at least 80 x 24: centred, except on a
// terminal of 24 rows, where rows 0-22 keep their places, the prompt row takes the last row and
// row 23 (which no window uses) is not shown.
struct ScreenPlace {
  int top = 0, left = 0;
  bool shortTerminal = false;

  static ScreenPlace For(int rows, int cols) {
    ScreenPlace place;
    place.shortTerminal = rows < kKitScreenRows;
    place.top = place.shortTerminal ? 0 : (rows - kKitScreenRows) / 2;
    place.left = cols > kKitScreenCols ? (cols - kKitScreenCols) / 2 : 0;
    return place;
  }
  // The terminal row of a screen row, -1 for the row that is not shown.
  int TerminalRow(int row) const {
    if (!shortTerminal) return top + row;
    if (row == kKitPromptRow) return kKitPromptRow - 1;
    return row < kKitPromptRow - 1 ? row : -1;
  }
  int TerminalCol(int col) const { return left + col; }
  // The screen cell of a terminal cell; false outside the screen.
  bool ScreenCell(int terminalRow, int terminalCol, int& row, int& col) const {
    row = terminalRow - top;
    if (shortTerminal && row == kKitPromptRow - 1) row = kKitPromptRow;
    col = terminalCol - left;
    return row >= 0 && row < kKitScreenRows && col >= 0 && col < kKitScreenCols;
  }
};

// One selectable item of a window: a field, a button or menu item, or a list entry.
struct KitItem {
  KitBinding binding;
  bool bound = false;    // false: an @f code without a binding argument (drawn, inert)
  int row = 0, col = 0;  // place in the window's text
  std::u32string cells;  // the picture (fields, entries) or the label (buttons)
  std::vector<bool> input;  // per cell: an input position of a field picture
  int hotKey = -1;       // index of the hot-key character in cells, -1 for none
  uint8_t attr = 0x07;
  // Editing state while the cursor is on the field.
  std::u32string buffer;
  bool edited = false;
  int cursor = 0;
  int scroll = 0;

  int Width() const { return static_cast<int>(cells.size()); }
  int InputCount() const;
  bool IsField() const;    // any data-entry kind: edits a buffer stored on leaving
  bool TypesText() const;  // text, long, float: a buffer with a cursor
};

struct KitWindow {
  uint64_t id = 0;
  int row = 0, col = 0, rows = 1, cols = 1;
  uint8_t attr = 0x07, selectedAttr = 0x70, borderAttr = 0x07;
  KitBorder border = KitBorder::None;
  std::u32string title;
  bool explode = false, exploded = false, shown = false;
  std::vector<std::vector<KitCell>> text;  // grows downward past rows (list windows scroll)
  int placeRow = 0, placeCol = 0;
  std::vector<KitItem> items;
  int current = -1;
  int scrollRow = 0;
  KitKeyHandler keyHandler;
  KitMouseHandler mouseHandler;
  std::function<void(KitWindow*, int)> highlightHook;

  // A terminal window (KitCreateTerminalWindow): its text is the whole terminal, and the
  // hidden cursor stands on (cursorRow, cursorCol) while it takes the keys.
  bool terminal = false;
  int cursorRow = -1, cursorCol = -1;

  bool Framed() const {
    return border == KitBorder::Single || border == KitBorder::Double ||
           border == KitBorder::SingleDouble;
  }
  KitItem* CurrentItem() {
    return current >= 0 && current < static_cast<int>(items.size()) ? &items[current] : nullptr;
  }
  const KitItem* CurrentItem() const { return const_cast<KitWindow*>(this)->CurrentItem(); }
};

// A running KitRun (loops nest).
struct KitRunFrame {
  KitWindow* current = nullptr;
  KitWindow* start = nullptr;
  bool pressOffered = false;  // the start window's mouse handler took a press: its release follows
  uint64_t firstClickableId = 0;  // windows created from the start window on take clicks
  KitWindow* pendingMove = nullptr;
  KitWindow* openPullDown = nullptr;
  KitWindow* pullDownBar = nullptr;
  bool ended = false;
  int result = 0;
  KitWindow* endedIn = nullptr;
};

// Internal keys: a mouse press (a click), a release and a turn of the wheel, their place kept
// in KitState::click.
constexpr int kKeyMouseClick = 0x7F000001;
constexpr int kKeyMouseRelease = 0x7F000002;
constexpr int kKeyWheelUp = 0x7F000004;
constexpr int kKeyWheelDown = 0x7F000005;
inline bool IsMouseKey(int key) {
  return key == kKeyMouseClick || key == kKeyMouseRelease || key == kKeyWheelUp || key == kKeyWheelDown;
}
// An internal key: the user is gone (KitState::goneSignal says how the process is to end).
constexpr int kKeyUserGone = 0x7F000003;

class KitBackend {
 public:
  virtual ~KitBackend() = default;
  // Brings the terminal up to date with a frame of rows x cols cells and puts the cursor in its
  // place (cursor row -1: nowhere in particular, hidden). The frame is the 80 x 25 screen,
  // placed on the terminal as ScreenPlace says, or, with wholeTerminal, the terminal's every
  // cell from its top left (a terminal window with the screen laid over it).
  virtual void Show(const KitCell* cells, int rows, int cols, const KitCursor& cursor,
                    bool wholeTerminal) = 0;
  // The terminal's size now.
  virtual void TerminalSize(int& rows, int& cols) {
    rows = kKitScreenRows;
    cols = kKitScreenCols;
  }
  // A key within timeoutMs, or kKeyNone. kKeyMouseClick leaves its place in KitState::click.
  virtual int WaitKey(int timeoutMs) = 0;
  virtual bool KeyWaiting() = 0;
  virtual int ReadKey() = 0;
  virtual void Pause(int hundredths) = 0;
  virtual bool Monochrome() = 0;
  virtual bool TooSmall() = 0;
  virtual bool NeedsRedraw() { return false; }
  virtual void MouseOn() {}
  virtual void Close() {}
};

struct KitState {
  std::unique_ptr<KitBackend> backend;
  bool headless = false;
  std::vector<std::unique_ptr<KitWindow>> windows;  // creation order = stacking order
  uint64_t nextId = 1;
  KitWaitHook waitHook;
  std::deque<int> fedKeys;
  std::vector<KitRunFrame*> runs;
  KitWindow* chosen = nullptr;
  bool dirty = true;     // the whole screen is to be composed again
  KitRect dirtyRect;     // else only these cells (empty: nothing changed)
  KitGrid composed{};    // what the windows make, as last composed
  KitGrid shown{};  // what the screen shows
  KitCursor cursor;
  int directRow = 0, directCol = 0;
  int clickRow = -1, clickCol = -1;  // the screen cell of the last press or release
  int clickTerminalRow = -1, clickTerminalCol = -1;  // and its terminal cell
  bool clickOnScreen = true;  // the press lay on the 80 x 25 screen
  std::u32string promptMessage;  // a refusal shown on the prompt row until the next key
  uint8_t promptAttr = 0x07;
  std::string openFailureDetail;
  bool utf8Terminal = true;  // the locale's character set (the terminal's) is UTF-8
  KitGoneHook goneHook;
  KitHelpHook helpHook;
  KitWindow* pullDownBehindHelp = nullptr;  // the open pull-down put away while the help is up
  int goneSignal = 0;  // the signal the process ends with once the user is gone
};

KitState& Kit();

// kit_text.cpp
// Length of the UTF-8 sequence that starts with byte b, 0 for a byte that cannot start one.
int Utf8SequenceLength(unsigned char b);
std::u32string DecodeUtf8(const std::string& text);
std::string EncodeUtf8(const std::u32string& text);
std::string EncodeUtf8(char32_t c);
// Whether a typed character may enter a text field: a printable character that takes a cell or
// more (no control character of C0 or C1, no character that takes no cell, such as a bidi
// control or a combining mark, nothing unassigned).
bool PrintableChar(char32_t c);
// The character as the screen shows it (control characters made visible, wide ones "?").
char32_t VisibleChar(char32_t c);
std::u32string VisibleText(const std::u32string& text);
char32_t FoldCase(char32_t c);
// How a terminal whose character set is not UTF-8 shows a character: a letter of the
// terminal's line-drawing set (VT100 "q" for a horizontal line; double lines are drawn single),
// else a byte of the locale's set, else an ASCII stand-in ("#", "=", "." for blocks and
// shades by how much of the cell they fill, "<" for the ellipsis, "*" for the check mark),
// else "?".
struct NarrowGlyph {
  char byte = '?';
  char lineDrawing = 0;  // the line-drawing letter; 0: byte in the terminal's own set
};
NarrowGlyph NarrowGlyphOf(char32_t c);
// The text when it has at most cells characters, else "…" and its last cells - 1.
std::u32string TextEnd(const std::u32string& text, size_t cells);

// kit_window.cpp
bool WindowAlive(const KitWindow* w);
// The screen place of the window's text area after the inward rule.
void PlaceWindow(KitWindow* w, int row, int col);
void WriteCell(KitWindow* w, int row, int col, char32_t ch, uint8_t attr);
void ForgetWindowInRuns(KitWindow* w);

// kit_fields.cpp
std::u32string FieldValueText(const KitItem& item);
void EnterField(KitItem& item);
// Stores the edited value into the variable. False (and refusal set) when a long value is
// out of range; the variable then keeps its old value.
bool StoreField(KitItem& item, std::string& refusal);
// Editing keys of the field under the cursor; true when the key was used.
bool FieldKey(KitItem& item, int key);
// What the editing keys of the field's kind do, for the help; each row lists keys FieldKey uses.
void AddFieldKeysHelp(const KitItem& item, std::vector<KitKeyHelp>& out);
// The cells the item shows now (picture with the value filled in, or the label); the field
// under the cursor shows what is being typed, every other field its variable.
std::u32string ItemCells(const KitItem& item, bool underCursor);
// The column within the item of the editing cursor (the one after the picture when the value
// fills it), -1 when it shows none.
int FieldCursorCell(const KitItem& item);

// kit_screen.cpp
void ComposeScreen(KitGrid& grid, KitCursor& cursor);
// Shows a composed screen on the terminal, laid over the terminal window when one is shown.
void ShowComposed(const KitGrid& grid, const KitCursor& cursor);
// The terminal window shown uppermost, nullptr when none is.
const KitWindow* ShownTerminalWindow();
void FlushScreen(bool force = false);
// The whole screen is to be composed again at the next flush.
void MarkDirty();
// Only the cells of a shown window (its frame included) changed: the next flush composes that
// part of the screen (and the prompt row when the window takes the keys).
void MarkWindowDirty(const KitWindow* w);
void ExplodeWindow(KitWindow* w);
void SetPromptMessage(const std::string& text, uint8_t attr);
void ClearPromptText();
bool WindowIsActive(const KitWindow* w);

// kit_loop.cpp
int NextKey();
// kit_display.cpp: the user is gone; calls the gone hook, gives the terminal back and ends
// the process.
[[noreturn]] void EndForGoneUser();

// kit_input_lost.cpp: after a read found no key, true when the input fd is gone (hung up,
// failed, closed or at its end), false when there is just no key yet.
bool KitInputLost(int fd);
// kit_curses.cpp: nullptr on failure, with failureDetail set when the terminal is too small.
std::unique_ptr<KitBackend> OpenCursesBackend(std::string& failureDetail);
// kit_display.cpp: the locale of the environment (its character set is the terminal's), and
// every window, key and cell of the kit back to its state before a display was opened.
void SetKitLocale();
void ResetKitState();
