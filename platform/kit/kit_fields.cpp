// Data-entry fields: what they show, their editing keys, and storing the typed value.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/kit/kit_internal.h"

namespace {

constexpr size_t kMostNumberChars = 16;

std::vector<std::u32string> ChoiceEntries(const KitItem& item) {
  std::vector<std::u32string> entries;
  std::u32string all = DecodeUtf8(item.binding.choices);
  size_t start = 0;
  while (start <= all.size()) {
    size_t comma = all.find(U',', start);
    if (comma == std::u32string::npos) comma = all.size();
    entries.push_back(all.substr(start, comma - start));
    start = comma + 1;
  }
  return entries;
}

// Steps the choice in the buffer to the next (step 1) or previous (-1) entry; with a
// character, to the next entry whose text (leading blanks skipped) starts with it.
void StepChoice(KitItem& item, int step, char32_t startsWith = 0) {
  std::vector<std::u32string> entries = ChoiceEntries(item);
  int n = static_cast<int>(entries.size());
  int at = -1;
  for (int i = 0; i < n; ++i) {
    if (entries[i] == item.buffer) at = i;
  }
  int base = at >= 0 ? at : (step > 0 ? -1 : 0);
  for (int k = 1; k <= n; ++k) {
    int i = ((base + step * k) % n + n) % n;
    if (startsWith) {
      const std::u32string& e = entries[i];
      size_t first = e.find_first_not_of(U' ');
      if (first == std::u32string::npos || FoldCase(e[first]) != FoldCase(startsWith)) continue;
    }
    item.buffer = entries[i];
    item.edited = true;
    return;
  }
}

bool AcceptsChar(const KitItem& item, char32_t c) {
  switch (item.binding.kind) {
    case KitItemKind::Long: return (c >= '0' && c <= '9') || c == '-';
    case KitItemKind::Float: return (c >= '0' && c <= '9') || c == '.' || c == '-';
    default: return PrintableChar(c);
  }
}

size_t MostChars(const KitItem& item) {
  if (item.binding.kind == KitItemKind::Text) {
    return item.binding.maxLength ? item.binding.maxLength : std::u32string::npos;
  }
  return kMostNumberChars;
}

// A value that fits the field never scrolls (the first digit of a number that fills its field
// stays in view); a longer one scrolls just enough to show the cursor.
void KeepCursorVisible(KitItem& item) {
  int positions = std::max(1, item.InputCount());
  if (static_cast<int>(item.buffer.size()) <= positions) {
    item.scroll = 0;
    return;
  }
  if (item.cursor < item.scroll) item.scroll = item.cursor;
  if (item.cursor >= item.scroll + positions) item.scroll = item.cursor - positions + 1;
}

bool TextKey(KitItem& item, int key) {
  int length = static_cast<int>(item.buffer.size());
  switch (key) {
    case kKeyLeft: item.cursor = std::max(0, item.cursor - 1); break;
    case kKeyRight: item.cursor = std::min(length, item.cursor + 1); break;
    case kKeyHome: item.cursor = 0; break;
    case kKeyEnd: item.cursor = length; break;
    case kKeyBackspace:
      if (item.cursor > 0) {
        item.buffer.erase(--item.cursor, 1);
        item.edited = true;
      }
      break;
    case kKeyDelete:
      if (item.cursor < length) {
        item.buffer.erase(item.cursor, 1);
        item.edited = true;
      }
      break;
    default: {
      char32_t c = KitKeyChar(key);
      if (!c) return false;
      if (!AcceptsChar(item, c)) return true;  // refused, and no hot key either
      if (item.cursor == 0 && !item.edited) item.buffer.clear();
      if (item.buffer.size() >= MostChars(item)) return true;
      item.buffer.insert(item.buffer.begin() + item.cursor++, c);
      item.edited = true;
    }
  }
  KeepCursorVisible(item);
  return true;
}

// Parses a whole long integer; false for anything else or a value beyond 32 bits.
bool ParseLong(const std::string& text, long long& value) {
  if (text.empty()) {
    value = 0;
    return true;
  }
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0' && value >= INT32_MIN && value <= INT32_MAX;
}

}  // namespace

