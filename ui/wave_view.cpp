// The waveform view: its layout on the terminal, the drawing of its rows, its keys and mouse, and
// the command that runs it with the menus above it.
#include "ui/wave_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/level_meter.h"
#include "audio/transport.h"
#include "platform/clock.h"
#include "edit/play_range.h"
#include "edit/wave_columns.h"
#include "platform/sound/sample_peaks.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "ui/main_screen_windows.h"
#include "ui/messages.h"
#include "ui/transport_bar.h"
#include "ui/value_entry.h"

namespace {

// Colours; on a monochrome display the waveform is plain and the selection reversed, and the
// play position is a line of its own shape.
constexpr uint8_t kPlainAttr = 0x07;
constexpr uint8_t kWaveAttr = 0x0A;
constexpr uint8_t kSelectedAttr = 0x70;
constexpr uint8_t kPlayAttr = 0x0E;
constexpr uint8_t kMonoPlayAttr = 0x0F;
constexpr uint8_t kRulerAttr = 0x03;
constexpr uint8_t kBarAttr = 0x70;  // the title, status and hint rows
constexpr uint8_t kSeparatorAttr = 0x08;

// The most the columns are worked on in one round of the key wait.
constexpr int64_t kColumnsStepMs = 10;

// The key hints: what fits in 80 columns (F1 lists every key).
constexpr const char* kHint = " F1 Help  F10 Menus  Arrows Move  Shift Select  +- Zoom  Space Play  Enter Back";

struct ViewState {
  KitWindow* window = nullptr;
  MenuBarWindows menus;
  int32_t cursor = 0;
  int32_t first = 0;
  int32_t perColumn = 0;  // 0: not chosen yet (the whole file on one screen)
  int32_t anchor = -1;    // the other end of a selection being made from the cursor
  bool marking = false;   // M: the cursor's moves extend the selection
  int pressColumn = -1;   // a press in the lanes, until its release
  // What the screen shows was drawn from these; a change draws it again.
  int rows = 0, cols = 0;
  int playColumn = -2;
  const char* word = nullptr;
} gView;

// A recording as it runs: per column the largest level the meter read in its stretch of the
// take, per channel; a column stands for perColumn frames (250 ms at first, twice as many
// each time the take outgrows the screen).
constexpr int64_t kTakeColumnMs = 250;
struct TakeColumns {
  bool active = false;
  int32_t perColumn = 1;
  int filled = 0;
  std::vector<uint32_t> peaks[2];
} gTake;

bool ViewUp() { return KitWindowSerial(gView.window) != 0; }
bool Mono() { return KitIsMonochrome(); }
int32_t Frames() { return WorkingDocument().FileInfo.sampleCount; }
uint32_t Rate() { return Session.CurrentFormat.sampleRate > 0 ? Session.CurrentFormat.sampleRate : 11025; }

// The rows of the view: the title, the ruler, the lanes, two status rows and the key hints.
struct Layout {
  int rows = 0, cols = 0;
  int channels = 1;
  int laneTop = 2;
  int laneHeight = 1;  // rows of one channel's lane
  int statusRow = 0;   // the first of the two
  int hintRow = 0;
  int LaneOf(int channel) const { return laneTop + channel * (laneHeight + 1); }
};

Layout CurrentLayout() {
  Layout l;
  l.rows = KitTerminalRows();
  l.cols = KitTerminalCols();
  l.channels = Session.CurrentFormat.stereo != 0 ? 2 : 1;
  int laneRows = std::max(2, l.rows - 5);
  l.laneHeight = l.channels == 2 ? std::max(1, (laneRows - 1) / 2) : laneRows;
  l.statusRow = l.rows - 3;
  l.hintRow = l.rows - 1;
  return l;
}

int32_t PerColumn(const Layout& l) {
  if (gView.perColumn <= 0) gView.perColumn = WholeFileZoom(Frames(), l.cols);
  return gView.perColumn;
}

// "m:ss.hh" of a frame count, the hundredths rounded as the range form rounds them.
std::string TimeText(int64_t frames) {
  int64_t hundredths = std::llround(double(frames) * 100.0 / Rate());
  char text[40];
  std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", (long long)(hundredths / 6000),
                (long long)(hundredths / 100 % 60), (long long)(hundredths % 100));
  return text;
}

