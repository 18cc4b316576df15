#pragma once
// The text window kit: the display, windows with borders and colours, ScreenMarkup printing,
// data-entry fields, buttons and menus, list windows, the modal input loop with its key
// handlers and keyboard-wait hook. One interface over two backends: the terminal (ncursesw)
// and a headless 80 x 25 grid for tests (kit_headless.h).
//
// Screen model: 25 rows by 80 columns, 0-based. Colours are IBM text attributes (0x17 light
// grey on blue, 0x70 black on light grey, 0x07, 0x08, ...). Windows stack in creation order:
// a later window lies above an earlier one. Only painted windows are visible.
//
// Every function here is for the program's one thread. Nothing throws.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/kit/kit_keys.h"

constexpr int kKitScreenRows = 25;
constexpr int kKitScreenCols = 80;
// The screen row on which field prompts and field refusal messages are shown.
constexpr int kKitPromptRow = 24;
// The smallest terminal the screen is shown on. A terminal of 24 rows shows the prompt row on
// its last row and not the row above it (23): windows keep to rows 0-22 and the prompt row.
// A larger terminal shows the 80 x 25 screen centred, with blanks around it.
constexpr int kKitLeastTerminalRows = 24;
constexpr int kKitLeastTerminalCols = 80;

// ---------------------------------------------------------------------------------------------
// Display

// Opens the terminal display: takes the character type of the environment's locale (its
// character set is the terminal's: one that is not UTF-8 gets boxes in the terminal's
// line-drawing set and ASCII stand-ins for shades and blocks, never UTF-8), takes over the
// terminal, hides the cursor, and sends standard output and standard error away from the
// terminal until KitCloseDisplay (so no library can write behind the kit's back). Ctrl+C,
// Ctrl+\, Ctrl+S and Ctrl+Q are keys (no interrupt, no flow control); Ctrl+Z suspends the
// process and the screen is drawn again when it goes on. A hang-up or termination ends the
// process through the gone hook (below); a crash signal restores the terminal before the
// process ends. False when the terminal cannot be used or is smaller than 80 x 24; then nothing
// has changed and KitOpenFailureDetail() may hold a second line for the user. Keys are read as
// the terminal's bytes and decoded by the kit itself (kit_key_decoder.h), so they work whatever
// TERM says; curses draws the screen.
bool KitOpenDisplay();
// The line that says why KitOpenDisplay failed (for example " The terminal must be at least
// 80 columns by 24 rows."): no terminal on standard input and output, a terminal type that
// TERM does not name, that terminfo does not know, that cannot place the cursor (TERM=dumb) or
// clear the screen, or that can show the focus neither by colours nor by reverse video
// (TERM=vt52), a terminal too small. Empty when it failed otherwise or did not fail.
const std::string& KitOpenFailureDetail();
// Destroys every window and gives the terminal back exactly as it was (standard output and
// error restored). Does nothing when no display is open.
void KitCloseDisplay();
bool KitDisplayOpen();
// True when the display shows no colours (the monochrome case: the program then uses 0x07):
// the terminal has none, or NO_COLOR is set and not empty.
bool KitIsMonochrome();
// Turns on mouse clicks (they do nothing when the terminal sends none).
void KitMouseOn();
// True while the terminal is smaller than 80 x 24; the kit then shows a notice instead of
// the screen, ignores keys (the wait hook keeps running) and redraws everything once the
// terminal is big enough again. No window loses anything.
bool KitScreenTooSmall();

// ---------------------------------------------------------------------------------------------
// Windows

// Border kinds. A border is drawn one cell outside the window's text area.
enum class KitBorder {
  None,
  Single,        // ┌─┐│└┘
  Double,        // ╔═╗║╚╝
  SingleDouble,  // single-line top and left edges, double-line right and bottom edges
  Prompt,        // no frame: the window is its text area (field prompts of every window go
                 // to the prompt row)
};

struct KitWindow;  // opaque; owned by the kit

