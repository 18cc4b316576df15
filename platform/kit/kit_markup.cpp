// ScreenMarkup printing: KitPrint and the bindings its fields and items take.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kit/kit_internal.h"

namespace {

// Turns a markup string into cells and items of a window in one pass from left to right. Plain
// text and % conversions are written at the window's place, while @ codes move that place, change
// the attribute, repeat text or lay down items. Conversions, star widths and items draw on one
// argument list in the order they are met, so the arguments must follow the markup. The place
// lives in the window, so a later print goes on where this one stopped. The builders at the end
// make the bindings that items take from the argument list.
constexpr int kMostRepeatCells = 1000;
constexpr int kMostConversionWidth = 400;

// A missing argument or one that is not a number counts as 0, so a short argument list prints
// zeros. A real is cut toward zero: 2.9 gives 2.
long long IntegerOf(const KitArg* a) {
  if (!a) return 0;
  switch (a->kind) {
    case KitArg::Kind::Integer: return a->integer;
    case KitArg::Kind::Unsigned: return static_cast<long long>(a->unsignedValue);
    case KitArg::Kind::Real: return static_cast<long long>(a->real);
    default: return 0;
  }
}

// A negative Integer wraps to its 64-bit pattern, so -1 under %x prints ffffffffffffffff.
unsigned long long UnsignedOf(const KitArg* a) {
  if (a && a->kind == KitArg::Kind::Unsigned) return a->unsignedValue;
  return static_cast<unsigned long long>(IntegerOf(a));
}

double RealOf(const KitArg* a) {
  if (!a) return 0;
  switch (a->kind) {
    case KitArg::Kind::Integer: return static_cast<double>(a->integer);
    case KitArg::Kind::Unsigned: return static_cast<double>(a->unsignedValue);
    case KitArg::Kind::Real: return a->real;
    default: return 0;
  }
}

// strchr also finds the terminator of the set, so without the first test a zero byte in the markup
// would match any set.
bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// Pads or cuts a text to a printf width and precision counted in characters.
std::u32string FitText(std::u32string text, bool leftJustify, int width, int precision) {
  // Cutting comes before padding: "abcdef" with width 5 and precision 3 becomes "abc", then "
  // abc". A precision of -1 means no limit, and a width of -1 gives a negative pad, so nothing is
  // added.
  if (precision >= 0 && static_cast<int>(text.size()) > precision) text.resize(precision);
  int pad = width - static_cast<int>(text.size());
  if (pad > 0) {
    if (leftJustify) text.append(pad, U' ');
    else text.insert(0, pad, U' ');
  }
  return text;
}

// Keeps references to the markup and the arguments, so it must not outlive the call that made it.
// The attribute starts as the window's own and a change by @a lasts only for this print.
class MarkupPrinter {
 public:
  MarkupPrinter(KitWindow* w, const std::string& markup, const std::vector<KitArg>& args)
      : w_(w), s_(markup), args_(args), attr_(w->attr) {}