// Seconds with the decimals a ruler step needs ("m:ss", "m:ss.d" ... "m:ss.dddddd").
std::string RulerLabel(double seconds, int decimals) {
  double scale = std::pow(10.0, decimals);
  long long units = std::llround(seconds * scale);
  long long whole = units / (long long)scale, part = units % (long long)scale;
  char text[48];
  if (decimals == 0) std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  else std::snprintf(text, sizeof text, "%lld:%02lld.%0*lld", whole / 60, whole % 60, decimals, part);
  return text;
}

// One row of cells with an attribute each, put out in runs of one attribute.
struct Row {
  std::u32string cells;
  std::vector<uint8_t> attrs;
  Row(int cols, uint8_t attr) : cells(size_t(cols), U' '), attrs(size_t(cols), attr) {}
  // The UTF-8 text from col on (the kit shows what cannot be shown as a visible symbol).
  void Put(int col, const std::string& text, uint8_t attr) {
    int c = col;
    for (size_t i = 0; i < text.size(); ++c) {
      unsigned char lead = static_cast<unsigned char>(text[i]);
      int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      char32_t ch = length == 1 ? (lead < 0x80 ? lead : U'\uFFFD') : char32_t(lead & (0x7F >> length));
      for (int k = 1; k < length; ++k) {
        unsigned char next = i + size_t(k) < text.size() ? static_cast<unsigned char>(text[i + size_t(k)]) : 0;
        if ((next & 0xC0) != 0x80) {
          ch = U'\uFFFD';
          length = k;
          break;
        }
        ch = (ch << 6) | (next & 0x3F);
      }
      i += size_t(length);
      if (c < 0 || c >= int(cells.size())) continue;
      cells[size_t(c)] = ch;
      attrs[size_t(c)] = attr;
    }
  }
  void Show(KitWindow* w, int row) const {
    size_t start = 0;
    for (size_t i = 1; i <= cells.size(); ++i) {
      if (i == cells.size() || attrs[i] != attrs[start]) {
        KitPutCells(w, row, int(start), cells.substr(start, i - start), attrs[start]);
        start = i;
      }
    }
  }
};

// The dot row (0 at the lane's top, dots - 1 at its bottom) of a sample value of full scale
// fullScale: the lane spans -fullScale .. fullScale - 1 from the bottom up.
int DotOf(int value, int fullScale, int dots) {
  int64_t d = (int64_t(fullScale) - 1 - value) * dots / (2 * int64_t(fullScale));
  return int(std::clamp<int64_t>(d, 0, dots - 1));
}

// The Braille dots of one dot row of a cell, both dot columns (rows 1-4 of the pattern).
constexpr std::array<char32_t, 4> kBrailleRow = {0x09, 0x12, 0x24, 0xC0};

// The character of a lane cell whose dot rows from..to (0-3, from > to: none) are lit.
char32_t CellChar(int from, int to, bool unicode) {
  if (from > to) return U' ';
  if (!unicode) return to - from == 3 ? U'#' : U'-';
  char32_t dots = 0;
  for (int k = from; k <= to; ++k) dots |= kBrailleRow[size_t(k)];
  return U'\u2800' + dots;
}

