// The terminal backend on a pseudo-terminal. A child process opens the real display (curses on
// the pseudo-terminal: TERM=xterm, xterm-mono, linux or vt100; 80 x 25, 80 x 24 and larger;
// UTF-8, C and Latin-1 locales; NO_COLOR) and goes through a table of steps, typing into a
// dialog's field among them; after each it tells what the kit's screen holds. The parent reads
// every byte the child wrote to the terminal into a small model of the terminal (cursor moves,
// colours, UTF-8 or Latin-1 text, the line-drawing set) and checks, step by step, that the model
// shows the kit's screen cell for cell where it belongs on the terminal with the cursor in its
// place, and how many bytes and cursor moves each step took: nothing for a redraw that changes
// nothing, one move for one changed cell, one move for a run of changes.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/kit/kit_internal.h"

namespace {

// ---------------------------------------------------------------------------------------------
// A model of an xterm-like terminal, 25 x 80, enough for what curses and the kit send.

struct Look {
  int fg = -1, bg = -1;  // -1: the terminal's default
  bool bold = false, dim = false, reverse = false;
  bool operator==(const Look&) const = default;
};

struct ModelCell {
  char32_t ch = U' ';
  Look look;
};

// The VT100 line-drawing set (what ESC ( 0 or ESC ) 0 and SO select) as the characters it draws.
char32_t LineDrawing(char32_t c) {
  switch (c) {
    case 'j': return U'┘';
    case 'k': return U'┐';
    case 'l': return U'┌';
    case 'm': return U'└';
    case 'n': return U'┼';
    case 'q': return U'─';
    case 't': return U'├';
    case 'u': return U'┤';
    case 'v': return U'┴';
    case 'w': return U'┬';
    case 'x': return U'│';
    default: return c;
  }
}

class TerminalModel {
 public:
  // utf8: the terminal reads UTF-8; otherwise each byte is a character of Latin-1.
  TerminalModel(int rows, int cols, bool utf8 = true)
      : kRows(rows), kCols(cols), cells(size_t(rows * cols)), utf8Input_(utf8) {}
  const int kRows, kCols;
  std::vector<ModelCell> cells;
  int row = 0, col = 0;
  bool pendingWrap = false;
  Look pen;
  int moves = 0;      // cursor addressing sequences seen
  int printed = 0;    // characters written

  void Feed(const std::string& bytes) {
    for (unsigned char b : bytes) Byte(b);
  }

 private:
  enum class State { Text, Escape, Csi, Osc, Charset };
  State state_ = State::Text;
  std::string params_;
  char32_t utf8_ = 0;
  int utf8Left_ = 0;
  bool utf8Input_ = true;
  // The two character sets (true: line drawing), which one is in use (SO: the second), and
  // the one an ESC ( or ESC ) designates.
  bool lineDrawing_[2] = {false, false};
  int shifted_ = 0;
  int designating_ = 0;

  void Byte(unsigned char b) {
    switch (state_) {
      case State::Escape:
        if (b == '[') {
          state_ = State::Csi;
          params_.clear();
        } else if (b == ']') {
          state_ = State::Osc;
        } else if (b == '(' || b == ')') {
          state_ = State::Charset;
          designating_ = b == ')' ? 1 : 0;
        } else {
          state_ = State::Text;  // ESC =, ESC >, ESC 7, ESC 8: nothing the cells show
        }
        return;
      case State::Charset:
        lineDrawing_[designating_] = b == '0';
        state_ = State::Text;
        return;
      case State::Osc:
        if (b == 0x07) state_ = State::Text;
        return;
      case State::Csi:
        if (b >= 0x40 && b <= 0x7E) {
          state_ = State::Text;
          Csi(static_cast<char>(b));
        } else {
          params_ += static_cast<char>(b);
        }
        return;
      case State::Text: break;
    }
    if (utf8Left_ > 0 && (b & 0xC0) == 0x80) {
      utf8_ = (utf8_ << 6) | (b & 0x3F);
      if (--utf8Left_ == 0) Put(utf8_);
      return;
    }
    if (b == 0x1B) {
      state_ = State::Escape;
    } else if (b == '\r') {
      col = 0;
      pendingWrap = false;
    } else if (b == '\n') {
      row = std::min(row + 1, kRows - 1);
      pendingWrap = false;
    } else if (b == '\b') {
      col = std::max(col - 1, 0);
      pendingWrap = false;
    } else if (b == '\t') {
      col = std::min((col / 8 + 1) * 8, kCols - 1);
    } else if (b == 0x0E || b == 0x0F) {
      shifted_ = b == 0x0E ? 1 : 0;
    } else if (b < 0x20 || b == 0x7F) {
      // BEL, NUL padding: nothing the cells show
    } else if (b < 0x80) {
      Put(lineDrawing_[shifted_] ? LineDrawing(b) : b);
    } else if (!utf8Input_) {
      Put(b);  // Latin-1
    } else if (b >= 0xC0 && b < 0xE0) {
      utf8_ = b & 0x1F;
      utf8Left_ = 1;
    } else if (b >= 0xE0 && b < 0xF0) {
      utf8_ = b & 0x0F;
      utf8Left_ = 2;
    } else {
      utf8_ = b & 0x07;
      utf8Left_ = 3;
    }
  }

