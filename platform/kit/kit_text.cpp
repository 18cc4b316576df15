// UTF-8 and the characters the screen shows.
#include <clocale>
#include <cwchar>
#include <cwctype>
#include <locale.h>

#include "platform/kit/kit_internal.h"

namespace {

// Turns UTF-8 bytes into code points and back, and decides how a code point can be shown. Text
// meant for a window goes through DecodeUtf8 and then VisibleText, which replaces characters one
// for one, so that every element of the result fills one cell and a string's length is its width.
// NarrowGlyphOf serves output that takes a single byte per cell. Width, printability and case
// beyond ASCII share the one locale that UnicodeLocale creates on first use.
constexpr char32_t kReplacement = 0xFFFD;

// The kit's texts are Unicode whatever the locale's character set: widths and case come from
// a UTF-8 locale of their own (the environment's when there is none).
locale_t UnicodeLocale() {
  static locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  return unicode;
}

int UnicodeWidth(char32_t c) {
  locale_t unicode = UnicodeLocale();
  if (!unicode) return wcwidth(static_cast<wchar_t>(c));
  // wcwidth takes no locale argument, so the calling thread's locale is swapped for the call. It
  // has to be put back: wcrtomb in NarrowGlyphOf depends on the caller's own character set.
  locale_t before = uselocale(unicode);
  int width = wcwidth(static_cast<wchar_t>(c));
  uselocale(before);
  return width;
}

// The VT100 line-drawing letter of a box character, 0 for any other.
char LineDrawingLetter(char32_t c) {
  switch (c) {
    // The VT100 set has single lines only, so double and mixed borders share the letters of the
    // single ones.
    case U'─': case U'═': return 'q';
    case U'│': case U'║': return 'x';
    case U'┌': case U'╔': return 'l';
    case U'┐': case U'╗': case U'╖': return 'k';
    case U'└': case U'╚': case U'╘': return 'm';
    case U'┘': case U'╝': return 'j';
    case U'├': return 't';
    case U'┤': return 'u';
    case U'┬': return 'w';
    case U'┴': return 'v';
    case U'┼': return 'n';
    default: return 0;
  }
}

// An ASCII stand-in, 0 for none: blocks and shades by how much of the cell they fill.
char AsciiStandIn(char32_t c) {
  switch (c) {
    case U'░': case U'▁': case U'▂': case U'▏': case U'▎': return '.';
    case U'▒': case U'▃': case U'▄': case U'▅': case U'▍': case U'▌': case U'▋': return '=';
    case U'▓': case U'█': case U'▆': case U'▇': case U'▊': case U'▉': return '#';
    case U'…': return '<';
    case U'√': return '*';
    case U'µ': return 'u';
    default: return 0;
  }
}

}  // namespace

NarrowGlyph NarrowGlyphOf(char32_t c) {
  if (c < 0x80) return NarrowGlyph{static_cast<char>(c), 0};
  if (char letter = LineDrawingLetter(c)) return NarrowGlyph{letter, letter};
  // A character of a single-byte set (Latin-1: é, µ) is written as its byte.
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(c), &state);
  // A failed conversion returns size_t(-1) and a UTF-8 locale gives é two bytes, so neither passes
  // as one byte. Bytes 0x80 to 0x9F are refused because Latin-1 has control codes there.
  if (n == 1 && static_cast<unsigned char>(bytes[0]) >= 0xA0) return NarrowGlyph{bytes[0], 0};
  char standIn = AsciiStandIn(c);
  return NarrowGlyph{standIn ? standIn : '?', 0};
}

// Gives 0 for a byte that cannot start a sequence: a continuation byte, 0xC0 and 0xC1 (overlong
// forms only), and 0xF5 upward (past U+10FFFF).
int Utf8SequenceLength(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

std::u32string DecodeUtf8(const std::string& text) {
  std::u32string out;
  size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    int len = Utf8SequenceLength(b);
    if (len == 0 || i + len > text.size()) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte. For é (C3 A9) it is 0x7F >> 2 = 0x1F,
    // leaving 3; the loop then makes 3 << 6 | 0x29 = 0xE9.
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    bool valid = true;
    for (int k = 1; k < len; ++k) {
      auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      c = (c << 6) | (cont & 0x3F);
    }
    // Two-byte overlong forms need no test here, since Utf8SequenceLength already refuses their
    // lead bytes.
    bool overlong = (len == 3 && c < 0x800) || (len == 4 && c < 0x10000);
    if (!valid || overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(kReplacement);
      // Only the lead byte is skipped, so a good character right after a broken sequence is still
      // decoded. A cut-off E2 82 gives two replacement characters.
      ++i;
      continue;
    }
    out.push_back(c);
    i += len;
  }
  return out;
}

std::string EncodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

std::string EncodeUtf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) out += EncodeUtf8(c);
  return out;
}

bool PrintableChar(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  if (c < 0x7F) return true;
  locale_t unicode = UnicodeLocale();
  wint_t wide = static_cast<wint_t>(c);
  bool printable = unicode ? iswprint_l(wide, unicode) != 0 : std::iswprint(wide) != 0;
  // Combining marks have width 0 and are refused. Double-width characters pass here, though
  // VisibleChar shows them as a question mark.
  return printable && UnicodeWidth(c) >= 1;
}

char32_t VisibleChar(char32_t c) {
  if (c < 0x20) return 0x2400 + c;  // the Control Pictures block: ␀ ... ␟
  if (c == 0x7F) return 0x2421;     // ␡
  if (c >= 0x80 && c < 0xA0) return kReplacement;
  if (c < 0x7F) return c;
  // Anything not exactly one cell wide would shift the rest of the row, so it becomes a question
  // mark.
  return UnicodeWidth(c) == 1 ? c : U'?';
}

std::u32string VisibleText(const std::u32string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) out.push_back(VisibleChar(c));
  return out;
}

char32_t FoldCase(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  locale_t unicode = UnicodeLocale();
  wint_t wide = static_cast<wint_t>(c);
  return static_cast<char32_t>(unicode ? towupper_l(wide, unicode) : std::towupper(wide));
}

int KitTextCells(const std::string& text) { return static_cast<int>(DecodeUtf8(text).size()); }

std::string KitVisibleText(const std::string& text) {
  return EncodeUtf8(VisibleText(DecodeUtf8(text)));
}

std::u32string TextEnd(const std::u32string& text, size_t cells) {
  // With 4 cells, "abcdef" becomes "…def": the mark and the last 3 characters. A limit below 2 has
  // no room for the mark and a character, and the text comes back uncut.
  if (text.size() <= cells || cells < 2) return text;
  std::u32string end(1, U'…');
  end.append(text, text.size() - (cells - 1));
  return end;
}

std::string KitTextEnd(const std::string& text, int cells) {
  return EncodeUtf8(TextEnd(DecodeUtf8(text), cells > 0 ? static_cast<size_t>(cells) : 0));
}