// Creates a window whose text area has its top-left corner at (row, col) of the screen and
// is rows x cols cells, filled with blanks in attr. selectedAttr colours the item under the
// cursor while the window's loop runs. A window whose border would lie outside the screen is
// moved inward just enough to keep the border visible (a framed window at 0, 0 has its text
// at 1, 1). Not shown until KitPaint. Returns nullptr when rows or cols is below 1.
KitWindow* KitCreateWindow(int row, int col, int rows, int cols, uint8_t attr,
                           uint8_t selectedAttr, KitBorder border);
// Removes the window from the screen (at once) and frees it. Pull-downs hanging from its
// menu titles are not destroyed with it. nullptr is ignored.
void KitDestroyWindow(KitWindow* w);
// Destroys every window (used when the program closes the display).
void KitDestroyAllWindows();
// A number that names the window for as long as it exists (never reused); 0 when w is not a
// live window. Lets a caller that keeps a window across calls tell whether it still exists.
uint64_t KitWindowSerial(const KitWindow* w);
// A title written in the top border, centred (nothing shows for a window without a frame).
void KitSetTitle(KitWindow* w, const std::string& title);
// The attribute of the border and its title (defaults to the window's attr).
void KitSetBorderAttr(KitWindow* w, uint8_t attr);
// The explode effect: the first KitPaint draws the frame growing from the centre in three
// steps with a pause of 1/100 s between them.
void KitSetExplode(KitWindow* w, bool on);
// Shows the window (in its stacking place) and updates the screen. Reloads what every field
// of the window shows from its variable, so a value the program changed is shown.
void KitPaint(KitWindow* w);
// Hides the window without destroying it (the screen is updated at once).
void KitHide(KitWindow* w);
// Blanks the window's text and forgets its items; the printing place goes to 0, 0. The cursor
// keeps its item number, so a window printed again (even from one of its own actions) has it
// on the same item.
void KitClear(KitWindow* w);
// Moves the window's text area to (row, col) (with the same inward rule as creation).
void KitMoveWindow(KitWindow* w, int row, int col);

// A terminal window: one screen that uses the whole terminal, whatever its size (at least
// 80 x 24), for a view that draws every cell itself. Its text area is the terminal (rows
// KitTerminalRows(), columns KitTerminalCols(), following a resize), filled with KitPutCells.
// While it is shown the windows made before it lie hidden beneath it (except the window that
// takes the keys, such as a menu bar opened from it), and the windows made after it (boxes,
// menus) and the prompt row's text are drawn over it in their places of the 80 x 25 screen,
// which lies centred on the terminal as always. KitRun runs on it although it has no items: its
// key handler takes the keys, and its mouse handler gets presses, releases and wheel turns
// with their terminal cells (row, column from the terminal's top left).
KitWindow* KitCreateTerminalWindow(uint8_t attr, uint8_t selectedAttr);
// The terminal's size (80 x 25 before a display is open).
int KitTerminalRows();
int KitTerminalCols();
// Writes cells into a terminal window's text at (row, col) in attr (cut at the terminal's
// edge; control characters shown as visible symbols).
void KitPutCells(KitWindow* w, int row, int col, const std::u32string& cells, uint8_t attr);
// Where the hidden terminal cursor stands while the terminal window takes the keys (screen
// readers and braille displays follow it); row -1: nowhere.
void KitSetWindowCursor(KitWindow* w, int row, int col);
// True when the terminal takes UTF-8 (its locale's character set); otherwise the kit shows
// line-drawing characters from the terminal's own set and ASCII stand-ins for the rest.
bool KitUnicodeTerminal();