// The selection's figures in words, or in fewer words where those do not fit the width.
std::string SelectionText(int cols) {
  Selection sel = Session.SelectionRange;
  int32_t a = std::min(sel.start, sel.end), b = std::max(sel.start, sel.end);
  if (a == b) return " No selection (M or Shift+Left/Right selects from the cursor)";
  char text[200];
  std::snprintf(text, sizeof text, " Selection %s-%s = samples %d-%d, length %s = %d samples",
                TimeText(a).c_str(), TimeText(b).c_str(), int(a), int(b), TimeText(b - a).c_str(), int(b - a));
  if (int(std::strlen(text)) <= cols) return text;
  std::snprintf(text, sizeof text, " Selection %s-%s = %d-%d, length %s = %d", TimeText(a).c_str(),
                TimeText(b).c_str(), int(a), int(b), TimeText(b - a).c_str(), int(b - a));
  return text;
}

std::string ZoomText(int32_t perColumn) {
  double seconds = double(perColumn) / Rate();
  char text[80];
  if (seconds >= 1) std::snprintf(text, sizeof text, "%.2f", seconds);
  else std::snprintf(text, sizeof text, "%.3g", seconds);
  return std::string(text) + " s/column (" + std::to_string(perColumn) + (perColumn == 1 ? " sample)" : " samples)");
}

void DrawRuler(const Layout& l, const WaveColumns& w, bool unicode) {
  Row row(l.cols, kRulerAttr);
  // The smallest step of 1, 2 or 5 times a power of ten seconds whose labels do not touch.
  static constexpr double kSteps[] = {1, 2, 5};
  double step = 0;
  int decimals = 0;
  for (int e = -6; e <= 5 && step == 0; ++e) {
    for (double m : kSteps) {
      double s = m * std::pow(10.0, e);
      int labelCells = int(RulerLabel(double(w.first) / Rate() + s, std::max(0, -e)).size());
      if (s * Rate() / w.framesPerColumn >= labelCells + 2) {
        step = s;
        decimals = std::max(0, -e);
        break;
      }
    }
  }
  if (step > 0) {
    double from = std::ceil(double(w.first) / Rate() / step);
    for (double k = from;; ++k) {
      double seconds = k * step;
      int c = int(std::floor((seconds * Rate() - w.first) / w.framesPerColumn));
      if (c >= l.cols || seconds * Rate() > w.frames) break;
      if (c < 0) continue;
      row.Put(c, "|" + RulerLabel(seconds, decimals), kRulerAttr);
    }
  }
  int cursorColumn = WaveColumnOf(w, gView.cursor);
  if (cursorColumn >= 0 && cursorColumn <= l.cols) {
    int c = std::min(cursorColumn, l.cols - 1);
    row.cells[size_t(c)] = unicode ? U'▼' : U'v';
    row.attrs[size_t(c)] = Mono() ? kSelectedAttr : 0x0F;
  }
  row.Show(gView.window, 1);
}

void DrawLanes(const Layout& l, const WaveColumns& w, bool unicode) {
  Selection sel = Session.SelectionRange;
  int32_t selFrom = std::min(sel.start, sel.end), selTo = std::max(sel.start, sel.end);
  int playColumn = Session.TransportState == TransportPlaying ? WaveColumnOf(w, GetPlayPosition()) : -1;
  if (playColumn >= l.cols) playColumn = -1;
  gView.playColumn = playColumn;
  int fullScale = int(FullScaleOf(w.bits));
  int dots = l.laneHeight * 4;
  uint8_t waveAttr = Mono() ? kPlainAttr : kWaveAttr;
  uint8_t playAttr = Mono() ? kMonoPlayAttr : kPlayAttr;
  for (int ch = 0; ch < l.channels; ++ch) {
    std::vector<Row> rows(size_t(l.laneHeight), Row(l.cols, waveAttr));
    for (int c = 0; c < l.cols && c < w.columns; ++c) {
      int32_t a = WaveColumnStart(w, c), b = WaveColumnStart(w, c + 1);
      bool selected = a < b && a < selTo && b > selFrom;
      uint8_t attr = c == playColumn ? playAttr : selected ? kSelectedAttr : waveAttr;
      const SampleExtremes& e = w.extremes[size_t(c)];
      int channel = std::min(ch, w.channels - 1);
      bool shows = w.filled[size_t(c)] && e.low[channel] <= e.high[channel];
      int top = shows ? DotOf(e.high[channel], fullScale, dots) : dots;
      int bottom = shows ? DotOf(e.low[channel], fullScale, dots) : -1;
      for (int r = 0; r < l.laneHeight; ++r) {
        int from = std::max(top - 4 * r, 0), to = std::min(bottom - 4 * r, 3);
        char32_t ch32 = CellChar(from, to, unicode);
        if (c == playColumn && ch32 == U' ') ch32 = U'│';
        rows[size_t(r)].cells[size_t(c)] = ch32;
        rows[size_t(r)].attrs[size_t(c)] = attr;
      }
    }
    int top = l.LaneOf(ch);
    for (int r = 0; r < l.laneHeight; ++r) rows[size_t(r)].Show(gView.window, top + r);
    if (ch + 1 < l.channels) {
      Row separator(l.cols, kSeparatorAttr);
      for (char32_t& cell : separator.cells) cell = U'─';
      separator.Show(gView.window, top + l.laneHeight);
    }
  }
}