  // The loop ends because whichever branch is taken consumes at least one character; a new branch
  // must do so too.
  void Run() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '@') {
        Code();
      } else if (c == '%') {
        WriteText(Conversion());
      } else if (c == '\n') {
        ++pos_;
        ++w_->placeRow;
        w_->placeCol = 0;
      } else {
        size_t end = s_.find_first_of("@%\n", pos_);
        if (end == std::string::npos) end = s_.size();
        WritePlain(end);
        pos_ = end;
      }
    }
  }

 private:
  // Gives null once the list is used up. Callers turn that into 0, an empty text or an unbound
  // item.
  const KitArg* NextArg() { return arg_ < args_.size() ? &args_[arg_++] : nullptr; }

  // Moves pos_ only on a match, so the codes can be tried one after another from the same place. A
  // code cut short by the end of the markup does not match.
  bool Next(const char* text) {
    size_t n = std::strlen(text);
    if (s_.compare(pos_, n, text) != 0) return false;
    pos_ += n;
    return true;
  }

  // Without a digit it consumes nothing and returns 0, which makes "%.s" a precision of 0, as in
  // printf.
  int Number() {
    int n = 0;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') n = n * 10 + (s_[pos_++] - '0');
    return n;
  }

  // A printf conversion at '%'; the text it makes (from an argument, so shown literally).
  std::u32string Conversion() {
    // Remembers the '%' so that a conversion that can't be carried out is shown as it was written.
    size_t start = pos_++;
    if (pos_ < s_.size() && s_[pos_] == '%') {
      ++pos_;
      return U"%";
    }
    std::string flags;
    while (pos_ < s_.size() && IsOneOf(s_[pos_], "-+ #0")) flags += s_[pos_++];
    int width = -1, precision = -1;
    if (pos_ < s_.size() && s_[pos_] == '*') {
      ++pos_;
      width = static_cast<int>(IntegerOf(NextArg()));
      // As in printf, a negative star width means left-justified: -6 becomes the flag '-' and
      // width 6. This has to happen before the flags are read into left and format.
      if (width < 0) {
        flags += '-';
        width = -width;
      }
    } else if (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
      width = Number();
    }
    if (pos_ < s_.size() && s_[pos_] == '.') {
      ++pos_;
      if (pos_ < s_.size() && s_[pos_] == '*') {
        ++pos_;
        precision = static_cast<int>(IntegerOf(NextArg()));
      } else {
        precision = Number();
      }
    }
    // The cap leaves -1, meaning not given, as it is.
    width = std::min(width, kMostConversionWidth);
    precision = std::min(precision, kMostConversionWidth);
    while (pos_ < s_.size() && IsOneOf(s_[pos_], "hlLqjzt")) ++pos_;
    // Markup that ends before the conversion letter is shown as text, so a closing "50%" keeps its
    // percent sign.
    if (pos_ >= s_.size()) return DecodeUtf8(s_.substr(start));
    char conv = s_[pos_++];
    bool left = flags.find('-') != std::string::npos;

    // The format is rebuilt from the parsed parts, so the length letters of the markup are dropped
    // and the type given to snprintf fits the value passed: "%05hd" becomes "%05lld".
    std::string format = "%" + flags;
    if (width >= 0) format += std::to_string(width);
    if (precision >= 0) {
      format += '.';
      format += std::to_string(precision);
    }
    // Sized for the longest number the caps allow: a double near 1.8e308 with precision 400 needs
    // a sign, 309 digits, a point and 400 decimals, 711 characters. Raising the cap must keep this
    // true.
    char buffer[2 * kMostConversionWidth + 64];
    switch (conv) {
      case 'd':
      case 'i':
        format += "lld";
        std::snprintf(buffer, sizeof buffer, format.c_str(), IntegerOf(NextArg()));
        return DecodeUtf8(buffer);
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        format += "ll";
        format += conv;
        std::snprintf(buffer, sizeof buffer, format.c_str(), UnsignedOf(NextArg()));
        return DecodeUtf8(buffer);
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        format += conv;
        std::snprintf(buffer, sizeof buffer, format.c_str(), RealOf(NextArg()));
        return DecodeUtf8(buffer);
      case 'c': {
        const KitArg* a = NextArg();
        // The added blank gives an empty text a first character to take. A numeric argument is
        // used as a character code.
        std::u32string one(1, a && a->kind == KitArg::Kind::Text
                                  ? (DecodeUtf8(a->text) + U" ")[0]
                                  : static_cast<char32_t>(IntegerOf(a)));
        return FitText(one, left, width, -1);
      }
      case 's': {
        const KitArg* a = NextArg();
        std::u32string text;
        if (a && a->kind == KitArg::Kind::Text) text = DecodeUtf8(a->text);
        // Text bypasses snprintf, so it is not bound by the buffer, and a letter of several UTF-8
        // bytes counts once toward the width. An argument that is not text prints as empty, padded
        // to the width.
        return FitText(text, left, width, precision);
      }
      default:
        return DecodeUtf8(s_.substr(start, pos_ - start));
    }
  }

  // The text inside [ ] from just after "[" to its closing "]" ("@]" stands for "]");
  // conversions are expanded, and fromArg marks the characters they made.
  std::u32string Bracket(std::vector<bool>* fromArg = nullptr) {
    std::u32string out;
    auto append = [&](const std::u32string& part, bool arg) {
      out += part;
      // Keeps one mark for each character of out, which Field relies on when it looks up marks by
      // index.
      if (fromArg) fromArg->insert(fromArg->end(), part.size(), arg);
    };
    // A bracket without its closing "]" runs to the end of the markup.
    while (pos_ < s_.size()) {
      if (s_[pos_] == ']') {
        ++pos_;
        break;
      }
      if (Next("@]")) {
        append(U"]", false);
      } else if (s_[pos_] == '%') {
        append(Conversion(), true);
      } else {
        // Starting one past pos_ takes in an '@' that does not begin "@]", so the loop moves on.
        // Other @ codes are plain text in here: "a@b]" gives "a@b".
        size_t end = pos_ + 1;
        while (end < s_.size() && s_[end] != ']' && s_[end] != '%' && s_[end] != '@') ++end;
        append(DecodeUtf8(s_.substr(pos_, end - pos_)), false);
        pos_ = end;
      }
    }
    return out;
  }

  // An x anywhere makes the digits after it hexadecimal, so "0x1F" and "x1F" both give 31. Text
  // without digits gives 0.
  static long ParseNumber(const std::u32string& text) {
    std::string ascii = EncodeUtf8(text);
    size_t x = ascii.find_first_of("xX");
    if (x != std::string::npos) return std::strtol(ascii.c_str() + x + 1, nullptr, 16);
    return std::strtol(ascii.c_str(), nullptr, 10);
  }

  // Text of the markup itself up to end. Plain ASCII (a counter, a figure) goes straight into
  // the window; other text is decoded first.
  void WritePlain(size_t end) {
    // Bytes below 0x80 are whole characters in UTF-8, so one byte is one cell and no decoding is
    // needed. pos_ stays put; Run moves it afterwards.
    bool ascii = true;
    for (size_t i = pos_; i < end && ascii; ++i) ascii = static_cast<unsigned char>(s_[i]) < 0x80;
    if (!ascii) {
      WriteText(DecodeUtf8(s_.substr(pos_, end - pos_)));
      return;
    }
    for (size_t i = pos_; i < end; ++i) {
      WriteCell(w_, w_->placeRow, w_->placeCol++, VisibleChar(static_cast<unsigned char>(s_[i])), attr_);
    }
  }

  // A bracket that holds only one or two decimal numbers ("7,0]", "26]"), the common case of @p
  // and @a, read without making strings. False, with nothing consumed, for anything else.
  bool PlainNumbers(long& first, long& second, bool& two) {
    // Stops after nine digits, which keeps the value within 32 bits. A tenth digit is then neither
    // ',' nor ']', so the bracket is left to the general path.
    auto number = [&](size_t& at, long& value) {
      size_t start = at;
      value = 0;
      while (at < s_.size() && s_[at] >= '0' && s_[at] <= '9' && at - start < 9) value = value * 10 + (s_[at++] - '0');
      return at > start;
    };
    size_t at = pos_;
    if (!number(at, first)) return false;
    two = at < s_.size() && s_[at] == ',';
    second = 0;
    if (two && !number(++at, second)) return false;
    if (at >= s_.size() || s_[at] != ']') return false;
    // The only place where pos_ moves; after a false return Bracket can read the same text from
    // its start. The outputs may then hold partial values and must not be used.
    pos_ = at + 1;
    return true;
  }

  void Code() {
    long first = 0, second = 0;
    bool two = false;
    if (Next("@p[")) {
      if (PlainNumbers(first, second, two)) {
        w_->placeRow = static_cast<int>(first);
        w_->placeCol = two ? static_cast<int>(second) : 0;
        return;
      }
      // Reached when the place has conversions or hexadecimal in it: "@p[%d,%d]" takes two
      // arguments here.
      std::u32string place = Bracket();
      size_t comma = place.find(U',');
      w_->placeRow = static_cast<int>(ParseNumber(place.substr(0, comma)));
      w_->placeCol = comma == std::u32string::npos
                         ? 0
                         : static_cast<int>(ParseNumber(place.substr(comma + 1)));
    } else if (Next("@a[")) {
      // "@a[0x1F]" fails the plain reading at the 'x' and goes through ParseNumber. Only the low
      // eight bits are kept.
      if (PlainNumbers(first, second, two)) attr_ = static_cast<uint8_t>(first);
      else attr_ = static_cast<uint8_t>(ParseNumber(Bracket()));
    } else if (Next("@[")) {
      Repeat();
    } else if (Next("@fd")) {
      // The number is read past and dropped; the field's cells come from its bracket alone.
      Number();
      if (Next("[")) Field();
    } else if (Next("@fbh")) {
      int hot = Number();
      if (Next("[")) Button(hot);
    } else if (Next("@fb{")) {
      SkipName();
      if (Next("[")) Button(-1);
    } else if (Next("@fb[")) {
      Button(-1);
    } else if (Next("@f{")) {
      SkipName();
      if (Next("b[")) Button(-1);
    } else if (Next("@f[")) {
      Field();
    } else {
      // An unknown code prints its '@', and what follows is read again as ordinary markup.
      ++pos_;
      WriteText(U"@");
    }
  }

  void SkipName() {
    size_t end = s_.find('}', pos_);
    // Without a closing '}' the rest of the markup is swallowed.
    pos_ = end == std::string::npos ? s_.size() : end + 1;
  }

  void Repeat() {
    std::u32string body = Bracket();
    // Only the first comma divides count from text, so "@[3,ab]" writes "ababab" and the text may
    // hold commas itself. Without a comma nothing is written.
    size_t comma = body.find(U',');
    if (comma == std::u32string::npos) return;
    long n = ParseNumber(body.substr(0, comma));
    std::u32string unit = VisibleText(body.substr(comma + 1));
    if (unit.empty() || n <= 0) return;
    // The limit counts cells, not rounds: a unit of 3 characters repeats at most 333 times, and
    // one longer than 1000 is not written at all.
    n = std::min<long>(n, kMostRepeatCells / static_cast<long>(unit.size()));
    std::u32string out;
    for (long i = 0; i < n; ++i) out += unit;
    WriteRaw(out, attr_);
  }

  void Field() {
    // Taken before the bracket is read, so a field's binding stands in the list ahead of the
    // arguments for conversions inside it. Button keeps the same order.
    const KitArg* a = NextArg();
    KitItem item;
    std::vector<bool> fromArg;
    item.cells = VisibleText(Bracket(&fromArg));
    item.input.resize(item.cells.size());
    for (size_t i = 0; i < item.cells.size(); ++i) {
      // A '#' written in the markup is an input cell; one that came from an argument is just text.
      // The shared index needs VisibleText to keep one character for one.
      item.input[i] = item.cells[i] == U'#' && !fromArg[i];
    }
    AddItem(std::move(item), a);
  }

  void Button(int hot) {
    const KitArg* a = NextArg();
    KitItem item;
    item.cells = VisibleText(Bracket());
    item.input.assign(item.cells.size(), false);
    // A hot cell counts from 0 within the button; -1 or a number past its end leaves the item's
    // default.
    if (hot >= 0 && hot < item.Width()) item.hotKey = hot;
    AddItem(std::move(item), a);
  }

  void AddItem(KitItem item, const KitArg* a) {
    // The place must be copied before WriteRaw below moves the column on.
    item.row = w_->placeRow;
    item.col = w_->placeCol;
    item.attr = attr_;
    if (a && a->kind == KitArg::Kind::Binding) {
      item.binding = a->binding;
      item.bound = true;
    }
    if (item.IsField()) EnterField(item);
    WriteRaw(ItemCells(item, false), attr_);
    // An item without a binding is only drawn and does not join the window's list.
    if (!item.bound) return;
    // Printing an item again at the same row and column replaces the old one at its index, so
    // redrawing a form adds no duplicates and current keeps its position.
    auto same = std::find_if(w_->items.begin(), w_->items.end(), [&](const KitItem& old) {
      return old.row == item.row && old.col == item.col;
    });
    if (same != w_->items.end()) *same = std::move(item);
    else w_->items.push_back(std::move(item));
    if (w_->current < 0) w_->current = 0;
  }

  // Writes literal text (the markup's own or an argument's), making control characters
  // visible.
  void WriteText(const std::u32string& text) { WriteRaw(VisibleText(text), attr_); }

  // The column goes up by one for each character and does not wrap here; a new row comes only from
  // a newline or @p.
  void WriteRaw(const std::u32string& text, uint8_t attr) {
    for (char32_t c : text) WriteCell(w_, w_->placeRow, w_->placeCol++, c, attr);
  }

  KitWindow* w_;
  const std::string& s_;
  const std::vector<KitArg>& args_;
  size_t pos_ = 0;
  size_t arg_ = 0;
  uint8_t attr_;
};

}  // namespace