// ---------------------------------------------------------------------------------------------
// ScreenMarkup printing
//
// KitPrint(w, markup, args) writes markup text into w:
//   plain text        written at the current place in the current colour; "\n" goes to the
//                     start of the next row; text past the right edge is cut off
//   @p[r,c]           current place := row r, column c of the window (0-based)
//   @a[n]             current colour := attribute n (decimal, hexadecimal when n holds an x)
//   @[n,t]            the text t written n times (n x cells of t at most 1000)
//   @f[picture]       a data-entry field or list entry; "#" marks an input position, other
//                     characters are fixed; takes one field binding from args
//   @fb[label]        a button or menu item; takes one action or pull-down binding
//   @fbh n [label]    the same, with the character at index n of the label as hot key
//   @f{name}b[label], @fb{name}[label]   the same as @fb, with a name (kept, never used)
//   @fd n [picture]   a field like @f; the binding carries what the n data items described
//   "@]"              a literal "]" inside a picture or label
//   %d %ld %5.2f %s %c %x %%  printf-style conversions; anywhere in the text, also inside
//                     the brackets of the codes above (for example "@[%d,░]", "@p[%d,0]")
// Arguments are consumed in the order in which their codes appear in the text; a field's own
// binding comes before conversions inside its picture ("@f[ %s ]" takes the binding, then
// the text). Text that comes from arguments is never read as markup, and control characters
// in it are shown as visible symbols, so no name can send escape sequences to the terminal.
//
// The current place is kept from one KitPrint to the next (three strings printed one after
// the other continue each other); the colour starts as the window's attr in every call. A
// new item printed at the place of an older item of the same window replaces it.

enum class KitItemKind { Text, Long, Float, Choice, YesNo, Action, PullDown, Entry };

// What an @f, @fd or @fb code is bound to. Made by the Kit...Field, KitAction, KitPullDown
// and KitEntry helpers below; callers may then set prompt or onLeave.
struct KitBinding {
  KitItemKind kind = KitItemKind::Entry;
  std::string* text = nullptr;     // Text, Choice: the string edited in place
  int32_t* longValue = nullptr;    // Long
  int32_t minimum = 0, maximum = 0;  // Long: the accepted range
  std::string refusal;             // Long: shown with the range when a value is refused
  float* floatValue = nullptr;     // Float
  int decimals = 2;                // Float: decimals shown
  int16_t* yesNo = nullptr;        // YesNo: 0 no, 1 yes
  std::string choices;             // Choice: entries separated by ",", for example "WAV,VOC"
  size_t maxLength = 0;            // Text: most characters accepted; 0 = no limit
  std::string prompt;              // shown on the prompt row while the cursor is on the field
  // Called when the cursor leaves the field (after the typed value is stored): a non-zero
  // result ends the modal loop with that result, as if chosen in this field's window. Also
  // called when the loop ends on the field; its result is then ignored.
  std::function<int()> onLeave;
  std::function<int(int)> action;  // Action: called with value; non-zero ends the loop
  int value = 0;
  KitWindow* pullDown = nullptr;   // PullDown: the window opened under the menu-bar title
};

// A free text field. A value longer than the picture scrolls horizontally while edited; when
// the field gets the cursor it shows the end of such a value (for a path, the file name),
// while typing at once still replaces the whole value. Without the cursor it shows the end
// behind a leading "…". A value that fits never scrolls.
KitBinding KitTextField(std::string* value, size_t maxLength = 0);
// A long integer field accepting minimum..maximum; a value outside is refused with
// "<refusal> (minimum,maximum)" on the prompt row and the cursor stays in the field.
KitBinding KitLongField(int32_t* value, int32_t minimum, int32_t maximum,
                        const std::string& refusal);
// A floating-point field shown with the given decimals.
KitBinding KitFloatField(float* value, int decimals = 2);
// A choice list: Space steps to the next entry (cycling), typing a character picks the next
// entry that starts with it (blanks before an entry's text ignored, case-insensitive).
KitBinding KitChoiceField(std::string* value, const std::string& choices);
// A yes/no toggle shown as "Yes"/"No": Space toggles, Y and N set.
KitBinding KitYesNoField(int16_t* value);
// A button or menu item: selecting it calls action(value); a non-zero result ends the loop.
KitBinding KitAction(std::function<int(int)> action, int value);
// A menu-bar title: selecting it opens the pull-down window under the title (the kit places
// it so that its frame hangs from the bar's lower edge with its text under the title's first
// character). Items of the pull-down are @fb/@fbh items.
KitBinding KitPullDown(KitWindow* pullDown);
// A list entry: Enter on it ends the loop with its 1-based number in the window.
KitBinding KitEntry();
// The binding with a prompt or a leave hook added.
KitBinding KitWithPrompt(KitBinding binding, const std::string& prompt);
KitBinding KitWithLeaveHook(KitBinding binding, std::function<int()> onLeave);