void DrawStatus(const Layout& l, const WaveColumns& w) {
  Row title(l.cols, kBarAttr);
  std::string name = WorkingDocument().DisplayName.empty() ? "(untitled)" : WorkingDocument().DisplayName;
  char about[160];
  std::snprintf(about, sizeof about, "  %s, %u Hz, %d-bit %s", TimeText(Frames()).c_str(), unsigned(Rate()), w.bits,
                w.channels == 2 ? "stereo" : "mono");
  title.Put(0, " Waveform: " + KitTextEnd(name, std::max(8, l.cols - 50)) + about, kBarAttr);
  title.Show(gView.window, 0);
  gView.word = TransportWord();
  // The state first; where the cursor and the zoom do not fit one row (long files on a narrow
  // terminal), the zoom takes the hint row's place below the selection, so that every figure
  // stays whole.
  std::string state = std::string(" ") + gView.word + (gView.marking ? ", marking" : "") + "  Cursor " +
                      TimeText(gView.cursor) + " = sample " + std::to_string(gView.cursor);
  std::string zoom = "Zoom " + ZoomText(w.framesPerColumn);
  bool oneRow = int(state.size() + 2 + zoom.size()) <= l.cols;
  Row first(l.cols, kBarAttr);
  first.Put(0, oneRow ? state + "  " + zoom : state, kBarAttr);
  first.Show(gView.window, l.statusRow);
  Row second(l.cols, kBarAttr);
  second.Put(0, SelectionText(l.cols), kBarAttr);
  second.Show(gView.window, l.statusRow + 1);
  uint8_t attr = oneRow ? kPlainAttr : kBarAttr;
  Row last(l.cols, attr);
  last.Put(0, oneRow ? std::string(kHint) : " " + zoom, attr);
  last.Show(gView.window, l.hintRow);
}

// The take's columns as the lanes draw them: each column from minus to plus its level.
const WaveColumns& TakeAsColumns(const Layout& l) {
  static WaveColumns w;
  w = WaveColumns{};
  w.frames = GetPlayPosition();
  w.channels = l.channels;
  w.bits = Session.CurrentFormat.bitsPerSample == 16 ? 16 : 8;
  w.framesPerColumn = gTake.perColumn;
  w.columns = l.cols;
  w.extremes.assign(size_t(l.cols), SampleExtremes{});
  w.filled.assign(size_t(l.cols), 0);
  int top = int(FullScaleOf(w.bits)) - 1;
  for (int c = 0; c < gTake.filled && c < l.cols; ++c) {
    for (int ch = 0; ch < w.channels; ++ch) {
      int level = int(std::min<uint32_t>(gTake.peaks[ch][size_t(c)], uint32_t(top)));
      w.extremes[size_t(c)].low[ch] = int16_t(-level);
      w.extremes[size_t(c)].high[ch] = int16_t(level);
    }
    w.filled[size_t(c)] = 1;
  }
  return w;
}