  void Put(char32_t c) {
    if (pendingWrap) {
      col = 0;
      row = std::min(row + 1, kRows - 1);
      pendingWrap = false;
    }
    cells[row * kCols + col] = ModelCell{c, pen};
    ++printed;
    if (col == kCols - 1) pendingWrap = true;
    else ++col;
  }

  std::vector<int> Numbers() const {
    std::vector<int> out;
    std::string digits;
    for (char c : params_ + ";") {
      if (c == ';') {
        out.push_back(digits.empty() ? -1 : std::atoi(digits.c_str()));
        digits.clear();
      } else if (c >= '0' && c <= '9') {
        digits += c;
      }
    }
    return out;
  }

  void Erase(int from, int to) {
    Look blank = pen;
    blank.bold = blank.dim = blank.reverse = false;
    for (int i = from; i < to; ++i) cells[i] = ModelCell{U' ', blank};
  }

  void Csi(char final) {
    if (!params_.empty() && (params_[0] == '?' || params_[0] == '>')) return;  // modes
    std::vector<int> n = Numbers();
    auto arg = [&](size_t i, int fallback) { return i < n.size() && n[i] > 0 ? n[i] : fallback; };
    pendingWrap = pendingWrap && final == 'm';
    switch (final) {
      case 'H':
      case 'f':
        row = std::clamp(arg(0, 1) - 1, 0, kRows - 1);
        col = std::clamp(arg(1, 1) - 1, 0, kCols - 1);
        ++moves;
        break;
      case 'A': row = std::max(row - arg(0, 1), 0); ++moves; break;
      case 'B': row = std::min(row + arg(0, 1), kRows - 1); ++moves; break;
      case 'C': col = std::min(col + arg(0, 1), kCols - 1); ++moves; break;
      case 'D': col = std::max(col - arg(0, 1), 0); ++moves; break;
      case 'G': col = std::clamp(arg(0, 1) - 1, 0, kCols - 1); ++moves; break;
      case 'd': row = std::clamp(arg(0, 1) - 1, 0, kRows - 1); ++moves; break;
      case 'J':
        if (n[0] == 2) Erase(0, kRows * kCols);
        else if (n[0] <= 0) Erase(row * kCols + col, kRows * kCols);
        break;
      case 'K': Erase(row * kCols + col, row * kCols + kCols); break;
      case 'm': Sgr(n); break;
      default: break;
    }
  }

