// BIOS key codes for typed characters.
#include "platform/kit/kit_keys.h"

namespace {

// Scan codes of a US keyboard, for the characters of each key (unshifted and shifted).
struct ScanKey {
  unsigned char scan;
  // Exactly two characters, since ScanCodeOf reads both places; the space key lists its character
  // twice to fill them.
  const char* chars;
};
constexpr ScanKey kScanKeys[] = {
    {0x02, "1!"}, {0x03, "2@"}, {0x04, "3#"}, {0x05, "4$"}, {0x06, "5%"}, {0x07, "6^"},
    {0x08, "7&"}, {0x09, "8*"}, {0x0A, "9("}, {0x0B, "0)"}, {0x0C, "-_"}, {0x0D, "=+"},
    {0x10, "qQ"}, {0x11, "wW"}, {0x12, "eE"}, {0x13, "rR"}, {0x14, "tT"}, {0x15, "yY"},
    {0x16, "uU"}, {0x17, "iI"}, {0x18, "oO"}, {0x19, "pP"}, {0x1A, "[{"}, {0x1B, "]}"},
    {0x1E, "aA"}, {0x1F, "sS"}, {0x20, "dD"}, {0x21, "fF"}, {0x22, "gG"}, {0x23, "hH"},
    {0x24, "jJ"}, {0x25, "kK"}, {0x26, "lL"}, {0x27, ";:"}, {0x28, "'\""}, {0x29, "`~"},
    {0x2B, "\\|"}, {0x2C, "zZ"}, {0x2D, "xX"}, {0x2E, "cC"}, {0x2F, "vV"}, {0x30, "bB"},
    {0x31, "nN"}, {0x32, "mM"}, {0x33, ",<"}, {0x34, ".>"}, {0x35, "/?"}, {0x39, "  "},
};

int ScanCodeOf(char c) {
  for (const ScanKey& k : kScanKeys) {
    if (k.chars[0] == c || k.chars[1] == c) return k.scan;
  }
  return 0;
}

}  // namespace

bool KitCancelKey(int key) { return key == kKeyEscape || key == KitCharKey(0x03); }

int KitCharKey(char32_t c) {
  // These named keys must be tested before the Ctrl+letter range, which contains most of them:
  // 0x09 is Tab here, not Ctrl+I, and 0x08 is Backspace, not Ctrl+H.
  if (c == '\r' || c == '\n') return kKeyEnter;
  if (c == '\t') return kKeyTab;
  if (c == 0x08 || c == 0x7F) return kKeyBackspace;
  if (c == 0x1B) return kKeyEscape;
  // Ctrl+letter takes the letter's scan code and keeps the control character: 0x03 finds "c"
  // (0x2E) and gives 0x2E03.
  if (c >= 1 && c <= 26) return (ScanCodeOf(static_cast<char>('a' + c - 1)) << 8) | c;
  if (c >= 0x20 && c < 0x7F) return (ScanCodeOf(static_cast<char>(c)) << 8) | c;
  return kKeyUnicode | static_cast<int>(c);
}

int KitAltKey(char letter) {
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  if (letter < 'a' || letter > 'z') return 0;
  return ScanCodeOf(letter) << 8;
}

char32_t KitKeyChar(int key) {
  // Tested first because the flag lies above 0xFFFF, which the next check rejects. The mask drops
  // the flag and keeps 21 bits, enough for any code point.
  if (key & kKeyUnicode) return static_cast<char32_t>(key & 0x1FFFFF);
  if (key < 0 || key > 0xFFFF) return 0;
  int c = key & 0xFF;
  // Enter, Tab and Ctrl+letter have a control character in the low byte, so they count as typing
  // nothing.
  return (c >= 0x20 && c < 0x7F) ? static_cast<char32_t>(c) : 0;
}

int KitUnshiftedKey(int key) {
  // The four codes are compared whole because a Unicode key can have the same bit set: clearing it
  // in kKeyUnicode | 0x1F600 would turn that into another character.
  bool shiftedArrow = key == kKeyShiftUp || key == kKeyShiftDown || key == kKeyShiftLeft || key == kKeyShiftRight;
  return shiftedArrow ? key & ~kKeyShifted : key;
}

std::string KitKeyName(int key) {
  struct Named {
    int key;
    const char* name;
  };
  static constexpr Named kNamed[] = {
      {kKeyTab, "Tab"},       {kKeyShiftTab, "Shift+Tab"}, {kKeyEnter, "Enter"},
      {kKeyEscape, "Escape"}, {kKeyBackspace, "Backspace"}, {kKeySpace, "Space"},
      {kKeyUp, "Up"},         {kKeyDown, "Down"},         {kKeyLeft, "Left"},
      {kKeyRight, "Right"},   {kKeyHome, "Home"},         {kKeyEnd, "End"},
      {kKeyPageUp, "PgUp"},   {kKeyPageDown, "PgDn"},     {kKeyInsert, "Insert"},
      {kKeyDelete, "Delete"},
      {kKeyShiftUp, "Shift+Up"}, {kKeyShiftDown, "Shift+Down"}, {kKeyShiftLeft, "Shift+Left"},
      {kKeyShiftRight, "Shift+Right"}, {kKeyCtrlLeft, "Ctrl+Left"}, {kKeyCtrlRight, "Ctrl+Right"},
  };
  // Looked up before the Ctrl+letter loop, where KitCharKey also yields Tab, Enter and Backspace
  // for i, j, m and h.
  for (const Named& n : kNamed) {
    if (n.key == key) return n.name;
  }
  // Function keys lie 0x100 apart, so 0x3C00 gives (0x100 / 0x100) + 1, "F2".
  if (key >= kKeyF1 && key <= kKeyF10 && (key & 0xFF) == 0) return "F" + std::to_string((key - kKeyF1) / 0x100 + 1);
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    if (key == KitAltKey(letter)) return std::string("Alt+") + char(letter - 'a' + 'A');
    if (key == KitCharKey(char32_t(letter - 'a' + 1))) return std::string("Ctrl+") + char(letter - 'a' + 'A');
  }
  char32_t c = KitKeyChar(key);
  // Typed characters outside ASCII get the empty name, as one char cannot hold them.
  if (c > 0x20 && c < 0x7F) return std::string(1, char(c));
  return "";
}
