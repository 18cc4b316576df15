// The key decoder: terminal bytes into BIOS key codes (see kit_key_decoder.h).
#include "platform/kit/kit_key_decoder.h"

#include <string>
#include <vector>

#include "platform/kit/kit_internal.h"

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kCsi8Bit = 0x9B;  // the one-byte forms of "ESC [" and "ESC O"
constexpr unsigned char kSs3_8Bit = 0x8F;
// A sequence that has not ended after this many bytes is not one the kit knows: dropped.
constexpr size_t kMostSequenceBytes = 256;

// Modifier bits as xterm counts them (its modifier parameter is 1 + these bits).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

// The codes of a cursor or editing key: plain, with Ctrl, with Alt (the BIOS's), with Shift
// (the arrows' own code; the plain one for the other keys).
struct KeyCodes {
  int plain, ctrl, alt, shift;
};
constexpr KeyCodes kUp{0x4800, 0x8D00, 0x9800, kKeyShiftUp};
constexpr KeyCodes kDown{0x5000, 0x9100, 0xA000, kKeyShiftDown};
constexpr KeyCodes kRight{0x4D00, 0x7400, 0x9D00, kKeyShiftRight};
constexpr KeyCodes kLeft{0x4B00, 0x7300, 0x9B00, kKeyShiftLeft};
constexpr KeyCodes kHome{0x4700, 0x7700, 0x9700, 0x4700};
constexpr KeyCodes kEnd{0x4F00, 0x7500, 0x9F00, 0x4F00};
constexpr KeyCodes kPageUp{0x4900, 0x8400, 0x9900, 0x4900};
constexpr KeyCodes kPageDown{0x5100, 0x7600, 0xA100, 0x5100};
constexpr KeyCodes kInsert{0x5200, 0x9200, 0xA200, 0x5200};
constexpr KeyCodes kDelete{0x5300, 0x9300, 0xA300, 0x5300};

// One modifier per key: Ctrl before Alt before Shift.
int WithModifiers(const KeyCodes& k, int mods) {
  if (mods & kCtrl) return k.ctrl;
  if (mods & (kAlt | kMeta)) return k.alt;
  if (mods & kShift) return k.shift;
  return k.plain;
}

// F1..F12 with their modifier.
int FunctionKey(int n, int mods) {
  if (n < 1 || n > 12) return kKeyNone;
  if (n <= 10) {
    int first = (mods & kCtrl)            ? 0x5E00
                : (mods & (kAlt | kMeta)) ? 0x6800
                : (mods & kShift)         ? 0x5400
                                          : 0x3B00;
    return first + (n - 1) * 0x100;
  }
  int first = (mods & kCtrl)            ? 0x8900
              : (mods & (kAlt | kMeta)) ? 0x8B00
              : (mods & kShift)         ? 0x8700
                                        : 0x8500;
  return first + (n - 11) * 0x100;
}

// Alt + the key that types c, as the BIOS gives it; kKeyNone for a key the BIOS has no Alt
// code for.
int AltOf(unsigned char c) {
  if (int letter = KitAltKey(static_cast<char>(c))) return letter;
  if (c >= '1' && c <= '9') return 0x7800 + (c - '1') * 0x100;
  switch (c) {
    case '0': return 0x8100;
    case '-': return 0x8200;
    case '=': return 0x8300;
    case 0x7F:
    case 0x08: return 0x0E00;  // Alt+Backspace
    case '\r': return 0x1C00;  // Alt+Enter
    case '\t': return 0xA500;  // Alt+Tab
    default: return kKeyNone;
  }
}

KitDecodedKey Key(size_t length, int key) { return {length, key, -1, -1}; }
KitDecodedKey Dropped(size_t length) { return {length, kKeyNone, -1, -1}; }
KitDecodedKey NeedMore() { return {0, kKeyNone, -1, -1}; }
KitDecodedKey Click(size_t length, int row, int col) { return {length, kKeyMouseClick, row, col}; }
KitDecodedKey Release(size_t length, int row, int col) { return {length, kKeyMouseRelease, row, col}; }
KitDecodedKey Wheel(size_t length, bool up, int row, int col) {
  return {length, up ? kKeyWheelUp : kKeyWheelDown, row, col};
}
// The button number of a mouse report with its modifier bits (Shift, Alt, Ctrl) taken away:
// 0 the first button, 3 a release (X10), 64 and 65 the wheel turned up and down.
constexpr int kModifierBits = 0x1C;
constexpr int kWheelUp = 64, kWheelDown = 65;