int KitItem::InputCount() const {
  return static_cast<int>(std::count(input.begin(), input.end(), true));
}

bool KitItem::IsField() const {
  if (!bound) return false;
  switch (binding.kind) {
    case KitItemKind::Text:
    case KitItemKind::Long:
    case KitItemKind::Float:
    case KitItemKind::Choice:
    case KitItemKind::YesNo: return true;
    default: return false;
  }
}

bool KitItem::TypesText() const {
  return bound && (binding.kind == KitItemKind::Text || binding.kind == KitItemKind::Long ||
                   binding.kind == KitItemKind::Float);
}

std::u32string FieldValueText(const KitItem& item) {
  const KitBinding& b = item.binding;
  switch (b.kind) {
    case KitItemKind::Text:
    case KitItemKind::Choice: return b.text ? DecodeUtf8(*b.text) : U"";
    case KitItemKind::Long: return b.longValue ? DecodeUtf8(std::to_string(*b.longValue)) : U"";
    case KitItemKind::Float: {
      if (!b.floatValue) return U"";
      char text[64];
      std::snprintf(text, sizeof text, "%.*f", b.decimals, static_cast<double>(*b.floatValue));
      return DecodeUtf8(text);
    }
    case KitItemKind::YesNo: return b.yesNo && *b.yesNo ? U"Yes" : U"No";
    default: return U"";
  }
}

// The first position in view when a field is entered: 0 for a text that fits the field (it
// never scrolls); for a longer one the position that puts its end in view, with the blank after
// it, as End shows it: the end of a path is the file name.
int EndViewScroll(const KitItem& item, size_t length) {
  int positions = std::max(1, item.InputCount());
  if (static_cast<int>(length) <= positions) return 0;
  return static_cast<int>(length) + 1 - positions;
}

void EnterField(KitItem& item) {
  item.buffer = FieldValueText(item);
  item.cursor = 0;  // typing at once still replaces the whole value
  bool text = item.binding.kind == KitItemKind::Text;
  item.scroll = text ? EndViewScroll(item, item.buffer.size()) : 0;
  item.edited = false;
}

bool StoreField(KitItem& item, std::string& refusal) {
  if (!item.IsField() || !item.edited) return true;
  const KitBinding& b = item.binding;
  std::string text = EncodeUtf8(item.buffer);
  switch (b.kind) {
    case KitItemKind::Text:
    case KitItemKind::Choice:
      if (b.text) *b.text = text;
      break;
    case KitItemKind::Long: {
      long long value = 0;
      if (!ParseLong(text, value) || value < b.minimum || value > b.maximum) {
        refusal = b.refusal + " (" + std::to_string(b.minimum) + "," +
                  std::to_string(b.maximum) + ")";
        return false;
      }
      if (b.longValue) *b.longValue = static_cast<int32_t>(value);
      break;
    }
    case KitItemKind::Float:
      if (b.floatValue) *b.floatValue = text.empty() ? 0.0f : std::strtof(text.c_str(), nullptr);
      break;
    case KitItemKind::YesNo:
      if (b.yesNo) *b.yesNo = item.buffer == U"Yes" ? 1 : 0;
      break;
    default: break;
  }
  item.edited = false;
  return true;
}

bool FieldKey(KitItem& item, int key) {
  if (item.TypesText()) return TextKey(item, key);
  char32_t c = KitKeyChar(key);
  if (item.binding.kind == KitItemKind::Choice) {
    if (key == kKeySpace || key == kKeyRight) StepChoice(item, 1);
    else if (key == kKeyLeft) StepChoice(item, -1);
    else if (c) StepChoice(item, 1, c);
    else return false;
    return true;
  }
  if (item.binding.kind == KitItemKind::YesNo) {
    if (key == kKeySpace || key == kKeyLeft || key == kKeyRight) {
      item.buffer = item.buffer == U"Yes" ? U"No" : U"Yes";
    } else if (FoldCase(c) == U'Y') {
      item.buffer = U"Yes";
    } else if (FoldCase(c) == U'N') {
      item.buffer = U"No";
    } else {
      return c != 0;
    }
    item.edited = true;
    return true;
  }
  return false;
}