// The meter's latest reading goes into the take's column at the position (the take's end).
// True when the lanes changed.
bool NoteTake(int cols) {
  const MeterState& meter = ReadTransportMeter(TickMilliseconds());
  if (!gTake.active) {
    gTake = TakeColumns{};
    gTake.active = true;
    gTake.perColumn = int32_t(std::max<int64_t>(1, int64_t(Rate()) * kTakeColumnMs / 1000));
    for (auto& peaks : gTake.peaks) peaks.assign(size_t(cols), 0);
  }
  if (meter.channels == 0) return false;
  cols = int(gTake.peaks[0].size());  // the columns the take started with
  int64_t position = GetPlayPosition();
  while (position / gTake.perColumn >= cols) {  // two columns become one
    for (auto& peaks : gTake.peaks) {
      for (int c = 0; c < cols / 2; ++c) peaks[size_t(c)] = std::max(peaks[size_t(2 * c)], peaks[size_t(2 * c + 1)]);
      std::fill(peaks.begin() + cols / 2, peaks.end(), 0u);
    }
    gTake.filled = (gTake.filled + 1) / 2;
    gTake.perColumn *= 2;
  }
  int column = int(position / gTake.perColumn);
  double fullScale = FullScaleOf(Session.CurrentFormat.bitsPerSample == 16 ? 16 : 8);
  for (int ch = 0; ch < 2; ++ch) {
    double db = meter.channel[std::min(ch, meter.channels - 1)].peakDb;
    auto level = uint32_t(db == kSilentDb ? 0 : std::lround(fullScale * std::pow(10.0, db / 20)));
    for (int c = std::max(0, gTake.filled - 1); c <= column && c < cols; ++c) {
      gTake.peaks[ch][size_t(c)] = std::max(gTake.peaks[ch][size_t(c)], level);
    }
  }
  gTake.filled = std::max(gTake.filled, column + 1);
  return true;
}

// Keeps the cursor on the screen (scrolling as little as it takes) and the scroll on the file.
void KeepCursorShown(const Layout& l) {
  int32_t per = PerColumn(l);
  gView.cursor = std::clamp(gView.cursor, 0, Frames());
  if (gView.cursor < gView.first) gView.first = gView.cursor;
  if (int64_t(gView.cursor) >= int64_t(gView.first) + int64_t(per) * l.cols) {
    gView.first = int32_t(int64_t(gView.cursor) - int64_t(per) * (l.cols - 1));
  }
  gView.first = ClampFirst(gView.first, per, Frames(), l.cols);
}

void DrawView() {
  if (!ViewUp()) return;
  Layout l = CurrentLayout();
  gView.rows = l.rows;
  gView.cols = l.cols;
  KeepCursorShown(l);
  FollowWaveColumns(gView.first, PerColumn(l), l.cols);
  const WaveColumns& w = gTake.active ? TakeAsColumns(l) : CurrentWaveColumns();
  bool unicode = KitUnicodeTerminal();
  // A row left over under the lanes is blank.
  Row blank(l.cols, kPlainAttr);
  for (int r = l.LaneOf(l.channels - 1) + l.laneHeight; r < l.statusRow; ++r) blank.Show(gView.window, r);
  DrawRuler(l, w, unicode);
  DrawLanes(l, w, unicode);
  DrawStatus(l, w);
  int cursorColumn = std::clamp(WaveColumnOf(w, gView.cursor), 0, l.cols - 1);
  KitSetWindowCursor(gView.window, l.LaneOf(0) + l.laneHeight / 2, cursorColumn);
}

// The selection from the anchor to the cursor, while one is being made.
void FollowAnchor() {
  if (gView.anchor < 0) return;
  Session.SelectionRange = {std::min(gView.anchor, gView.cursor), std::max(gView.anchor, gView.cursor)};
  SelectionToSeconds();
}