  void Sgr(const std::vector<int>& n) {
    for (int p : n) {
      if (p <= 0) pen = Look{};
      else if (p == 1) pen.bold = true;
      else if (p == 2) pen.dim = true;
      else if (p == 7) pen.reverse = true;
      else if (p == 22) pen.bold = pen.dim = false;
      else if (p == 27) pen.reverse = false;
      else if (p >= 30 && p <= 37) pen.fg = p - 30;
      else if (p == 39) pen.fg = -1;
      else if (p >= 40 && p <= 47) pen.bg = p - 40;
      else if (p == 49) pen.bg = -1;
      else if (p >= 90 && p <= 97) pen.fg = p - 90 + 8;
      else if (p >= 100 && p <= 107) pen.bg = p - 100 + 8;
    }
  }
};

// How an IBM text attribute looks on an 8-colour terminal (bright foregrounds bold) and on a
// monochrome one (a coloured background reversed, a bright foreground bold).
Look LookOf(uint8_t attr, bool colour) {
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // IBM blue 1 is ANSI blue 4, ...
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  Look look;
  if (colour) {
    look.fg = kAnsi[fg & 7];
    look.bg = kAnsi[bg];
    look.bold = (fg & 8) != 0;
  } else {
    look.reverse = bg != 0;
    look.bold = (fg & 8) != 0;
  }
  return look;
}

// A terminal type and size, and where the kit's screen is to appear on it: the terminal row of
// every screen row (-1: not shown) and the column of the screen's first one.
struct Terminal {
  const char* term;
  int rows, cols;
  std::vector<int> rowOf;
  int left = 0;
  const char* locale = "C.UTF-8";  // LC_ALL ("latin1": the test's own ISO-8859-1 locale)
  const char* noColour = nullptr;  // NO_COLOR, unset when null
  bool colour() const {
    std::string type = term;
    return type != "xterm-mono" && type != "vt100" && !(noColour && *noColour);
  }
  bool utf8() const { return std::string(locale) == "C.UTF-8"; }
  bool latin1() const { return std::string(locale) == "latin1"; }
};

// The directory of the test's Latin-1 locale (LOCPATH), made once with localedef.
std::string gLocales;

// Screen rows 0 to 24 from terminal row top on.
std::vector<int> RowsFrom(int top) {
  std::vector<int> rows;
  for (int r = 0; r < kKitScreenRows; ++r) rows.push_back(top + r);
  return rows;
}

// 24 rows: rows 0 to 22 in their places, the prompt row (24) on the last one, row 23 not shown.
std::vector<int> ShortRows() {
  std::vector<int> rows = RowsFrom(0);
  rows[23] = -1;
  rows[24] = 23;
  return rows;
}

std::string Name(const Terminal& t) {
  std::string name = std::string(t.term) + " " + std::to_string(t.cols) + "x" + std::to_string(t.rows);
  if (!t.utf8()) name += std::string(" ") + t.locale;
  if (t.noColour) name += std::string(" NO_COLOR=") + t.noColour;
  return name;
}

void PrintTo(const Terminal& t, std::ostream* out) { *out << Name(t); }

// ---------------------------------------------------------------------------------------------
// The child: the display on the pseudo-terminal and the steps.

struct Step {
  const char* what;
  std::function<void()> change;
  // Expected of the bytes the step wrote: -1 for no limit.
  int mostBytes = -1;
  int moves = -1;
  int printed = -1;
  // How many times the step tells the screen itself, from inside an input loop (0: once, after
  // the step).
  int selfReports = 0;
};

void ReportStep();

KitWindow* gPanel = nullptr;
KitWindow* gCounter = nullptr;
KitWindow* gBar = nullptr;
KitWindow* gDialog = nullptr;
std::string gTyped = "old.wav";

// Feeds the keys with a report after each: a key handler on w tells the screen at kKeyInsert,
// which no field uses; Escape ends the loop.
void TypeWithReports(KitWindow* w, const std::vector<int>& keys) {
  KitSetKeyHandler(w, [](KitWindow*, int key) {
    if (key != kKeyInsert) return 0;
    FlushScreen();
    ReportStep();
    return 1;
  });
  for (int key : keys) {
    KitFeedKey(key);
    KitFeedKey(kKeyInsert);
  }
  KitFeedKey(kKeyEscape);
  KitRun(w);
}

std::vector<Step> Steps() {
  return {
      {"the screen built",
       [] {
         gPanel = KitCreateWindow(1, 1, 21, 76, 0x17, 0x70, KitBorder::SingleDouble);
         KitSetTitle(gPanel, " Panel ");
         for (int r = 0; r < 21; ++r) KitPrint(gPanel, "@[76,░]\n");
         KitPrint(gPanel, "@p[6,4] Position: @p[7,2]@a[0x1A]████@a[0x1E]██@a[0x1C]█@a[0x17]   -3.0 dB");
         gCounter = KitCreateWindow(7, 16, 1, 8, 0x17, 0x70, KitBorder::Prompt);
         KitPrint(gCounter, "@p[0,0]0.00    ");
         gBar = KitCreateWindow(11, 4, 4, 71, 0x17, 0x70, KitBorder::Single);
         KitPrint(gBar, "@p[1,2]@fb[ << ]@p[1,16]@fb[ >> ]@p[1,30]@fb[ > ]",
                  {KitAction([](int) { return 0; }, 1), KitAction([](int) { return 0; }, 2),
                   KitAction([](int) { return 0; }, 3)});
         KitPaint(gPanel);
         KitPaint(gCounter);
         KitPaint(gBar);
       }},
      {"a forced redraw of an unchanged screen", [] { FlushScreen(true); }, 0},
      {"an unchanged window painted again", [] { KitPaint(gCounter); }, 0},
      {"the same text printed again", [] {
         KitPrint(gCounter, "@p[0,0]0.00    ");
         KitPaint(gCounter);
       }, 0},
      {"one changed digit", [] {
         KitPrint(gCounter, "@p[0,0]0.01");
         KitPaint(gCounter);
       }, 32, 2, 1},  // a move to the digit, its colour, the digit, the move back
      {"digits with one unchanged between", [] {
         KitPrint(gCounter, "@p[0,0]1.02");
         KitPaint(gCounter);
       }, 24, 2, 4},  // "1.02" over "0.01": the unchanged "." is written again, not moved over
      {"a meter row in many colours",
       [] {
         KitPrint(gPanel, "@p[7,2]@a[0x1A]██████@a[0x1E]███@a[0x17]▏ @a[0x1C] CLIP");
         KitPaint(gPanel);
       }},
      {"three colours in a row", [] {
         KitPrint(gPanel, "@p[17,2]@a[0x1A]a@a[0x1C]b@a[0x1A]c");
         KitPaint(gPanel);
       }},
      {"both ends changed around a cell of another colour", [] {
         KitPrint(gPanel, "@p[17,2]@a[0x1A]A@p[17,4]C");
         KitPaint(gPanel);
       }},
      {"changes far apart on one row", [] {
         KitPrint(gPanel, "@p[0,0]x@p[0,70]y");
         KitPaint(gPanel);
       }, -1, 3, 2},  // a move to each, and back
      {"the panel's frame and title", [] { KitSetTitle(gPanel, " Another title "); KitPaint(gPanel); }},
      {"the focus on the bar's third button",
       [] {
         KitSetCurrentItem(gBar, 2);
         KitSetKeyHandler(gBar, [](KitWindow*, int key) {
           if (key != KitCharKey(U'z')) return 0;
           FlushScreen();
           ReportStep();
           return 1;
         });
         KitFeedKey(KitCharKey(U'z'));
         KitFeedKey(kKeyEscape);
         KitRun(gBar);
       },
       -1, -1, -1, 1},
      {"the loop ended", [] {}},
      {"the bar hidden", [] { KitHide(gBar); }},
      // A dialog's field under the cursor is drawn in plain colours (0x07), those of the blank
      // terminal: each typed character stays on the terminal, where the cursor then stands after
      // it. Its prompt is on the prompt row.
      {"a dialog with a text field", [] {
         gDialog = KitCreateWindow(3, 1, 1, 40, 0x70, 0x07, KitBorder::Single);
         KitPrint(gDialog, "File name: @f[###########################]",
                  {KitWithPrompt(KitTextField(&gTyped), "Type the name of the file")});
         KitPaint(gDialog);
       }},
      {"hello typed into the field, and one character rubbed out", [] {
         TypeWithReports(gDialog, {KitCharKey(U'h'), KitCharKey(U'e'), KitCharKey(U'l'),
                                   KitCharKey(U'l'), KitCharKey(U'o'), kKeyBackspace, kKeyLeft,
                                   KitCharKey(U'x')});
       }, -1, -1, -1, 8},
      {"the dialog's loop ended", [] {}},
      {"characters beyond ASCII", [] {
         KitPrint(gPanel, "@p[16,2]µ-law café √ … ░▒▓█▁▄▇▏▌▉ ─═│║┌╔┐╗╖└╚╘┘╝├┤ ☃");
         KitPaint(gPanel);
       }},
  };
}

// Writes a step's end to the terminal (a private sequence the model skips) and the kit's screen
// to the pipe: 2000 cells of character and attribute, then the cursor.
int gTty = -1, gPipe = -1;

void ReportStep() {
  const char kEnd[] = "\x1b[?7777h";
  (void)!write(gTty, kEnd, sizeof kEnd - 1);
  const KitState& kit = Kit();
  std::string out;
  for (const KitCell& cell : kit.shown) {
    out.append(reinterpret_cast<const char*>(&cell.ch), sizeof cell.ch);
    out.push_back(static_cast<char>(cell.attr));
  }
  int cursor[2] = {kit.cursor.row, kit.cursor.col};
  out.append(reinterpret_cast<const char*>(cursor), sizeof cursor);
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = write(gPipe, out.data() + done, out.size() - done);
    if (n <= 0) _exit(3);
    done += static_cast<size_t>(n);
  }
}

