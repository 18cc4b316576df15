// The terminal backend over ncursesw: the terminal's bytes for the key decoder, IBM
// attributes onto curses colours, the too-small notice, and giving the terminal back on every
// way out.
#include <curses.h>
#include <term.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/kit/kit_internal.h"
#include "platform/kit/kit_key_decoder.h"

namespace {

// The bytes being gathered for the terminal (curses hands them over one by one).
std::string* gFrame = nullptr;

// How long the decoder waits for the rest of a key that has begun: after a lone Escape (so
// that Escape itself answers at once), and inside a longer sequence or character.
constexpr int kEscapeDelayMs = 25;
constexpr int kSequenceDelayMs = 100;
constexpr const char* kTooSmallNotice =
    "The terminal is too small. Sonitrek needs at least 80 columns by 24 rows; please make "
    "the window larger.";

// What a signal handler needs to give the terminal back.
volatile sig_atomic_t gTerminalTaken = 0;
int gSavedStdout = -1;
int gSavedStderr = -1;

void RestoreStandardStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
  if (gSavedStdout >= 0) {
    dup2(gSavedStdout, STDOUT_FILENO);
    close(gSavedStdout);
    gSavedStdout = -1;
  }
  if (gSavedStderr >= 0) {
    dup2(gSavedStderr, STDERR_FILENO);
    close(gSavedStderr);
    gSavedStderr = -1;
  }
}

// curses moves the cursor from the place where it last put it itself (its own moves, as it
// gives the terminal back, go from there), while the kit's writes leave it on the focus: the
// bytes that put it back (plain colours, then an absolute move), kept ready for a signal handler.
int gTerminalFd = -1;
char gParkBytes[64];
volatile sig_atomic_t gParkLength = 0;
volatile sig_atomic_t gCursorAway = 0;

void ParkCursor() {
  if (!gCursorAway || gTerminalFd < 0) return;
  gCursorAway = 0;
  size_t done = 0, length = static_cast<size_t>(gParkLength);
  while (done < length) {
    ssize_t n = write(gTerminalFd, gParkBytes + done, length - done);
    if (n > 0) done += static_cast<size_t>(n);
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
}

void GiveTerminalBack() {
  if (!gTerminalTaken) return;
  gTerminalTaken = 0;
  ParkCursor();
  endwin();
  RestoreStandardStreams();
}

// Crash signals give the terminal back and end the process as they would have.
const int kCaughtSignals[] = {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Requests to end (a hang-up, or a termination or interrupt sent by another process) and to
// suspend are only noted here; the key wait acts on them, on the program's thread.
const int kNotedSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGTSTP};
constexpr size_t kFatalCount = sizeof kCaughtSignals / sizeof kCaughtSignals[0];
constexpr size_t kNotedCount = sizeof kNotedSignals / sizeof kNotedSignals[0];
struct sigaction gOldActions[kFatalCount + kNotedCount];
volatile sig_atomic_t gEndSignal = 0;
volatile sig_atomic_t gSuspendAsked = 0;

void OnFatalSignal(int sig) {
  GiveTerminalBack();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnNotedSignal(int sig) {
  if (sig == SIGTSTP) gSuspendAsked = 1;
  else if (gEndSignal == 0) gEndSignal = sig;
}

// A noted signal that was ignored when the display opened stays ignored (a wrapper such as
// nohup wants no hang-up, a shell without job control no suspension); a lost terminal is then
// still noticed by the key wait.
void InstallSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kFatalCount + kNotedCount; ++i) {
    bool fatal = i < kFatalCount;
    int sig = fatal ? kCaughtSignals[i] : kNotedSignals[i - kFatalCount];
    sigaction(sig, nullptr, &gOldActions[i]);
    if (!fatal && gOldActions[i].sa_handler == SIG_IGN) continue;
    action.sa_handler = fatal ? OnFatalSignal : OnNotedSignal;
    action.sa_flags = fatal ? 0 : SA_RESTART;
    sigaction(sig, &action, nullptr);
  }
}