// Moves the cursor to frame; extend: the selection runs from where the cursor was (or from the
// mark) to there.
void MoveCursor(int64_t frame, bool extend) {
  extend = extend || gView.marking;
  if (extend && gView.anchor < 0) gView.anchor = gView.cursor;
  if (!extend) gView.anchor = -1;
  gView.cursor = int32_t(std::clamp<int64_t>(frame, 0, Frames()));
  FollowAnchor();
  DrawView();
}

int MoveKey(int key) {
  int64_t per = PerColumn(CurrentLayout());
  int plain = KitUnshiftedKey(key);
  MoveCursor(int64_t(gView.cursor) + (plain == kKeyLeft ? -per : per), plain != key);
  return 1;
}

int ScreenKey(int key) {
  Layout l = CurrentLayout();
  int64_t screen = int64_t(PerColumn(l)) * l.cols;
  bool back = key == kKeyCtrlLeft || key == kKeyPageUp;
  gView.first = int32_t(std::clamp<int64_t>(int64_t(gView.first) + (back ? -screen : screen), 0, Frames()));
  MoveCursor(int64_t(gView.cursor) + (back ? -screen : screen), false);
  return 1;
}

int EndsKey(int key) {
  MoveCursor(key == kKeyHome ? 0 : Frames(), false);
  return 1;
}

// Zooms in or out keeping frame at the column it stands in.
void ZoomAround(int32_t frame, int column, bool in) {
  Layout l = CurrentLayout();
  int32_t per = PerColumn(l);
  int32_t next = in ? ZoomIn(per) : ZoomOut(per, Frames(), l.cols);
  if (next == per) return;
  gView.perColumn = next;
  gView.first = FirstAround(frame, column, next, Frames(), l.cols);
  DrawView();
}

int ZoomKey(int key) {
  Layout l = CurrentLayout();
  int column = std::clamp(WaveColumnOf(CurrentWaveColumns(), gView.cursor), 0, l.cols - 1);
  ZoomAround(gView.cursor, column, KitKeyChar(key) != U'-');
  return 1;
}

int MarkKey(int) {
  gView.marking = !gView.marking;
  gView.anchor = gView.marking ? gView.cursor : -1;
  if (gView.marking) FollowAnchor();
  DrawView();
  return 1;
}

int RecordKey(int) {
  RecordButton(0);
  DrawView();
  return 1;
}

int PlayKey(int) {
  if (Session.TransportState == TransportPlaying || Session.TransportState == TransportRecording) {
    StopButton(0);
  } else if (Session.TransportState == TransportRecordArmed) {
    PlayButton(0);  // the recording starts
  } else {
    Selection sel = Session.SelectionRange;
    if (sel.start != sel.end) {
      ReportError(StartPlayRange());
    } else {
      ReportError(PlayWorkingFile(std::min(gView.cursor, std::max(0, Frames() - kMinimumPlayFrames)), 0));
    }
  }
  DrawView();
  return 1;
}

int BackKey(int) {
  KitFeedKey(kKeyEscape);  // the loop ends as on Escape
  return 1;
}

// The menu bar above the view, with the menu of title open.
void OpenMenu(int title) {
  KitPaint(gView.menus.bar);
  KitMoveTo(gView.menus.bar);
  KitSetCurrentItem(gView.menus.bar, title);
  KitFeedKey(kKeyEnter);
}

int MenuKey(int key) {
  std::span<const MenuTitle> titles = MenuTitles();
  for (size_t i = 0; i < titles.size(); ++i) {
    if (titles[i].altKey == key) OpenMenu(int(i));
  }
  if (key == kKeyF10) OpenMenu(0);
  return 1;
}

// The keys of the view, each row with what it does. ViewKey dispatches from this table and the
// help reads it.
struct ViewKeyRow {
  std::array<int, 5> keys;  // unused places are 0
  const char* what;
  int (*act)(int key);  // 1: handled; 0: the kit goes on with the key
};