[[noreturn]] void RunChild(int pipe, const Terminal& t) {
  setenv("TERM", t.term, 1);
  setenv("LC_ALL", t.locale, 1);
  if (t.latin1()) setenv("LOCPATH", gLocales.c_str(), 1);
  if (t.noColour) setenv("NO_COLOR", t.noColour, 1);
  else unsetenv("NO_COLOR");
  gPipe = pipe;
  gTty = dup(STDOUT_FILENO);
  if (!KitOpenDisplay()) _exit(2);
  for (const Step& step : Steps()) {
    step.change();
    if (step.selfReports > 0) continue;
    FlushScreen();
    ReportStep();
  }
  // The terminal given back with the last screen still on it (as when the user is gone).
  Kit().backend->Close();
  (void)!write(gTty, "\x1b[?7777h", 8);
  _exit(0);
}

// ---------------------------------------------------------------------------------------------
// The parent.

struct Expected {
  std::vector<KitCell> cells;
  int cursorRow = -1, cursorCol = -1;
};

struct ChildRun {
  std::vector<std::string> stepBytes;  // what the terminal got in each step (the last: the close)
  std::vector<Expected> screens;
  int status = -1;
};

ChildRun RunOnPseudoTerminal(const Terminal& t) {
  ChildRun run;
  int pipes[2];
  if (pipe(pipes) != 0) return run;
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(t.rows);
  size.ws_col = static_cast<unsigned short>(t.cols);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    close(pipes[0]);
    RunChild(pipes[1], t);
  }
  close(pipes[1]);
  if (pid < 0) return run;
  std::string terminal, report;
  bool masterOpen = true, pipeOpen = true;
  while (masterOpen || pipeOpen) {
    struct pollfd fds[2] = {{master, POLLIN, 0}, {pipes[0], POLLIN, 0}};
    if (poll(fds, 2, 10000) <= 0) break;  // a child that hangs fails the test, not the run
    char buffer[8192];
    if (masterOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) terminal.append(buffer, size_t(n));
      else masterOpen = false;
    }
    if (pipeOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = read(pipes[0], buffer, sizeof buffer);
      if (n > 0) report.append(buffer, size_t(n));
      else pipeOpen = false;
    }
  }
  close(master);
  close(pipes[0]);
  waitpid(pid, &run.status, 0);
  const std::string end = "\x1b[?7777h";
  for (size_t from = 0, at; (at = terminal.find(end, from)) != std::string::npos; from = at + end.size()) {
    run.stepBytes.push_back(terminal.substr(from, at - from));
  }
  constexpr size_t kCellBytes = sizeof(char32_t) + 1;
  constexpr size_t kScreenBytes = kKitScreenRows * kKitScreenCols * kCellBytes + 2 * sizeof(int);
  for (size_t at = 0; at + kScreenBytes <= report.size(); at += kScreenBytes) {
    Expected e;
    for (int i = 0; i < kKitScreenRows * kKitScreenCols; ++i) {
      KitCell cell;
      std::memcpy(&cell.ch, report.data() + at + i * kCellBytes, sizeof cell.ch);
      cell.attr = static_cast<uint8_t>(report[at + i * kCellBytes + sizeof cell.ch]);
      e.cells.push_back(cell);
    }
    int cursor[2];
    std::memcpy(cursor, report.data() + at + kKitScreenRows * kKitScreenCols * kCellBytes, sizeof cursor);
    e.cursorRow = cursor[0];
    e.cursorCol = cursor[1];
    run.screens.push_back(e);
  }
  return run;
}

