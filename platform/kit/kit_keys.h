#pragma once
// Key codes of the window kit. Keys keep the BIOS keyboard values: the scan code in the high
// byte and the character in the low byte. A typed character outside ASCII arrives as
// kKeyUnicode | code point.
#include <cstdint>
#include <string>

constexpr int kKeyTab = 0x0F09;
constexpr int kKeyShiftTab = 0x0F00;
constexpr int kKeyEnter = 0x1C0D;
constexpr int kKeyEscape = 0x011B;
constexpr int kKeyBackspace = 0x0E08;
constexpr int kKeySpace = 0x3920;
constexpr int kKeyUp = 0x4800;
constexpr int kKeyDown = 0x5000;
constexpr int kKeyLeft = 0x4B00;
constexpr int kKeyRight = 0x4D00;
constexpr int kKeyHome = 0x4700;
constexpr int kKeyEnd = 0x4F00;
constexpr int kKeyPageUp = 0x4900;
constexpr int kKeyPageDown = 0x5100;
constexpr int kKeyInsert = 0x5200;
constexpr int kKeyDelete = 0x5300;
// Ctrl+arrows as the BIOS gives them; Shift+arrows, which the BIOS gives as the plain arrows,
// carry a bit of their own above the BIOS codes (the loop takes them as the plain arrows where
// no key handler knows them).
constexpr int kKeyCtrlLeft = 0x7300;
constexpr int kKeyCtrlRight = 0x7400;
constexpr int kKeyShifted = 0x10000;
constexpr int kKeyShiftUp = kKeyShifted | kKeyUp;
constexpr int kKeyShiftDown = kKeyShifted | kKeyDown;
constexpr int kKeyShiftLeft = kKeyShifted | kKeyLeft;
constexpr int kKeyShiftRight = kKeyShifted | kKeyRight;
constexpr int kKeyAltF = 0x2100;
constexpr int kKeyAltE = 0x1200;
constexpr int kKeyAltT = 0x1400;
constexpr int kKeyAltO = 0x1800;
constexpr int kKeyF1 = 0x3B00;
constexpr int kKeyF10 = 0x4400;

// What the keyboard-wait hook returns when it has no key to give.
constexpr int kKeyNone = 0x4600;
// The selecting pseudo-key: what a mouse click on an item delivers after moving the cursor
// there. Key handlers see it first; the kit then treats it like Enter.
constexpr int kKeySelect = 0x4605;

constexpr int kKeyUnicode = 0x1000000;

// The key code of a typed character (ASCII gets its BIOS scan code, as on a US keyboard).
int KitCharKey(char32_t c);
// The key code of Alt + letter (scan code only, as the BIOS gives it); 0 for a non-letter.
int KitAltKey(char letter);
// The character a key types, or 0 for a key that types none (arrows, Alt+letter, ...).
char32_t KitKeyChar(int key);
// True for the keys that cancel: Escape, and Ctrl+C, which every dialog, question and
// pull-down takes as Escape. (A window's key handler sees keys first: the main screen's gives
// Ctrl+C its own meaning.)
bool KitCancelKey(int key);
// The key without the Shift of a Shift+arrow (every other key as it is).
int KitUnshiftedKey(int key);
// The key's name as help texts write it: "Tab", "Shift+Tab", "PgDn", "F1", "Alt+F", "Ctrl+C",
// the character for a typed one ("+", "y"), "" for a code that names no key.
std::string KitKeyName(int key);