const ViewKeyRow kViewKeys[] = {
    {{kKeyLeft, kKeyRight}, "move the cursor one column", MoveKey},
    {{kKeyShiftLeft, kKeyShiftRight}, "extend the selection from the cursor by one column", MoveKey},
    {{kKeyCtrlLeft, kKeyCtrlRight, kKeyPageUp, kKeyPageDown}, "a screen back / on", ScreenKey},
    {{kKeyHome, kKeyEnd}, "the file's start / end", EndsKey},
    {{KitCharKey(U'+'), KitCharKey(U'='), KitCharKey(U'-')},
     "zoom in / out around the cursor (one sample a column to the whole file)", ZoomKey},
    {{KitCharKey(U'm'), KitCharKey(U'M')}, "mark: from here the cursor's moves select; again: stop marking", MarkKey},
    {{kKeySpace}, "play from the cursor (the selection when there is one); Record armed: record; while playing or recording: stop", PlayKey},
    {{KitCharKey(U'r'), KitCharKey(U'R')}, "arm Record (or disarm it); Space then records, the lanes growing with the take", RecordKey},
    {{kKeyF10, kKeyAltF, kKeyAltE, kKeyAltT, kKeyAltO}, "the menus (F10 the File menu; every edit works here)", MenuKey},
    {{kKeyEnter}, "back to the main screen with the selection kept", BackKey},
};

int ViewKey(KitWindow*, int key) {
  if (key == 0) return 0;
  for (const ViewKeyRow& row : kViewKeys) {
    if (std::find(row.keys.begin(), row.keys.end(), key) != row.keys.end()) return row.act(key);
  }
  return 0;
}

// The menu bar's keys while it is open from the view: F10 and Escape close it, Alt+letters
// switch menus.
int BarKey(KitWindow* w, int key) {
  if (key == kKeyF10) {
    KitFeedKey(kKeyEscape);
    if (KitCurrentWindow() != w) KitFeedKey(kKeyEscape);
    return 1;
  }
  std::span<const MenuTitle> titles = MenuTitles();
  for (size_t i = 0; i < titles.size(); ++i) {
    if (titles[i].altKey != key) continue;
    if (KitCurrentWindow() != w) KitFeedKey(kKeyEscape);
    KitSetCurrentItem(w, int(i));
    KitFeedKey(kKeyEnter);
    return 1;
  }
  return 0;
}

// The column of a terminal cell in the lanes, -1 elsewhere.
int LaneColumnAt(int row, int col) {
  Layout l = CurrentLayout();
  bool inLanes = row >= l.laneTop && row < l.statusRow;
  return inLanes && col >= 0 && col < l.cols ? col : -1;
}

void ViewMouse(KitMouse event, int row, int col) {
  const WaveColumns& w = CurrentWaveColumns();
  int column = LaneColumnAt(row, col);
  switch (event) {
    case KitMouse::WheelUp:
    case KitMouse::WheelDown:
      if (column >= 0) ZoomAround(WaveColumnStart(w, column), column, event == KitMouse::WheelUp);
      return;
    case KitMouse::Press:
      gView.pressColumn = column;
      return;
    case KitMouse::Release: break;
  }
  int from = gView.pressColumn;
  gView.pressColumn = -1;
  if (from < 0) return;
  int to = std::clamp(col, 0, CurrentLayout().cols - 1);
  gView.anchor = -1;
  gView.marking = false;
  if (to == from) {
    gView.cursor = WaveColumnStart(w, from);
  } else {
    int32_t a = WaveColumnStart(w, std::min(from, to)), b = WaveColumnStart(w, std::max(from, to) + 1);
    Session.SelectionRange = {a, b};
    SelectionToSeconds();
    gView.cursor = to > from ? b : a;
  }
  DrawView();
}

std::vector<HelpSection> ViewHelp(KitWindow*) {
  return {{"Keys of the waveform view", WaveViewKeysHelp()}, MenusHelp(CommandTable())};
}