void RemoveSignalHandlers() {
  for (size_t i = 0; i < kFatalCount + kNotedCount; ++i) {
    sigaction(i < kFatalCount ? kCaughtSignals[i] : kNotedSignals[i - kFatalCount], &gOldActions[i], nullptr);
  }
}

// Ctrl+C and Ctrl+\ arrive as keys instead of signals, and Ctrl+S and Ctrl+Q as keys instead of
// stopping and starting the output. Ctrl+Z still suspends. curses keeps these settings as its
// program mode, so they come back after a suspension; closing the display restores the
// terminal's own.
void TakeControlKeys() {
  struct termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_cc[VINTR] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.c_iflag &= ~tcflag_t(IXON | IXOFF);
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  def_prog_mode();
}

// After a read found nothing: true when the terminal is gone (hung up, closed, or at its end),
// false when there is just no key yet.
bool TerminalLost() { return KitInputLost(STDIN_FILENO); }

// Ctrl+Z (or a stop signal from another process): the terminal is given back and the process
// stops as the shell expects; when it goes on, the whole screen is drawn again. The time spent
// stopped is kept out of the tick clock, so positions go on from where they were.
void SuspendProcess() {
  gSuspendAsked = 0;
  ParkCursor();
  endwin();
  int64_t stoppedAt = TickMilliseconds();
  struct sigaction stop {}, ours {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  kill(0, SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  ExcludeFromTickClock(TickMilliseconds() - stoppedAt);
  reset_prog_mode();
}

bool SizeOfTerminal(int fd, int& rows, int& cols) {
  struct winsize size {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0) return false;
  rows = size.ws_row;
  cols = size.ws_col;
  return true;
}

// IBM colour numbers (blue 1, green 2, cyan 3, red 4, ...) as curses colours.
const short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool HasString(const char* capability) {
  const char* value = tigetstr(capability);
  return value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0';
}

// Why the terminal type that TERM names cannot show the screen (a line for the user), empty
// when it can: it must be known to terminfo, able to place the cursor anywhere (which a
// hardcopy, printing, terminal cannot) and to clear the screen, and able to show which item has
// the focus: by colours, or on a monochrome screen by reverse video or standout (a VT52 has
// neither, nor colours).
std::string TerminalTypeUnfit() {
  const char* term = std::getenv("TERM");
  if (!term || !*term) return " The TERM environment variable does not name the terminal type.";
  std::string shown = KitVisibleText(term);
  TERMINAL* before = cur_term;
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    // curses refuses a hardcopy type itself (status 1), after it has read and installed the
    // entry: that entry is given back here.
    if (cur_term != before) del_curterm(set_curterm(before));
    if (status == 1) return " The terminal type \"" + shown + "\" (TERM) cannot place the cursor.";
    return " The terminal type \"" + shown + "\" (TERM) is not known on this system.";
  }
  bool addressable = HasString("cup") && tigetflag("hc") <= 0;
  bool clears = HasString("clear") || HasString("ed");
  bool colours = tigetnum("colors") >= 8 && (HasString("setaf") || HasString("setf"));
  bool highlights = colours || HasString("rev") || HasString("smso");
  TERMINAL* probed = set_curterm(before);
  del_curterm(probed);
  std::string type = " The terminal type \"" + shown + "\" (TERM) ";
  if (!addressable) return type + "cannot place the cursor.";
  if (!clears) return type + "cannot clear the screen.";
  if (!highlights) return type + "cannot highlight: it has neither colours nor reverse video.";
  return "";
}

class CursesBackend : public KitBackend {
 public:
  bool Open(std::string& failureDetail) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
      failureDetail = " Standard input and output must be a terminal.";
      return false;
    }
    failureDetail = TerminalTypeUnfit();
    if (!failureDetail.empty()) return false;
    int rows = 0, cols = 0;
    if (!SizeOfTerminal(STDOUT_FILENO, rows, cols)) return false;
    if (rows < kKitLeastTerminalRows || cols < kKitLeastTerminalCols) {
      failureDetail = " The terminal must be at least 80 columns by 24 rows.";
      return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    int terminalFd = dup(STDOUT_FILENO);
    if (terminalFd < 0) return false;
    out_ = fdopen(terminalFd, "w");
    if (!out_) {
      close(terminalFd);
      return false;
    }
    screen_ = newterm(nullptr, out_, stdin);
    if (!screen_) {
      std::fclose(out_);
      out_ = nullptr;
      return false;
    }
    set_term(screen_);
    gTerminalFd = terminalFd;
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);  // the kit decodes the key sequences itself (kit_key_decoder.h)
    meta(stdscr, TRUE);
    curs_set(0);
    TakeControlKeys();
    // NO_COLOR set and not empty: the user asks for no colours, the monochrome scheme.
    const char* noColour = std::getenv("NO_COLOR");
    bool colourRefused = noColour && *noColour;
    colours_ = !colourRefused && has_colors() && start_color() == OK && COLORS >= 8;
    utf8_ = Kit().utf8Terminal;
    if (colours_) bkgdset(COLOR_PAIR(PairFor(COLOR_WHITE, COLOR_BLACK)));  // beyond 80 x 25
    // A terminal that cannot underline (with colours, as the Linux console's ncv says) marks
    // hot letters in bold instead.
    constexpr int kNoUnderlineWithColour = 2;  // the underline bit of no_color_video
    underlines_ = enter_underline_mode != nullptr &&
                  !(colours_ && no_color_video > 0 && (no_color_video & kNoUnderlineWithColour) != 0);
    SendStandardStreamsAway();
    gTerminalTaken = 1;
    InstallSignalHandlers();
    static bool atExitInstalled = false;
    if (!atExitInstalled) {
      std::atexit(GiveTerminalBack);
      atExitInstalled = true;
    }
    UpdateSize();
    return true;
  }

  void Close() override {
    if (!screen_) return;
    RemoveSignalHandlers();
    GiveTerminalBack();
    delscreen(screen_);
    screen_ = nullptr;
    gTerminalFd = -1;
    std::fclose(out_);
    out_ = nullptr;
  }

  ~CursesBackend() override { Close(); }

  // The cells that changed since the last call go to the terminal in one write, straight from
  // here: one cursor move for each run of changed cells (runs a few unchanged cells apart are
  // joined when rewriting those cells costs fewer bytes than a move), a colour change only where
  // the colour changes. curses still clears and redraws the whole terminal after a resize or a
  // suspension, reads the keys and gives the terminal back; the attributes go out through it, so
  // it knows them. Its picture of the screen's cells is the blank one of its last clear, so it
  // never moves the cursor over the kit's cells: curses moves right by writing again the
  // characters it believes to be there (blanks, over what the kit wrote: typed text vanished).
  // The kit's own write puts the cursor in its place, and it goes back to where curses left it
  // before curses writes again (ParkCursor).
  void Show(const KitCell* cells, int rows, int cols, const KitCursor& cursor,
            bool wholeTerminal) override {
    ScreenPlace place = wholeTerminal ? ScreenPlace{} : place_;
    // The cursor's cell on the terminal (without a place: the frame's last cell).
    int row = place.TerminalRow(cursor.row >= 0 ? cursor.row : rows - 1);
    if (row < 0) row = place.TerminalRow(kKitPromptRow);
    int col = place.TerminalCol(cursor.row >= 0 ? cursor.col : cols - 1);
    row = std::clamp(row, 0, std::max(0, LINES - 1));
    col = std::clamp(col, 0, std::max(0, COLS - 1));
    // Going from the whole terminal back to the 80 x 25 screen leaves nothing of the first
    // beside the second: the terminal is cleared.
    if (lastRows_ != 0 && wholeTerminal != lastWhole_) redraw_ = true;
    if (redraw_) {
      clearok(curscr, TRUE);
      erase();
      move(row, col);
      refresh();
      CursesWrote();
      redraw_ = false;
      lastValid_ = false;
    }
    if (tooSmall_) {
      ShowNotice();
      lastValid_ = false;
      return;
    }
    // A frame of another size or place than the last one is drawn whole.
    if (rows != lastRows_ || cols != lastCols_ || wholeTerminal != lastWhole_) {
      lastValid_ = false;
      lastShown_.assign(size_t(rows) * size_t(cols), KitCell{});
      lastRows_ = rows;
      lastCols_ = cols;
      lastWhole_ = wholeTerminal;
    }
    frame_.clear();
    for (int r = 0; r < rows; ++r) {
      const KitCell* line = &cells[size_t(r) * size_t(cols)];
      KitCell* before = &lastShown_[size_t(r) * size_t(cols)];
      if (lastValid_ && std::memcmp(line, before, size_t(cols) * sizeof(KitCell)) == 0) continue;
      int terminalRow = place.TerminalRow(r);
      if (terminalRow >= 0 && terminalRow < LINES) PutChangedRuns(terminalRow, line, before, cols, place);
      std::memcpy(before, line, size_t(cols) * sizeof(KitCell));
    }
    lastValid_ = true;
    // A hidden cursor still stands on the focused item: screen readers follow it.
    if (atRow_ != row || atCol_ != col) PutMove(row, col);
    if (!frame_.empty()) WriteFrame();
    gCursorAway = atRow_ != knownRow_ || atCol_ != knownCol_;
    curs_set(cursor.shown ? 1 : 0);
  }

  void TerminalSize(int& rows, int& cols) override {
    rows = LINES;
    cols = COLS;
  }

  int WaitKey(int timeoutMs) override {
    int request = SignalRequest();
    if (request != kKeyNone) return request;
    if (pendingKey_ != kKeyNone) {
      int key = pendingKey_;
      pendingKey_ = kKeyNone;
      return key;
    }
    int key = Decode(timeoutMs);
    if (key == kKeyNone && TerminalLost()) return UserGone(SIGHUP);
    return key;
  }

  bool KeyWaiting() override {
    if (pendingKey_ == kKeyNone) {
      int key = WaitKey(0);
      if (!IsMouseKey(key)) pendingKey_ = key;
      if (redraw_) FlushScreen(true);
    }
    return pendingKey_ != kKeyNone;
  }

  int ReadKey() override {
    for (;;) {
      int key = WaitKey(100);
      if (key == kKeyUserGone) return key;
      if (redraw_) FlushScreen(true);
      if (key != kKeyNone && !IsMouseKey(key) && !tooSmall_) return key;
    }
  }

  // A pause ends early when a request to end the program has arrived (a hang-up during the
  // splash is answered at once). Each sleep is one call that a signal cuts short, and the time
  // left is read from the clock, so that signals arriving one after another can neither
  // stretch the pause nor keep it from ending.
  void Pause(int hundredths) override {
    int64_t end = TickMilliseconds() + int64_t(hundredths) * 10;
    for (int64_t left; gEndSignal == 0 && (left = end - TickMilliseconds()) > 0;) {
      struct timespec wait {time_t(left / 1000), long(left % 1000) * 1000000};
      nanosleep(&wait, nullptr);
    }
  }
  bool Monochrome() override { return !colours_; }
  bool TooSmall() override { return tooSmall_; }
  bool NeedsRedraw() override { return redraw_; }

  void MouseOn() override {
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
    mouseinterval(0);
  }

 private:
  // A suspension asked for by Ctrl+Z is carried out at once; a request to end comes back as the
  // user being gone.
  int SignalRequest() {
    if (gSuspendAsked) {
      SuspendProcess();
      redraw_ = true;
    }
    return gEndSignal != 0 ? UserGone(gEndSignal) : kKeyNone;
  }

  static int UserGone(int signal) {
    Kit().goneSignal = signal;
    return kKeyUserGone;
  }

  // Standard output and error go to /dev/null while the screen is up; curses writes to its
  // own copy of the terminal descriptor.
  void SendStandardStreamsAway() {
    int null = open("/dev/null", O_WRONLY);
    if (null < 0) return;
    gSavedStdout = dup(STDOUT_FILENO);
    gSavedStderr = dup(STDERR_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
  }

  void UpdateSize() {
    int rows = LINES, cols = COLS;
    tooSmall_ = rows < kKitLeastTerminalRows || cols < kKitLeastTerminalCols;
    place_ = ScreenPlace::For(rows, cols);
    moves_.assign(size_t(std::max(rows, 0)) * size_t(std::max(cols, 0)), std::string());
    redraw_ = true;
  }

  // The notice, word-wrapped to the terminal's width.
  void ShowNotice() {
    curs_set(0);
    attrset(A_NORMAL);
    size_t width = COLS > 1 ? static_cast<size_t>(COLS) : 1;
    std::string notice = kTooSmallNotice;
    int row = 0;
    for (size_t start = 0; start < notice.size() && row < LINES; ++row) {
      size_t end = std::min(notice.size(), start + width);
      if (end < notice.size()) {
        size_t blank = notice.rfind(' ', end);
        if (blank != std::string::npos && blank > start) end = blank;
      }
      mvaddnstr(row, 0, notice.c_str() + start, static_cast<int>(end - start));
      start = end;
      while (start < notice.size() && notice[start] == ' ') ++start;
    }
    refresh();
    CursesWrote();
  }

  attr_t AttrFor(uint8_t attr, short& pair) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    attr_t extra = A_NORMAL;
    if (!colours_) {
      pair = 0;
      if (bg != 0) extra |= A_REVERSE;
      if (fg & 0x08) extra |= (fg == 0x08 && bg == 0) ? A_DIM : A_BOLD;
      return extra;
    }
    short fgColour = kCursesColour[fg & 0x07];
    if (fg & 0x08) {
      if (COLORS >= 16) fgColour = static_cast<short>(fgColour + 8);
      else extra |= A_BOLD;
    }
    pair = PairFor(fgColour, kCursesColour[bg]);
    return extra;
  }

  short PairFor(short fg, short bg) {
    int key = fg * 256 + bg;
    auto it = pairs_.find(key);
    if (it != pairs_.end()) return it->second;
    if (nextPair_ >= COLOR_PAIRS || nextPair_ > 0x7FFF) return 0;
    short pair = static_cast<short>(nextPair_++);
    init_pair(pair, fg, bg);
    pairs_[key] = pair;
    return pair;
  }

  // After curses itself has written: the cursor stands where its window's cursor is, and the
  // attributes are whatever curses left.
  void CursesWrote() {
    getyx(stdscr, knownRow_, knownCol_);
    atRow_ = knownRow_;
    atCol_ = knownCol_;
    frameLook_ = -1;
    gCursorAway = 0;
    std::string park;
    gFrame = &park;
    if (exit_attribute_mode) tputs(exit_attribute_mode, 1, AppendToFrame);
    park += MoveBytes(knownRow_, knownCol_);
    gParkLength = 0;
    if (park.size() <= sizeof gParkBytes) {
      std::memcpy(gParkBytes, park.data(), park.size());
      gParkLength = static_cast<sig_atomic_t>(park.size());
    }
  }

  static int AppendToFrame(int byte) {
    gFrame->push_back(static_cast<char>(byte));
    return byte;
  }

  // The bytes that move the cursor to a terminal cell (padding included), made once per cell
  // of the terminal.
  const std::string& MoveBytes(int row, int col) {
    bool onTerminal = row >= 0 && row < LINES && col >= 0 && col < COLS &&
                      size_t(row) * size_t(COLS) + size_t(col) < moves_.size();
    std::string& bytes = onTerminal ? moves_[size_t(row) * size_t(COLS) + size_t(col)] : otherMove_;
    if (bytes.empty() || !onTerminal) {
      bytes.clear();
      gFrame = &bytes;
      tputs(tiparm(cursor_address, row, col), 1, AppendToFrame);
    }
    return bytes;
  }

  void PutMove(int row, int col) {
    if (!move_standout_mode && frameLook_ != -1) {  // this terminal moves in plain colours only
      gFrame = &frame_;
      vid_puts(A_NORMAL, 0, nullptr, AppendToFrame);
      frameLook_ = -1;
    }
    frame_ += MoveBytes(row, col);
    atRow_ = row;
    atCol_ = col;
  }

  // How a cell goes out: its bytes, and its look (the attribute, with kLineDrawing when it is a
  // character of the terminal's line-drawing set and kUnderlineLook for the marked letter of an
  // item).
  static constexpr int kLineDrawing = 0x100;
  static constexpr int kUnderlineLook = 0x200;
  struct Glyph {
    char bytes[4];
    int count;
    int look;
  };

  Glyph GlyphOf(const KitCell& cell) {
    Glyph g{{}, 0, cell.attr | ((cell.style & kCellUnderline) ? kUnderlineLook : 0)};
    char32_t c = cell.ch;
    if (c < 0x80) {
      g.bytes[g.count++] = static_cast<char>(c);
    } else if (!utf8_) {
      NarrowGlyph narrow = NarrowGlyphOf(c);
      char byte = narrow.byte;
      if (narrow.lineDrawing) {
        // The terminal's own line-drawing character, or the ASCII one curses keeps for a
        // terminal without it ("-", "|", "+").
        chtype acs = NCURSES_ACS(narrow.lineDrawing);
        byte = static_cast<char>(acs & A_CHARTEXT);
        if (acs & A_ALTCHARSET) g.look |= kLineDrawing;
      }
      g.bytes[g.count++] = byte;
    } else if (c < 0x800) {
      g.bytes[g.count++] = static_cast<char>(0xC0 | (c >> 6));
      g.bytes[g.count++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      g.bytes[g.count++] = static_cast<char>(0xE0 | (c >> 12));
      g.bytes[g.count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      g.bytes[g.count++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      g.bytes[g.count++] = static_cast<char>(0xF0 | (c >> 18));
      g.bytes[g.count++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      g.bytes[g.count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      g.bytes[g.count++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    return g;
  }

  void PutLook(int look) {
    if (frameLook_ == look) return;
    short pair = 0;
    attr_t attrs = AttrFor(static_cast<uint8_t>(look & 0xFF), pair);
    if (look & kLineDrawing) attrs |= A_ALTCHARSET;
    if (look & kUnderlineLook) attrs |= underlines_ ? A_UNDERLINE : A_BOLD;
    gFrame = &frame_;
    vid_puts(attrs, pair, nullptr, AppendToFrame);
    frameLook_ = look;
  }

  // The changed cells of one row of a frame cols wide, shown on terminal row r.
  void PutChangedRuns(int r, const KitCell* line, const KitCell* before, int cols, const ScreenPlace& place) {
    auto changed = [&](int c) { return !lastValid_ || !(line[c] == before[c]); };
    auto at = [&](int c) { return place.TerminalCol(c); };
    cols = std::min(cols, COLS - place.left);
    int c = 0;
    while (c < cols) {
      if (!changed(c)) {
        ++c;
        continue;
      }
      if (atRow_ != r || atCol_ != at(c)) PutMove(r, at(c));
      int end = c;  // one past the cells written so far
      for (;;) {
        for (; end < cols && changed(end); ++end) PutCell(r, at(end), line[end]);
        // Unchanged cells up to the next change are written again when they cost fewer bytes
        // than a move and need no colour change.
        int next = end;
        int bytes = 0;
        bool plain = true;
        while (next < cols && !changed(next)) {
          Glyph g = GlyphOf(line[next]);
          bytes += g.count;
          plain = plain && g.look == frameLook_;
          ++next;
        }
        if (next >= cols || !plain || bytes >= static_cast<int>(MoveBytes(r, at(next)).size())) break;
        for (; end < next; ++end) PutCell(r, at(end), line[end]);
      }
      c = end;
    }
  }

  void PutCell(int row, int col, const KitCell& cell) {
    // On a terminal that scrolls when its last cell is written, that cell is left alone.
    bool lastCell = row == LINES - 1 && col == COLS - 1;
    if (lastCell && auto_right_margin && !eat_newline_glitch) {
      atRow_ = atCol_ = -1;
      return;
    }
    Glyph g = GlyphOf(cell);
    PutLook(g.look);
    frame_.append(g.bytes, static_cast<size_t>(g.count));
    atCol_ = col + 1;
    if (atCol_ >= COLS) atRow_ = atCol_ = -1;  // at the margin: the next cell needs a move
  }

  void WriteFrame() {
    int fd = fileno(out_);
    size_t done = 0;
    while (done < frame_.size()) {
      ssize_t n = write(fd, frame_.data() + done, frame_.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // the terminal is gone; the key wait notices it
      }
    }
    frame_.clear();
  }

  // One byte from the terminal within timeoutMs, or -1 (nothing came, or the terminal was
  // resized).
  int ReadByte(int timeoutMs) {
    timeout(timeoutMs);
    int c = getch();
    if (c == KEY_RESIZE) UpdateSize();
    return c >= 0 && c <= 0xFF ? c : -1;
  }

  // The next key within timeoutMs, or kKeyNone. Bytes are gathered until they make a whole
  // key; a key that has begun waits a little for the rest of its bytes.
  int Decode(int timeoutMs = 0) {
    if (pendingBytes_.empty()) {
      int byte = ReadByte(timeoutMs);
      if (byte < 0) return kKeyNone;
      pendingBytes_.push_back(static_cast<char>(byte));
    }
    KitDecodedKey decoded = KitDecodeKey(pendingBytes_, false);
    while (decoded.length == 0) {
      int byte = ReadByte(pendingBytes_ == "\x1b" ? kEscapeDelayMs : kSequenceDelayMs);
      if (byte >= 0) pendingBytes_.push_back(static_cast<char>(byte));
      decoded = KitDecodeKey(pendingBytes_, byte < 0);
    }
    pendingBytes_.erase(0, decoded.length);
    if (IsMouseKey(decoded.key)) {
      // A press beside the screen is no click (unless a terminal window lies there); a release
      // there ends a drag at the screen's nearest cell.
      int row = 0, col = 0;
      bool onScreen = place_.ScreenCell(decoded.row, decoded.col, row, col);
      if (!onScreen && decoded.key != kKeyMouseRelease && !ShownTerminalWindow()) return kKeyNone;
      KitState& kit = Kit();
      kit.clickOnScreen = onScreen;
      kit.clickRow = std::clamp(row, 0, kKitScreenRows - 1);
      kit.clickCol = std::clamp(col, 0, kKitScreenCols - 1);
      kit.clickTerminalRow = std::clamp(decoded.row, 0, std::max(0, LINES - 1));
      kit.clickTerminalCol = std::clamp(decoded.col, 0, std::max(0, COLS - 1));
    }
    return decoded.key;
  }

  SCREEN* screen_ = nullptr;
  FILE* out_ = nullptr;
  bool colours_ = false;
  bool underlines_ = true;  // the terminal shows underlined cells
  bool tooSmall_ = false;
  bool redraw_ = true;
  std::vector<KitCell> lastShown_;  // what the terminal shows from the last Show
  int lastRows_ = 0, lastCols_ = 0;   // its size
  bool lastWhole_ = false;            // and whether it covered the whole terminal
  bool lastValid_ = false;  // false: the terminal shows something else (cleared, the notice)
  std::string frame_;       // the bytes of one Show
  ScreenPlace place_;
  std::vector<std::string> moves_;  // to the terminal's cells
  std::string otherMove_;  // to a cell beside the terminal
  int knownRow_ = 0, knownCol_ = 0;  // where curses knows the cursor to be
  int atRow_ = -1, atCol_ = -1;      // where the bytes so far leave it (-1: not known)
  int frameLook_ = -1;               // the look the terminal has now (-1: not known)
  bool utf8_ = true;                 // the terminal takes UTF-8
  int pendingKey_ = kKeyNone;
  std::string pendingBytes_;  // read from the terminal, not yet a whole key
  std::map<int, short> pairs_;
  int nextPair_ = 1;
};

}  // namespace

std::unique_ptr<KitBackend> OpenCursesBackend(std::string& failureDetail) {
  auto backend = std::make_unique<CursesBackend>();
  if (!backend->Open(failureDetail)) return nullptr;
  return backend;
}