// What a terminal that is not UTF-8 shows for a character of the kit's screen: the lines of its
// line-drawing set (double lines drawn single), the characters of Latin-1 when that is its set,
// ASCII stand-ins for blocks and shades by how much of the cell they fill (".", "=", "#"), for
// the ellipsis ("<"), the check mark ("*") and "µ" ("u"); "?" for anything else.
char32_t NarrowLook(char32_t c, bool latin1) {
  static const std::u32string kLines = U"─═│║┌╔┐╗╖└╚╘┘╝├┤";
  static const std::u32string kDrawnAs = U"──││┌┌┐┐┐└└└┘┘├┤";
  if (c < 0x80) return c;
  if (size_t at = kLines.find(c); at != std::u32string::npos) return kDrawnAs[at];
  if (latin1 && c >= 0xA0 && c <= 0xFF) return c;
  if (std::u32string(U"░▁▂▏▎").find(c) != std::u32string::npos) return U'.';
  if (std::u32string(U"▒▃▄▅▍▌▋").find(c) != std::u32string::npos) return U'=';
  if (std::u32string(U"▓█▆▇▊▉").find(c) != std::u32string::npos) return U'#';
  if (c == U'…') return U'<';
  if (c == U'√') return U'*';
  if (c == U'µ') return U'u';
  return U'?';
}