void CreateViewWindows() {
  gView.window = KitCreateTerminalWindow(kPlainAttr, kSelectedAttr);
  KitSetKeyHandler(gView.window, ViewKey);
  KitSetMouseHandler(gView.window, ViewMouse);
  SetHelpPlace(gView.window, {"The waveform view", ViewHelp});
  gView.menus = CreateMenuBarWindows();
  KitSetKeyHandler(gView.menus.bar, BarKey);
  SetHelpPlace(gView.menus.bar, {"The waveform view: the menu bar", ViewHelp});
  for (KitWindow* pullDown : gView.menus.pullDowns) SetHelpPlace(pullDown, {"The waveform view: a menu", ViewHelp});
  KitPaint(gView.window);
  DrawView();
}

void DestroyViewWindows() {
  KitDestroyWindow(gView.menus.bar);
  for (KitWindow* pullDown : gView.menus.pullDowns) KitDestroyWindow(pullDown);
  KitDestroyWindow(gView.window);
  gView.menus = MenuBarWindows{};
  gView.window = nullptr;
  ForgetWaveColumns();
}

}  // namespace

Redraw WaveViewCommand() {
  // A file of another length (another file, an edit) starts at the whole file again.
  if (gView.cursor > Frames() || gView.perColumn > WholeFileZoom(Frames(), KitTerminalCols())) gView = ViewState{};
  gView.cursor = std::clamp(GetPlayPosition(), 0, Frames());
  gView.anchor = -1;
  gView.marking = false;
  CreateViewWindows();
  for (;;) {
    int result = KitRun(gView.window);
    KitWindow* endedIn = KitChosenWindow();
    KitHide(gView.menus.bar);
    if (result == 0) {
      if (endedIn != gView.window) continue;  // Escape in the menus: back to the view
      break;
    }
    int16_t code = TakeChosenCommand();
    if (code == CmdWaveView) continue;
    BeforeCommand();
    Redraw redraw = RunCommand(code);
    if (redraw == Redraw::Exit) {
      DestroyViewWindows();
      return Redraw::Exit;
    }
    // The main screen beneath is brought up to date (and the status panel's figures with it),
    // and the view is made again above it.
    DestroyViewWindows();
    ApplyRedraw(redraw);
    if (gView.cursor > Frames()) gView.cursor = Frames();
    if (gView.perColumn > WholeFileZoom(Frames(), KitTerminalCols())) gView.perColumn = 0;
    CreateViewWindows();
  }
  DestroyViewWindows();
  SelectionToSeconds();
  return Redraw::Full;
}

bool WaveViewIdle() {
  if (!ViewUp()) return false;
  bool changed = KitTerminalRows() != gView.rows || KitTerminalCols() != gView.cols;
  if (Session.TransportState == TransportRecording) {
    if (NoteTake(gView.cols)) DrawView();
    return true;
  }
  if (gTake.active) {  // the take has ended: the recorded file, whole
    gTake = TakeColumns{};
    gView.perColumn = 0;
    gView.first = gView.cursor = 0;
    changed = true;
  }
  changed = WaveColumnsStep(kColumnsStepMs) || changed;
  changed = changed || TransportWord() != gView.word;
  if (!changed && Session.TransportState == TransportPlaying) {
    int column = WaveColumnOf(CurrentWaveColumns(), GetPlayPosition());
    changed = column != gView.playColumn && !(gView.playColumn < 0 && (column < 0 || column >= gView.cols));
  }
  if (!changed && Session.TransportState != TransportPlaying && gView.playColumn >= 0) changed = true;
  if (changed) DrawView();
  return true;
}

std::vector<HelpKey> WaveViewKeysHelp() {
  std::vector<HelpKey> lines;
  for (const ViewKeyRow& row : kViewKeys) lines.push_back(KeysHelp(row.keys, row.what));
  lines.push_back({"Escape", "back to the main screen with the selection kept", {kKeyEscape}});
  return lines;
}