void KitPrint(KitWindow* w, const std::string& markup, const std::vector<KitArg>& args) {
  // Must come first, since building the printer already reads the window's attribute.
  if (!WindowAlive(w)) return;
  MarkupPrinter(w, markup, args).Run();
  MarkWindowDirty(w);
}

// The binding holds a bare pointer and is copied into the window's items, so the value must live
// as long as the item does. The same goes for the other builders that take a pointer.
KitBinding KitTextField(std::string* value, size_t maxLength) {
  KitBinding b;
  b.kind = KitItemKind::Text;
  b.text = value;
  b.maxLength = maxLength;
  return b;
}

KitBinding KitLongField(int32_t* value, int32_t minimum, int32_t maximum,
                        const std::string& refusal) {
  KitBinding b;
  b.kind = KitItemKind::Long;
  b.longValue = value;
  b.minimum = minimum;
  b.maximum = maximum;
  b.refusal = refusal;
  return b;
}

KitBinding KitFloatField(float* value, int decimals) {
  KitBinding b;
  b.kind = KitItemKind::Float;
  b.floatValue = value;
  // Held to 0 through 9, so 12 becomes 9 and -1 becomes 0.
  b.decimals = std::clamp(decimals, 0, 9);
  return b;
}

// Uses the same text pointer as a text field; the kind is what tells them apart.
KitBinding KitChoiceField(std::string* value, const std::string& choices) {
  KitBinding b;
  b.kind = KitItemKind::Choice;
  b.text = value;
  b.choices = choices;
  return b;
}

KitBinding KitYesNoField(int16_t* value) {
  KitBinding b;
  b.kind = KitItemKind::YesNo;
  b.yesNo = value;
  return b;
}

// Whatever the action captures by reference must outlive the item that holds it.
KitBinding KitAction(std::function<int(int)> action, int value) {
  KitBinding b;
  b.kind = KitItemKind::Action;
  b.action = std::move(action);
  b.value = value;
  return b;
}

KitBinding KitPullDown(KitWindow* pullDown) {
  KitBinding b;
  b.kind = KitItemKind::PullDown;
  b.pullDown = pullDown;
  return b;
}

// A default binding still makes its item bound, since AddItem looks at the argument's kind and not
// at what the binding contains.
KitBinding KitEntry() { return KitBinding{}; }

// Takes and returns the binding by value, so it can be wrapped around any builder and nested with
// KitWithLeaveHook.
KitBinding KitWithPrompt(KitBinding binding, const std::string& prompt) {
  binding.prompt = prompt;
  return binding;
}

KitBinding KitWithLeaveHook(KitBinding binding, std::function<int()> onLeave) {
  binding.onLeave = std::move(onLeave);
  return binding;
}
