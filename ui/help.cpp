// The help box: the places windows belong to, the lines made from the program's key tables and
// the kit's, and the box that shows them a line at a time.
#include "ui/help.h"

#include <algorithm>
#include <cstdint>

#include "platform/kit/kit.h"
#include "ui/main_screen_windows.h"

namespace {

constexpr int kBoxRows = 18;
constexpr int kBoxCols = 72;
// With the box 72 cells wide, this leaves 50 cells for what the keys do.
constexpr int kKeysCells = 22;  // the keys column of a line, its indent included
constexpr uint8_t kBoxAttr = 0x70;
constexpr uint8_t kBoxSelectedAttr = 0x07;
const char* const kBoxHint = "Up / Down / PgUp / PgDn scroll   Enter or Escape closes the help";

// The serial is the one the kit gave for the window at registration. The pointer alone can't
// identify a window, since a later one may be created at the same address.
struct WindowPlace {
  KitWindow* window;
  uint64_t serial;
  HelpPlace place;
};
std::vector<WindowPlace> gPlaces;
bool gShowing = false;

// Drops each entry whose pointer now gives another serial, so a new window never inherits the
// place of a destroyed one. Lookup and registration both call this first.
void ForgetGoneWindows() {
  std::erase_if(gPlaces, [](const WindowPlace& p) { return KitWindowSerial(p.window) != p.serial; });
}

// The result points into gPlaces, so it holds only until that list next changes; ShowHelp copies
// the place at once.
const HelpPlace* PlaceOf(KitWindow* w) {
  ForgetGoneWindows();
  for (const WindowPlace& p : gPlaces) {
    if (p.window == w) return &p.place;
  }
  return nullptr;
}

// The character at a character index of UTF-8 text ("" past its end).
std::string CharacterAt(const std::string& text, int index) {
  int n = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so only lead bytes advance n. In "éa" index
    // 1 is the third byte, the "a".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++n != index) continue;
    size_t end = i + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return text.substr(i, end - i);
  }
  return "";
}

std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The text cut into rows of at most cells cells, at blanks where it can be.
std::vector<std::string> Wrapped(const std::string& text, int cells) {
  std::vector<std::string> rows;
  std::string row, word;
  auto flushWord = [&] {
    if (word.empty()) return;
    std::string joined = row.empty() ? word : row + " " + word;
    if (KitTextCells(joined) <= cells || row.empty()) {
      row = joined;
    } else {
      rows.push_back(row);
      row = word;
    }
    word.clear();
  };
  for (char c : text) {
    if (c == ' ') flushWord();
    else word += c;
  }
  flushWord();
  // Empty text still gives one empty row, so AddSection prints the keys of a line that has no
  // description.
  if (!row.empty() || rows.empty()) rows.push_back(row);
  return rows;
}

std::string Padded(const std::string& text, int cells) {
  int have = KitTextCells(text);
  return have >= cells ? text : text + std::string(size_t(cells - have), ' ');
}

// A kit line without the keys the program takes before the kit here; nothing when it keeps
// none of its keys.
bool WithoutTakenKeys(HelpKey& line, const std::vector<int>& taken) {
  // A line without codes can't be compared with the taken keys, so it stays.
  if (line.codes.empty()) return true;
  std::vector<int> left;
  for (int code : line.codes) {
    if (std::find(taken.begin(), taken.end(), code) == taken.end()) left.push_back(code);
  }
  // Nothing was taken: the kit's own wording of the keys is kept. Otherwise the names are rebuilt
  // from the codes left, so "Tab / Shift+Tab" with Tab taken becomes "Shift+Tab".
  if (left.size() == line.codes.size()) return true;
  if (left.empty()) return false;
  line = KeysHelp(left, line.what);
  return true;
}

void AddSection(const HelpSection& section, int width, std::vector<std::string>& out) {
  for (const std::string& row : Wrapped(section.title, width - 1)) out.push_back(" " + row);
  int whatCells = width - kKeysCells;
  for (const HelpKey& line : section.lines) {
    std::string keys = "   " + line.keys;
    std::vector<std::string> what = Wrapped(line.what, whatCells);
    // Keys that fill the column get a row to themselves, as no blank would part them from the
    // description. The indent takes 3 cells, so this starts at 19 cells of key names.
    if (KitTextCells(keys) >= kKeysCells) {
      out.push_back(keys);
      keys.clear();
    }
    for (const std::string& row : what) {
      out.push_back(Padded(keys, kKeysCells) + row);
      // Only the first row carries the keys; the rows after it are padded with blanks to line up
      // under the description.
      keys.clear();
    }
  }
}

}  // namespace