// Whether the bytes hold a character in UTF-8 of more than one byte.
bool HoldsUtf8(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) continue;
    bool whole = true;
    for (size_t k = 1; k < length; ++k) whole = whole && (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    if (whole) return true;
  }
  return false;
}

// Where the model first differs from the kit's screen placed on the terminal (every other cell
// blank) and, unless told, the cursor from its place; empty when it shows it.
std::string Difference(const TerminalModel& model, const Expected& e, const Terminal& t,
                       bool cursorToo = true) {
  char text[200];
  std::vector<ModelCell> want(model.cells.size());
  for (int r = 0; r < kKitScreenRows; ++r) {
    if (t.rowOf[r] < 0) continue;
    for (int c = 0; c < kKitScreenCols; ++c) {
      const KitCell& cell = e.cells[r * kKitScreenCols + c];
      char32_t ch = t.utf8() ? cell.ch : NarrowLook(cell.ch, t.latin1());
      want[t.rowOf[r] * t.cols + t.left + c] = ModelCell{ch, LookOf(cell.attr, t.colour())};
    }
  }
  for (size_t i = 0; i < want.size(); ++i) {
    const ModelCell& got = model.cells[i];
    // Beside the screen only the character counts: blanks in the terminal's plain colours or in
    // those curses gives the background.
    bool beside = want[i].look == Look{} && want[i].ch == U' ';
    if (got.ch == want[i].ch && (beside || got.look == want[i].look)) continue;
    std::snprintf(text, sizeof text,
                  "terminal row %zu, column %zu: U+%04X fg %d bg %d bold %d reverse %d, not U+%04X fg %d bg %d",
                  i / size_t(t.cols), i % size_t(t.cols), unsigned(got.ch), got.look.fg, got.look.bg,
                  got.look.bold, got.look.reverse, unsigned(want[i].ch), want[i].look.fg, want[i].look.bg);
    return text;
  }
  if (!cursorToo) return "";
  int row = t.rowOf[e.cursorRow >= 0 ? e.cursorRow : kKitScreenRows - 1];
  int col = t.left + (e.cursorRow >= 0 ? e.cursorCol : kKitScreenCols - 1);
  if (model.row != row || model.col != col) {
    std::snprintf(text, sizeof text, "the cursor is at %d, %d, not %d, %d", model.row, model.col, row, col);
    return text;
  }
  return "";
}