// One argument of KitPrint: a number, a text or a binding.
struct KitArg {
  enum class Kind { Integer, Unsigned, Real, Text, Binding } kind;
  long long integer = 0;
  unsigned long long unsignedValue = 0;
  double real = 0;
  std::string text;
  KitBinding binding;

  KitArg(int v) : kind(Kind::Integer), integer(v) {}
  KitArg(long v) : kind(Kind::Integer), integer(v) {}
  KitArg(long long v) : kind(Kind::Integer), integer(v) {}
  KitArg(unsigned v) : kind(Kind::Unsigned), unsignedValue(v) {}
  KitArg(unsigned long v) : kind(Kind::Unsigned), unsignedValue(v) {}
  KitArg(unsigned long long v) : kind(Kind::Unsigned), unsignedValue(v) {}
  KitArg(double v) : kind(Kind::Real), real(v) {}
  KitArg(const char* v) : kind(Kind::Text), text(v ? v : "") {}
  KitArg(const std::string& v) : kind(Kind::Text), text(v) {}
  KitArg(KitBinding b) : kind(Kind::Binding), binding(std::move(b)) {}
};

void KitPrint(KitWindow* w, const std::string& markup, const std::vector<KitArg>& args = {});

// ---------------------------------------------------------------------------------------------
// The modal input loop

// Runs the input loop starting in window start (painted if it is not shown yet), on the
// window's current item (the first after printing, the one KitSetCurrentItem chose, or where
// the last loop left the cursor), until:
//   - an action (button, menu item) returns non-zero: the result is that value;
//   - Enter (or a click) on a list entry: the result is the entry's 1-based number;
//   - Enter on the last field of a window: the result is that field's 1-based item number
//     (Enter on an earlier field moves to the next one), the confirmation of a form;
//   - a field's leave hook returns non-zero: that value;
//   - Escape (outside a pull-down): 0.
// A window without items is only painted: the loop returns 0 at once without a key.
// The field under the cursor is stored (and its leave hook called) before the loop returns.
// Keys: the window's key handler sees every key first. Then Tab/Shift+Tab and the arrow keys
// move between the window's items (in a field Left/Right move the cursor instead, Up/Down go
// to the previous/next item), Home/End go to the first/last item (in a field: the first/last
// character), Enter selects, a hot key selects its item at once. In a pull-down: Up/Down
// move, a hot key (case-insensitive) selects at once, Left/Right open the neighbouring
// pull-down, Escape closes it and the loop goes on in the menu bar. A mouse click on an item
// of the current window or of any window created after the start window moves the cursor
// there and delivers kKeySelect. Loops nest: an action may run a loop of its own.
int KitRun(KitWindow* start);
// The window in which the last KitRun ended (the window of the chosen entry, field or item;
// the window where Escape was pressed).
KitWindow* KitChosenWindow();

// A first key handler: sees every key of the loop while w is the current window before the
// kit does; returns 1 when it has handled the key, 0 to let the kit handle it.
using KitKeyHandler = std::function<int(KitWindow* w, int key)>;
void KitSetKeyHandler(KitWindow* w, KitKeyHandler handler);
// Mouse presses that no item takes and every release, for a loop that draws something of its
// own to point at: given to the handler of the loop's start window w while that loop is the
// innermost one and no pull-down is open, with the screen cell. A press is followed by its
// release where the button came up: on the same cell for a click, on another after a drag.
// A turn of the wheel comes as WheelUp or WheelDown at the pointer's cell.
enum class KitMouse { Press, Release, WheelUp, WheelDown };
using KitMouseHandler = std::function<void(KitMouse event, int row, int col)>;
void KitSetMouseHandler(KitWindow* w, KitMouseHandler handler);
// Called when the highlight moves onto an item of w (list windows: the entry's 1-based
// number), also when the loop enters w.
void KitSetHighlightHook(KitWindow* w, std::function<void(KitWindow* w, int item)> hook);
// From inside a key handler or hook: after it returns, the loop leaves the current window
// (storing its field) and goes on in other.
void KitMoveTo(KitWindow* other);
// Queues a key that the loop takes before reading the keyboard (keys fed from a handler are
// taken in the order fed).
void KitFeedKey(int key);
// The 0-based index of the item under the cursor of w (in printing order), -1 without items.
int KitCurrentItem(KitWindow* w);
// Puts the cursor of w on item index (clamped); inside a running loop on w the field under
// the cursor is stored first.
void KitSetCurrentItem(KitWindow* w, int index);
int KitItemCount(KitWindow* w);
// The window currently running a loop, nullptr outside KitRun.
KitWindow* KitCurrentWindow();