HelpKey KeysHelp(std::span<const int> codes, std::string what) {
  HelpKey line;
  for (int code : codes) {
    // Key tables such as the main screen's have fixed-size rows filled up with 0, which names no
    // key.
    if (code == 0) continue;
    line.keys += (line.keys.empty() ? "" : " / ") + KitKeyName(code);
    line.codes.push_back(code);
  }
  line.what = std::move(what);
  return line;
}

void SetHelpPlace(KitWindow* w, HelpPlace place) {
  ForgetGoneWindows();
  uint64_t serial = KitWindowSerial(w);
  if (serial == 0) return;
  // A window has one entry at most: naming it again replaces its place, where a second entry would
  // stay hidden behind the first in PlaceOf.
  std::erase_if(gPlaces, [w](const WindowPlace& p) { return p.window == w; });
  gPlaces.push_back({w, serial, std::move(place)});
}

void InstallHelp() { KitSetHelpHook(ShowHelp); }

// The place's sections are made first, because their codes decide which kit keys are left out. The
// kit's section is then added last, and AddSection lays out each one after an empty line.
std::vector<std::string> HelpLines(const HelpPlace& place, KitWindow* w, int width) {
  std::vector<HelpSection> sections;
  if (place.sections) sections = place.sections(w);
  std::vector<int> taken;
  for (const HelpSection& section : sections) {
    for (const HelpKey& line : section.lines) taken.insert(taken.end(), line.codes.begin(), line.codes.end());
  }
  HelpSection kit{"Moving and choosing here", {}};
  for (const KitKeyHelp& k : KitKeysHelp(w)) {
    HelpKey line{k.keys, k.what, k.codes};
    if (WithoutTakenKeys(line, taken)) kit.lines.push_back(line);
  }
  kit.lines.push_back({"F1 / ?", "this help (? where it types nothing)", {}});

  // What the place adds comes first: the kit's keys are the same in every such window.
  std::vector<std::string> out = {" " + place.name};
  sections.push_back(kit);
  for (const HelpSection& section : sections) {
    out.push_back("");
    AddSection(section, width, out);
  }
  return out;
}

HelpKey MenuItemHelp(const CommandEntry& entry) {
  bool checked = entry.checked != nullptr && entry.checked();
  std::string label = checked ? entry.checkedLabel : entry.label;
  int hotKey = checked ? entry.checkedHotKey : entry.hotKey;
  // No codes are given, so an item's letter never removes a kit line in HelpLines.
  return {CharacterAt(label, hotKey), Trimmed(label), {}};
}

std::string MenuItemsHelp(std::span<const CommandEntry> table, PullDown menu) {
  std::string out;
  for (const CommandEntry& entry : table) {
    if (entry.menu != menu || entry.label == nullptr) continue;
    HelpKey item = MenuItemHelp(entry);
    out += (out.empty() ? "" : ", ") + item.what + " (" + item.keys + ")";
  }
  return out;
}

HelpSection MenusHelp(std::span<const CommandEntry> table) {
  HelpSection section{"Menus: F10 or Alt + the menu's first letter opens one; in a menu the letter "
                      "in brackets (underlined there) chooses an item",
                      {}};
  for (const MenuTitle& title : MenuTitles()) {
    section.lines.push_back({std::string(title.name) + " (" + KitKeyName(title.altKey) + ")",
                             MenuItemsHelp(table, title.which),
                             {}});
  }
  return section;
}

void ShowHelp(KitWindow* w) {
  if (gShowing) return;  // F1 in the help box itself
  const HelpPlace* known = PlaceOf(w);
  HelpPlace place = known != nullptr ? *known : HelpPlace{"This box", nullptr};
  std::vector<std::string> lines = HelpLines(place, w, kBoxCols);
  int rows = std::min(kBoxRows, int(lines.size()));
  KitWindow* box = KitCreateWindow((kKitScreenRows - rows) / 2, (kKitScreenCols - kBoxCols) / 2, rows, kBoxCols,
                                   kBoxAttr, kBoxSelectedAttr, KitBorder::Double);
  // Leaves before gShowing is set, so a later F1 can try again.
  if (box == nullptr) return;
  gShowing = true;
  KitSetTitle(box, " Help ");
  for (const std::string& line : lines) {
    // Each line is an item of its own, which lets the cursor keys scroll through the text; the
    // padding makes it as wide as the box.
    KitPrint(box, "@f[%s]\n", {KitWithPrompt(KitEntry(), kBoxHint), Padded(line, kBoxCols)});
  }
  KitPaint(box);
  // Returns when the box is closed. gShowing stays set until then, so the box can't open a second
  // one over itself.
  KitRun(box);
  KitDestroyWindow(box);
  gShowing = false;
}