class KitTerminalOutputTest : public ::testing::TestWithParam<Terminal> {
 public:
  // A Latin-1 locale of the test's own, made with localedef (the locales package).
  static void SetUpTestSuite() {
    char dir[] = "/tmp/kit_locales_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    gLocales = dir;
    std::string make = "localedef -i en_US -f ISO-8859-1 '" + gLocales + "/latin1' 2>/dev/null";
    int status = std::system(make.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "localedef failed: " << make;
  }
  static void TearDownTestSuite() {
    if (!gLocales.empty()) std::system(("rm -rf '" + gLocales + "'").c_str());
  }
};

TEST_P(KitTerminalOutputTest, TheTerminalShowsTheKitsScreenAfterEveryStep) {
  const Terminal& t = GetParam();
  ChildRun run = RunOnPseudoTerminal(t);
  ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "the child's status " << run.status;
  // One report for each step, or as many as it gives itself.
  std::vector<Step> steps;
  std::vector<std::string> names;
  for (const Step& step : Steps()) {
    for (int k = 0; k < std::max(1, step.selfReports); ++k) {
      steps.push_back(step);
      names.push_back(std::string(step.what) + (step.selfReports > 1 ? ", key " + std::to_string(k + 1) : ""));
    }
  }
  ASSERT_EQ(run.screens.size(), steps.size());
  ASSERT_EQ(run.stepBytes.size(), steps.size() + 1);
  TerminalModel model(t.rows, t.cols, t.utf8());
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    const std::string& bytes = run.stepBytes[i];
    int movesBefore = model.moves, printedBefore = model.printed;
    model.Feed(bytes);
    EXPECT_EQ(Difference(model, run.screens[i], t), "") << "after " << names[i];
    // A terminal that is not UTF-8 gets no UTF-8; one of ASCII (the C locale) only ASCII.
    if (!t.utf8()) {
      EXPECT_FALSE(HoldsUtf8(bytes)) << names[i];
    }
    if (std::string(t.locale) == "C") {
      EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) == 0; }))
          << names[i];
    }
    if (step.mostBytes >= 0) {
      // A terminal that is not UTF-8 has its character set chosen with each colour (ESC ( B).
      size_t most = size_t(step.mostBytes) + (t.utf8() || step.mostBytes == 0 ? 0 : 3);
      EXPECT_LE(bytes.size(), most) << step.what;
    }
    if (step.mostBytes == 0) {
      EXPECT_EQ(bytes, "") << step.what;
    }
    if (step.moves >= 0) {
      EXPECT_EQ(model.moves - movesBefore, step.moves) << step.what;
    }
    if (step.printed >= 0) {
      EXPECT_EQ(model.printed - printedBefore, step.printed) << step.what;
    }
  }
  // Given back: plain colours again and the cursor at the start of the terminal's last row. On a
  // colour terminal curses first clears that row in plain colours, moving there from where it
  // knows the cursor to be: no other row is cleared. (The monochrome one clears the whole
  // screen as it leaves.)
  Expected last = run.screens.back();
  model.Feed(run.stepBytes.back());
  EXPECT_EQ(model.pen, Look{});
  EXPECT_EQ(model.row, t.rows - 1);
  EXPECT_EQ(model.col, 0);
  if (!t.colour()) return;
  int lastRow = t.rows - 1;
  for (int c = 0; c < t.cols; ++c) EXPECT_EQ(model.cells[lastRow * t.cols + c].ch, U' ') << "column " << c;
  // The rows above it still show the screen.
  for (int r = 0; r < kKitScreenRows; ++r) {
    if (t.rowOf[r] != lastRow) continue;
    for (int c = 0; c < kKitScreenCols; ++c) {
      const KitCell& cell = last.cells[r * kKitScreenCols + c];
      char32_t ch = t.utf8() ? cell.ch : NarrowLook(cell.ch, t.latin1());
      model.cells[lastRow * t.cols + t.left + c] = ModelCell{ch, LookOf(cell.attr, true)};
    }
  }
  EXPECT_EQ(Difference(model, last, t, false), "") << "the rows above the last one";
}

// The screen on a terminal of its own size, of 24 rows, and larger (centred).
INSTANTIATE_TEST_SUITE_P(
    Terminals, KitTerminalOutputTest,
    ::testing::Values(Terminal{"xterm", 25, 80, RowsFrom(0)}, Terminal{"xterm-mono", 25, 80, RowsFrom(0)},
                      Terminal{"linux", 25, 80, RowsFrom(0)}, Terminal{"xterm", 24, 80, ShortRows()},
                      Terminal{"xterm-mono", 24, 80, ShortRows()}, Terminal{"vt100", 24, 80, ShortRows()},
                      Terminal{"xterm", 30, 100, RowsFrom(2), 10},
                      Terminal{"linux", 31, 121, RowsFrom(3), 20},
                      // Terminals that are not UTF-8, and colours refused.
                      Terminal{"xterm", 25, 80, RowsFrom(0), 0, "C"}, Terminal{"xterm", 25, 80, RowsFrom(0), 0, "latin1"},
                      Terminal{"linux", 24, 80, ShortRows(), 0, "latin1"},
                      Terminal{"xterm-mono", 25, 80, RowsFrom(0), 0, "C"},
                      Terminal{"xterm", 25, 80, RowsFrom(0), 0, "C.UTF-8", "1"},
                      Terminal{"linux", 25, 80, RowsFrom(0), 0, "latin1", "yes"},
                      Terminal{"xterm", 25, 80, RowsFrom(0), 0, "C.UTF-8", ""}),
    [](const ::testing::TestParamInfo<Terminal>& info) {
      std::string name = Name(info.param);
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

}  // namespace