namespace {

// The editing keys of each kind of field, for the help: every key listed is one FieldKey takes.
struct FieldKeyRow {
  bool (*applies)(const KitItem& item);
  std::array<int, 3> keys;  // unused places are 0
  const char* what;
};

bool TypesText(const KitItem& item) { return item.TypesText(); }
bool IsChoice(const KitItem& item) { return item.binding.kind == KitItemKind::Choice; }
bool IsYesNo(const KitItem& item) { return item.binding.kind == KitItemKind::YesNo; }

const FieldKeyRow kFieldKeys[] = {
    {TypesText, {kKeyLeft, kKeyRight}, "move the cursor"},
    {TypesText, {kKeyHome, kKeyEnd}, "to the first character / after the last one"},
    {TypesText, {kKeyBackspace}, "delete the character before the cursor"},
    {TypesText, {kKeyDelete}, "delete the character under the cursor"},
    {IsChoice, {kKeySpace, kKeyRight}, "the next choice"},
    {IsChoice, {kKeyLeft}, "the previous choice"},
    {IsYesNo, {kKeySpace, kKeyLeft, kKeyRight}, "switch between Yes and No"},
    {IsYesNo, {KitCharKey(U'Y'), KitCharKey(U'N')}, "Yes / No (either case)"},
};

// What typing does in the field.
KitKeyHelp TypingHelp(const KitItem& item) {
  const KitBinding& b = item.binding;
  switch (b.kind) {
    case KitItemKind::Text:
      return {"typed characters", "the text (the first key typed replaces the whole value)", {}};
    case KitItemKind::Long:
      return {"digits", "a whole number from " + std::to_string(b.minimum) + " to " + std::to_string(b.maximum) +
                            " (the first key typed replaces the value)", {}};
    case KitItemKind::Float:
      return {"digits and .", "a number (the first key typed replaces the value)", {}};
    case KitItemKind::Choice: {
      std::string choices;
      for (const std::u32string& entry : ChoiceEntries(item)) {
        std::u32string shown = entry.substr(std::min(entry.find_first_not_of(U' '), entry.size()));
        choices += (choices.empty() ? "" : ", ") + EncodeUtf8(shown);
      }
      return {"a letter or digit", "the next choice that starts with it (" + choices + ")", {}};
    }
    default: return {};
  }
}

}  // namespace

void AddFieldKeysHelp(const KitItem& item, std::vector<KitKeyHelp>& out) {
  KitKeyHelp typing = TypingHelp(item);
  if (!typing.keys.empty()) out.push_back(typing);
  for (const FieldKeyRow& row : kFieldKeys) {
    if (!row.applies(item)) continue;
    KitKeyHelp help;
    for (int key : row.keys) {
      if (key == 0) continue;
      help.keys += (help.keys.empty() ? "" : " / ") + KitKeyName(key);
      help.codes.push_back(key);
    }
    help.what = row.what;
    out.push_back(help);
  }
}

std::u32string ItemCells(const KitItem& item, bool underCursor) {
  if (!item.IsField()) return item.cells;
  std::u32string value = underCursor ? item.buffer : FieldValueText(item);
  size_t k = underCursor ? item.scroll : 0;
  size_t positions = static_cast<size_t>(item.InputCount());
  if (!underCursor && item.binding.kind == KitItemKind::Text) value = TextEnd(value, positions);
  std::u32string out = item.cells;
  for (size_t i = 0; i < out.size(); ++i) {
    if (!item.input[i]) continue;
    out[i] = k < value.size() ? VisibleChar(value[k]) : U' ';
    ++k;
  }
  return out;
}

int FieldCursorCell(const KitItem& item) {
  if (!item.TypesText()) return -1;
  // Before the first position in view: a fresh field showing the end of its value, where
  // typing replaces the whole value; the cursor then marks the field's first position.
  int wanted = std::max(0, item.cursor - item.scroll);
  int last = -1;
  for (int i = 0, n = 0; i < item.Width(); ++i) {
    if (!item.input[i]) continue;
    if (n++ == wanted) return i;
    last = i;
  }
  return last < 0 ? -1 : last + 1;  // after a value that fills the field
}