unsigned char At(std::string_view bytes, size_t i) { return static_cast<unsigned char>(bytes[i]); }

// The numbers of a parameter string such as "1;5" (an empty number is 0; sub-parameters after
// ":" are ignored).
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> numbers(1, 0);
  bool sub = false;
  for (char c : params) {
    if (c == ';') {
      numbers.push_back(0);
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9' && !sub && numbers.back() < 100000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

// The modifier bits of xterm's modifier parameter (2 = Shift, 3 = Alt, 5 = Ctrl, ...).
int ModifierBits(int parameter) { return parameter >= 2 ? parameter - 1 : 0; }

// The keys whose final byte is the same in CSI and SS3 form: the arrows, Home, End, F1-F4.
int CursorOrFunctionKey(unsigned char final, int mods) {
  switch (final) {
    case 'A': return WithModifiers(kUp, mods);
    case 'B': return WithModifiers(kDown, mods);
    case 'C': return WithModifiers(kRight, mods);
    case 'D': return WithModifiers(kLeft, mods);
    case 'H': return WithModifiers(kHome, mods);
    case 'F': return WithModifiers(kEnd, mods);
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return FunctionKey(final - 'P' + 1, mods);
    default: return kKeyNone;
  }
}

// VT220 and rxvt "ESC [ n ~" keys (rxvt: "$" for Shift, "^" for Ctrl, "@" for Ctrl+Shift).
int TildeKey(int n, int mods) {
  switch (n) {
    case 1:
    case 7: return WithModifiers(kHome, mods);
    case 2: return WithModifiers(kInsert, mods);
    case 3: return WithModifiers(kDelete, mods);
    case 4:
    case 8: return WithModifiers(kEnd, mods);
    case 5: return WithModifiers(kPageUp, mods);
    case 6: return WithModifiers(kPageDown, mods);
    default: break;
  }
  if (n >= 11 && n <= 15) return FunctionKey(n - 10, mods);
  if (n >= 17 && n <= 21) return FunctionKey(n - 11, mods);
  if (n == 23 || n == 24) return FunctionKey(n - 12, mods);
  return kKeyNone;
}

// An SGR mouse report "<b;x;y" with final M (press) or m (release): a press or release of
// the first button or a turn of the wheel (with or without Shift, Alt or Ctrl), not a drag.
KitDecodedKey SgrMouse(size_t length, std::string_view params, unsigned char final) {
  std::vector<int> n = Numbers(params.substr(1));
  if (n.size() < 3 || n[1] < 1 || n[2] < 1) return Dropped(length);
  int button = n[0] & ~kModifierBits;
  if (button == kWheelUp || button == kWheelDown) {
    return final == 'M' ? Wheel(length, button == kWheelUp, n[2] - 1, n[1] - 1) : Dropped(length);
  }
  if (button != 0) return Dropped(length);
  return final == 'M' ? Click(length, n[2] - 1, n[1] - 1) : Release(length, n[2] - 1, n[1] - 1);
}

// The key of a whole control sequence: its parameter bytes and final byte.
int ControlSequenceKey(std::string_view params, unsigned char final, int mods) {
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return kKeyNone;  // private
  std::vector<int> n = Numbers(params);
  if (n.size() >= 2) mods |= ModifierBits(n[1]);
  switch (final) {
    case '~': return TildeKey(n[0], mods);
    case '$': return TildeKey(n[0], mods | kShift);
    case '^': return TildeKey(n[0], mods | kCtrl);
    case '@': return TildeKey(n[0], mods | kCtrl | kShift);
    case 'Z': return kKeyShiftTab;
    case 'a': return WithModifiers(kUp, mods | kShift);  // rxvt: Shift+arrows
    case 'b': return WithModifiers(kDown, mods | kShift);
    case 'c': return WithModifiers(kRight, mods | kShift);
    case 'd': return WithModifiers(kLeft, mods | kShift);
    default: return CursorOrFunctionKey(final, mods);
  }
}

bool IsParameterByte(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediateByte(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// A control sequence whose parameters start at bytes[start] ("ESC [" or its one-byte form
// before it).
KitDecodedKey ControlSequence(std::string_view bytes, size_t start, bool noMoreBytes, int mods) {
  size_t size = bytes.size();
  if (start == size) return noMoreBytes ? Dropped(size) : NeedMore();
  if (At(bytes, start) == '[') {  // Linux console F1-F5: "ESC [ [ A" .. "ESC [ [ E"
    if (start + 1 == size) return noMoreBytes ? Dropped(size) : NeedMore();
    unsigned char f = At(bytes, start + 1);
    return f >= 'A' && f <= 'E' ? Key(start + 2, FunctionKey(f - 'A' + 1, mods))
                                : Dropped(start + 2);
  }
  if (At(bytes, start) == 'M') {  // X10 mouse: button, column and row as bytes after 32
    if (size < start + 4) return noMoreBytes ? Dropped(size) : NeedMore();
    int button = (At(bytes, start + 1) - 32) & ~kModifierBits;
    int col = At(bytes, start + 2) - 33, row = At(bytes, start + 3) - 33;
    if (row < 0 || col < 0) return Dropped(start + 4);
    if (button == kWheelUp || button == kWheelDown) return Wheel(start + 4, button == kWheelUp, row, col);
    if (button != 0 && button != 3) return Dropped(start + 4);
    return button == 0 ? Click(start + 4, row, col) : Release(start + 4, row, col);
  }
  for (size_t i = start; i < size; ++i) {
    unsigned char c = At(bytes, i);
    bool rxvtShift = c == '$' && i > start;  // rxvt ends a shifted key with "$"
    if (IsFinalByte(c) || rxvtShift) {
      std::string_view params = bytes.substr(start, i - start);
      if (c == 'M' || c == 'm') {
        if (!params.empty() && params[0] == '<') return SgrMouse(i + 1, params, c);
      }
      int key = ControlSequenceKey(params, c, mods);
      return key == kKeyNone ? Dropped(i + 1) : Key(i + 1, key);
    }
    // A byte that cannot belong to the sequence ends it (it starts the next key).
    if (!IsParameterByte(c) && !IsIntermediateByte(c)) return Dropped(i);
    if (i - start >= kMostSequenceBytes) return Dropped(i);
  }
  return noMoreBytes ? Dropped(size) : NeedMore();
}

// "ESC O" (SS3) keys: application-mode cursor keys, F1-F4, the keypad in application mode,
// rxvt's Ctrl+arrows. Some terminals put a modifier digit between "O" and the final byte.
KitDecodedKey SingleShift(std::string_view bytes, size_t start, bool noMoreBytes, int mods) {
  size_t size = bytes.size();
  bool escO = start == 2 && At(bytes, 0) == kEsc;
  size_t i = start;
  while (i < size && IsParameterByte(At(bytes, i)) && i - start < kMostSequenceBytes) ++i;
  if (i == size) {
    if (!noMoreBytes) return NeedMore();
    // Escape and "O" alone: Alt+Shift+O, the one key that sends them.
    return escO && size == 2 ? Key(2, AltOf('O')) : Dropped(size);
  }
  unsigned char final = At(bytes, i);
  if (!IsFinalByte(final)) return escO && i == 2 ? Key(2, AltOf('O')) : Dropped(i);
  std::vector<int> n = Numbers(bytes.substr(start, i - start));
  mods |= ModifierBits(n.back());
  size_t length = i + 1;
  if (final >= 'a' && final <= 'd') {  // rxvt: Ctrl+arrows
    return Key(length,
               CursorOrFunctionKey(static_cast<unsigned char>('A' + final - 'a'), mods | kCtrl));
  }
  // The keypad in application mode: Enter, the operators, the digits and "=".
  static constexpr std::string_view kKeypadFinals = "MjklmnopqrstuvwxyX";
  static constexpr std::string_view kKeypadChars = "\r*+,-./0123456789=";
  size_t pad = kKeypadFinals.find(static_cast<char>(final));
  if (pad != std::string_view::npos) {
    return Key(length, KitCharKey(static_cast<char32_t>(kKeypadChars[pad])));
  }
  int key = CursorOrFunctionKey(final, mods);
  return key == kKeyNone ? Dropped(length) : Key(length, key);
}

// A character in UTF-8 at bytes[start]: its length, 0 while incomplete, and the character
// (0 when the bytes are no valid character).
size_t Utf8Character(std::string_view bytes, size_t start, bool noMoreBytes, char32_t& c) {
  c = 0;
  unsigned char lead = At(bytes, start);
  size_t length = static_cast<size_t>(Utf8SequenceLength(lead));
  if (length == 0) return 1;
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if (start + k >= bytes.size()) return noMoreBytes ? k : 0;
    unsigned char next = At(bytes, start + k);
    if ((next & 0xC0) != 0x80) return k;
    value = (value << 6) | (next & 0x3F);
  }
  bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  if (!overlong && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) c = value;
  return length;
}

KitDecodedKey Escape(std::string_view bytes, bool noMoreBytes) {
  size_t size = bytes.size();
  if (size == 1) return noMoreBytes ? Key(1, kKeyEscape) : NeedMore();
  unsigned char next = At(bytes, 1);
  if (next == '[') return ControlSequence(bytes, 2, noMoreBytes, 0);
  if (next == 'O') return SingleShift(bytes, 2, noMoreBytes, 0);
  if (next == kEsc) {
    // Escape before a cursor or function key is Alt with that key; otherwise it is Escape.
    if (size == 2) return noMoreBytes ? Key(1, kKeyEscape) : NeedMore();
    if (At(bytes, 2) == '[') return ControlSequence(bytes, 3, noMoreBytes, kAlt);
    if (At(bytes, 2) == 'O') return SingleShift(bytes, 3, noMoreBytes, kAlt);
    return Key(1, kKeyEscape);
  }
  if (next < 0x80) {
    int alt = AltOf(next);
    return alt == kKeyNone ? Dropped(2) : Key(2, alt);
  }
  char32_t c;
  size_t length = Utf8Character(bytes, 1, noMoreBytes, c);
  return length == 0 ? NeedMore() : Dropped(1 + length);  // Alt + a character outside ASCII
}

// A byte at or above 0x80: a UTF-8 character, or the meta form of Alt+key (the key's byte
// with the high bit set) when the bytes cannot be a character.
KitDecodedKey HighByte(std::string_view bytes, bool noMoreBytes) {
  char32_t c;
  size_t length = Utf8Character(bytes, 0, noMoreBytes, c);
  if (length == 0) return NeedMore();
  if (c != 0) return Key(length, KitCharKey(c));
  if (length > 1) return Dropped(length);  // a complete but invalid sequence
  int alt = AltOf(At(bytes, 0) & 0x7F);
  return alt == kKeyNone ? Dropped(1) : Key(1, alt);
}

}  // namespace

KitDecodedKey KitDecodeKey(std::string_view bytes, bool noMoreBytes) {
  if (bytes.empty()) return NeedMore();
  unsigned char first = At(bytes, 0);
  if (first == kEsc) return Escape(bytes, noMoreBytes);
  if (first == kCsi8Bit) return ControlSequence(bytes, 1, noMoreBytes, 0);
  if (first == kSs3_8Bit) return SingleShift(bytes, 1, noMoreBytes, 0);
  if (first == 0) return Key(1, 0x0300);  // Ctrl+Space and Ctrl+@, as the BIOS gives Ctrl+2
  if (first < 0x80) return Key(1, KitCharKey(first));
  return HighByte(bytes, noMoreBytes);
}
