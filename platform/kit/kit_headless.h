#pragma once
// The headless backend's test interface: a key script in, the 80 x 25 grid out (the whole
// terminal's grid, of the size KitHeadlessResize gave, while a terminal window is shown). It lives in the
// test library, which the program does not link.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

// Opens the headless backend (an in-memory 80 x 25 grid fed by a key script). Destroys every
// window and clears the grid and the key script. Always succeeds.
bool KitOpenHeadless();

// Key script. Entries are taken in order by the modal loop and by KitReadKey.
void KitHeadlessPushKey(int key);
void KitHeadlessPushKeys(std::initializer_list<int> keys);
// Each character of the UTF-8 text as its key.
void KitHeadlessPushText(const std::string& text);
// The kit waits through count rounds of the wait hook (and KitKeyWaiting answers false
// count times) before the next entry.
void KitHeadlessPushIdle(int count);
// A mouse click at a screen cell.
void KitHeadlessPushClick(int row, int col);
// The release of the mouse button at a screen cell (after a click: a drag when elsewhere).
void KitHeadlessPushRelease(int row, int col);
// A turn of the mouse wheel (up: away from the user) at a cell.
void KitHeadlessPushWheel(int row, int col, bool up);
// The user is gone (as after a hang-up): the kit takes it like a key, calls the gone hook and
// ends the process by SIGHUP.
void KitHeadlessPushUserGone();
int KitHeadlessKeysLeft();  // entries not yet taken
// What the kit gets when the script is empty (default: Escape). After 10000 keys in a row
// from an empty script the process aborts, so a test never hangs.
void KitHeadlessSetOutOfKeys(std::function<int()> source);
// Called with the wait's timeout (ms) each time a key wait ends without a key (an idle entry
// of the script, or kKeyNone from the out-of-keys source): a round in which a terminal would
// have waited that long. A test clock can move on by it.
void KitHeadlessSetIdleWaitListener(std::function<void(int ms)> listener);

// The grid. Rows and columns are 0-based places of what it shows (the 80 x 25 screen, or the
// terminal while a terminal window is shown).
std::string KitHeadlessRowText(int row);  // the 80 cells of the row as UTF-8
std::string KitHeadlessText(int row, int col, int cells);
char32_t KitHeadlessChar(int row, int col);
uint8_t KitHeadlessAttr(int row, int col);
// True when the cell is drawn underlined (the marked letter of an item).
bool KitHeadlessUnderlined(int row, int col);
// The hardware cursor: row and column, or -1 and -1 while it is hidden.
int KitHeadlessCursorRow();
int KitHeadlessCursorCol();

// Where the cursor stands, shown or hidden (-1 and -1: nowhere).
int KitHeadlessPlacedCursorRow();
int KitHeadlessPlacedCursorCol();

void KitHeadlessSetMonochrome(bool mono);
// Hundredths of a second KitPause has been asked to wait since the backend was opened (the
// headless backend does not sleep).
int KitHeadlessPausedHundredths();
// How many times the screen has been sent out since the backend was opened (an unchanged screen
// drawn again counts too).
int KitHeadlessFramesShown();
// Pretends the terminal was resized (a size below 80 x 24 shows the too-small notice); the
// size is what KitTerminalRows and KitTerminalCols say from then on (80 x 25 at first).
void KitHeadlessResize(int rows, int cols);