// Help. F1, and "?" where it does nothing else (the item under the cursor is no field and no
// item of the window has "?" as its hot key), call the help hook with the window that takes the
// keys (an open pull-down, else the loop's window), once that window's key handler has
// declined the key. The hook may run a loop of its own; the loop then goes on where it was.
using KitHelpHook = std::function<void(KitWindow* w)>;
void KitSetHelpHook(KitHelpHook hook);
// The keys the kit answers in w as its loop stands now, in the words of the help: the editing
// keys of the field under the cursor, then the keys of the window's kind (menu bar, pull-down,
// list, buttons or form) that the field leaves to the window, Enter, Escape and the hot keys.
// Read from the tables the loop dispatches from, so the help says what the keys do.
struct KitKeyHelp {
  std::string keys;  // "Down / Tab", "Enter", "typed characters", ...
  std::string what;
  std::vector<int> codes;  // the key codes keys names (none for a description such as typing)
};
std::vector<KitKeyHelp> KitKeysHelp(KitWindow* w);

// The keyboard-wait hook: called about every 30 ms while the kit waits for a key, and once
// at installation. Arguments are reserved (0). A result other than kKeyNone is taken as a
// key. An empty function removes the hook.
using KitWaitHook = std::function<int(int, int)>;
void KitSetWaitHook(KitWaitHook hook);

// The user is gone: the terminal hung up or was closed (a read finds its end or an error), or
// another process asked this one to end (SIGHUP, SIGTERM, SIGINT). The kit notices it in any
// key wait (never in the middle of other work), calls the hook once, so that the program can
// finish and keep its work without asking anything, then gives the terminal back (when there
// still is one) and ends the process as the signal (a hang-up for a lost terminal) would. The
// hook must not wait for keys: a key wait inside it ends the process at once.
using KitGoneHook = std::function<void()>;
void KitSetGoneHook(KitGoneHook hook);

// Where the terminal cursor stands at the next redraw. In the field being typed in it is shown
// at the editing place; otherwise it is hidden but placed on the focused button, menu title,
// menu item, list entry or field (its first character that is not a blank), so that screen
// readers and braille displays follow the focus. Row -1 while nothing has the focus.
struct KitCursor {
  int row = -1, col = -1;
  bool shown = false;
};
KitCursor KitCursorPlace();

// ---------------------------------------------------------------------------------------------
// Time and raw keyboard

// Waits hundredths / 100 seconds (the screen is brought up to date first).
void KitPause(int hundredths);
// True when a key is waiting (does not call the wait hook).
bool KitKeyWaiting();
// Waits for and returns the next key, without the wait hook and without key handlers.
int KitReadKey();
// Writes text straight at the cursor of the screen, outside every window ("\r" to the row's
// start, "\n" to the next row), for the critical-error prompt. Without a display the text
// goes to standard output.
void KitWriteDirect(const std::string& text);

// ---------------------------------------------------------------------------------------------
// Text helpers

// The number of screen cells the UTF-8 text takes (one per character).
int KitTextCells(const std::string& text);
// The text as it is shown: every control character replaced by a visible symbol, invalid
// UTF-8 by U+FFFD, characters that do not take exactly one cell by "?".
std::string KitVisibleText(const std::string& text);
// The text when it fits in cells cells; otherwise "…" and as much of its end as fits after it
// (for a path: the deepest directories and the file name).
std::string KitTextEnd(const std::string& text, int cells);
