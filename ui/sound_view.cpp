// The level meter row and the overview strip row of the status panel.
#include "ui/sound_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/level_meter.h"
#include "edit/overview.h"
#include "platform/clock.h"
#include "platform/sound/sample_peaks.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "ui/main_screen_windows.h"
#include "ui/screen_refresh.h"

namespace {

// Colours on the panel's blue; on a monochrome display everything is 0x07 but the clip mark
// and the selection, which are shown reversed.
constexpr uint8_t kMonoAttr = 0x07;
constexpr uint8_t kReverseAttr = 0x70;
constexpr uint8_t kGreenAttr = 0x1A;
constexpr uint8_t kYellowAttr = 0x1E;
constexpr uint8_t kRedAttr = 0x1C;
constexpr uint8_t kStripAttr = 0x1B;
// The play position: its column keeps its block, in colours of its own (on a monochrome display
// the opposite of what is around it: reversed, or plain inside the reversed selection).
constexpr uint8_t kMarkerAttr = 0x4F;
// Bar cells whose upper edge lies above this level are drawn yellow.
constexpr double kWarningDb = -6.0;

constexpr const char* kEighths[] = {" ", "▏", "▎", "▍", "▌", "▋", "▊", "▉", "█"};
constexpr const char* kColumnLevels[] = {" ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
constexpr const char* kHoldMark = "│";
constexpr const char* kClipText = " CLIP";

// What the strip row shows follows from these alone.
struct StripInputs {
  bool shows = false;
  uint8_t base = 0;
  int marker = -1;
  int selFrom = -1, selTo = -1;  // the selected columns (from > to: none)
  int64_t spanFrames = 0;        // the frames the strip's width stands for
  uint32_t rate = 0;
  int filled = 0;
  std::array<uint8_t, kSoundViewCells> levels{};  // the filled columns' blocks, in eighths

  bool operator==(const StripInputs&) const = default;
};

// The strip of a recording as it runs: the largest level the meter read in each column's stretch
// of the take, in eighths; a column stands for columnFrames frames.
struct TakeStrip {
  bool active = false;
  int64_t columnFrames = 0;
  int filled = 0;
  std::array<uint8_t, kSoundViewCells> levels{};
} gTake;

struct ViewState {
  uint64_t panelSerial = 0;  // the panel the rows below were printed in
  std::string meterRow, stripRow;  // the rows as printed (markup)
  MeterState meter;
  int64_t lastMeterMs = INT64_MIN / 2;
  int pressColumn = -1;  // a press on the strip, until its release
  // What the printed rows were made of: a row whose inputs are unchanged is not made again.
  bool meterMade = false, stripMade = false;
  MeterState meterMadeOf;
  uint8_t meterAttr = 0;
  StripInputs stripMadeOf;
  std::string markup;  // scratch for making a row
} gView;

bool Monochrome() { return Session.PanelAttr == kMonoAttr; }

// A row's markup, made without allocating once its string has grown: text in colours, with a
// colour code only where the colour changes.
class RowMarkup {
 public:
  RowMarkup(std::string& out, const char* start) : out_(out) { out_ = start; }
  void Put(uint8_t attr, const char* text) {
    if (attr != attr_) {
      char code[8] = {'@', 'a', '['};
      int n = 3;
      if (attr >= 100) code[n++] = char('0' + attr / 100);
      if (attr >= 10) code[n++] = char('0' + attr / 10 % 10);
      code[n++] = char('0' + attr % 10);
      code[n++] = ']';
      out_.append(code, size_t(n));
      attr_ = attr;
    }
    out_ += text;
  }

 private:
  std::string& out_;
  int attr_ = -1;
};

bool SameChannel(const ChannelMeter& a, const ChannelMeter& b) {
  return a.peakDb == b.peakDb && a.holdDb == b.holdDb && a.clipping == b.clipping &&
         a.clipLatched == b.clipLatched;
}

bool SameMeter(const MeterState& a, const MeterState& b) {
  if (a.channels != b.channels) return false;
  for (int c = 0; c < a.channels && c < 2; ++c) {
    if (!SameChannel(a.channel[c], b.channel[c])) return false;
  }
  return true;
}

void PutDb(RowMarkup& row, uint8_t attr, double db) {
  // A peak a hair under full scale (32767 of 32768: -0.0003 dB) reads 0.0 dB, not -0.0.
  if (db > -0.05) db = 0.0;
  char text[16];
  if (std::isinf(db)) std::snprintf(text, sizeof text, "  -inf dB");
  else std::snprintf(text, sizeof text, " %5.1f dB", std::max(db, -99.9));
  row.Put(attr, text);
}

uint8_t CellAttr(const ChannelMeter& m, int cell, int cells) {
  if (Monochrome()) return kMonoAttr;
  if (m.clipping) return kRedAttr;
  double upperDb = kMeterFloorDb + (cell + 1) * -kMeterFloorDb / cells;
  return upperDb > kWarningDb ? kYellowAttr : kGreenAttr;
}

// "L " (or none for mono), the bar with its hold mark, the held peak in dB and the clip mark.
void PutChannel(RowMarkup& row, const ChannelMeter& m, const char* label, int cells) {
  row.Put(Session.PanelAttr, label);
  // The hold mark stands in the cell where the held peak ends, unless the bar reaches into it.
  int eighths = m.clipping ? cells * 8 : BarEighths(m.peakDb, cells);  // 32767 fills it too
  int holdEighths = BarEighths(m.holdDb, cells);
  int holdCell = std::min((holdEighths - 1) / 8, cells - 1);
  bool hold = holdEighths > 0 && holdCell * 8 >= eighths;
  for (int cell = 0; cell < cells; ++cell) {
    int part = std::clamp(eighths - cell * 8, 0, 8);
    bool mark = hold && cell == holdCell;
    row.Put(part > 0 || mark ? CellAttr(m, cell, cells) : Session.PanelAttr, mark ? kHoldMark : kEighths[part]);
  }
  PutDb(row, Session.PanelAttr, m.holdDb);
  if (m.clipLatched) {
    row.Put(Monochrome() ? kReverseAttr : kRedAttr, kClipText);
  } else {
    row.Put(Session.PanelAttr, "     ");
  }
  row.Put(Session.PanelAttr, " ");  // apart from the next channel, or from the shading
}

// The row's markup into out: the plain shading, and the bars when something moves.
void MakeMeterRow(std::string& out) {
  static const std::string shading =
      "@p[" + std::to_string(kMeterRow) + ",0]@[" + std::to_string(kPanelCols) + ",░]";
  static const std::string bars = shading + "@p[" + std::to_string(kMeterRow) + "," + std::to_string(kMeterCol) + "]";
  if (gView.meter.channels == 0) {
    out = shading;
    return;
  }
  RowMarkup row(out, bars.c_str());
  if (gView.meter.channels == 2) {
    PutChannel(row, gView.meter.channel[0], "L ", kStereoBarCells);
    PutChannel(row, gView.meter.channel[1], "R ", kStereoBarCells);
  } else {
    PutChannel(row, gView.meter.channel[0], "Level ", kMonoBarCells);
  }
}

// The block of a column: eighths of the -60..0 dBFS range its peak reaches, the full block for
// a peak within kTopBlockDb of full scale.
uint8_t ColumnEighths(double db) { return uint8_t(db >= kTopBlockDb ? 8 : BarEighths(db, 1)); }

// The take's level so far at the position the recording has reached: the meter's latest reading
// goes to the column of the position and to any column the position passed since the last one.
// When the take outgrows the strip, pairs of columns become one and a column's stretch doubles.
void NoteTakeReading(const MeterState& meter) {
  if (!gTake.active || meter.channels == 0) return;
  double db = kSilentDb;
  for (int c = 0; c < meter.channels && c < 2; ++c) db = std::max(db, meter.channel[c].clipping ? 0.0 : meter.channel[c].peakDb);
  uint8_t level = ColumnEighths(db);
  int64_t position = GetPlayPosition();
  while (position / gTake.columnFrames >= kSoundViewCells) {
    for (int c = 0; c < kSoundViewCells / 2; ++c) {
      gTake.levels[size_t(c)] = std::max(gTake.levels[size_t(2 * c)], gTake.levels[size_t(2 * c + 1)]);
    }
    std::fill(gTake.levels.begin() + kSoundViewCells / 2, gTake.levels.end(), uint8_t(0));
    gTake.filled = (gTake.filled + 1) / 2;
    gTake.columnFrames *= 2;
  }
  int column = int(position / gTake.columnFrames);
  for (int c = std::max(0, gTake.filled - 1); c <= column; ++c) {
    gTake.levels[size_t(c)] = std::max(gTake.levels[size_t(c)], level);
  }
  gTake.filled = std::max(gTake.filled, column + 1);
}

// The take's strip starts empty with each recording and is forgotten when it ends.
void FollowTake() {
  bool recording = Session.TransportState == TransportRecording;
  if (recording && !gTake.active) {
    gTake = TakeStrip{};
    gTake.active = true;
    gTake.columnFrames = std::max<int64_t>(1, int64_t(Session.CurrentFormat.sampleRate) * kTakeColumnMs / 1000);
  } else if (!recording) {
    gTake.active = false;
  }
}

StripInputs StripNow() {
  StripInputs in;
  in.base = Monochrome() ? kMonoAttr : kStripAttr;
  in.rate = Session.CurrentFormat.sampleRate;
  FollowTake();
  if (gTake.active) {  // no marker or selection while recording: the position is the take's end
    in.shows = true;
    in.spanFrames = gTake.columnFrames * kSoundViewCells;
    in.filled = gTake.filled;
    in.levels = gTake.levels;
    return in;
  }
  const Overview& o = CurrentOverview();
  in.shows = o.frames > 0 && o.columns == kSoundViewCells;
  if (!in.shows) return in;
  int32_t selStart = std::min(Session.SelectionRange.start, Session.SelectionRange.end);
  int32_t selEnd = std::max(Session.SelectionRange.start, Session.SelectionRange.end);
  for (int c = 0; c < kSoundViewCells && selEnd > selStart; ++c) {  // the columns reaching into it
    if (ColumnStart(o, c) >= selEnd || ColumnStart(o, c + 1) <= selStart) continue;
    if (in.selFrom < 0) in.selFrom = c;
    in.selTo = c;
  }
  in.marker = ColumnOfFrame(o, GetPlayPosition());
  in.spanFrames = o.frames;
  in.filled = std::min(o.filled, kSoundViewCells);
  uint32_t fullScale = FullScaleOf(o.bits);
  for (int c = 0; c < in.filled; ++c) in.levels[size_t(c)] = ColumnEighths(PeakDbfs(o.peaks[size_t(c)], fullScale));
  return in;
}

// A time of the strip's labels as the counter writes it (seconds and hundredths, rounded to the
// nearest hundredth), or whole seconds and "s" where that would not fit the label.
std::string TimeLabel(int64_t frames, uint32_t rate) {
  if (rate == 0) rate = 11025;
  uint64_t rounded = uint64_t(std::max<int64_t>(frames, 0)) + rate / 200;
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%02u", static_cast<unsigned long long>(rounded / rate),
                unsigned((rounded % rate) * 100 / rate));
  if (std::strlen(text) > size_t(kStripLabelCells)) {
    std::snprintf(text, sizeof text, "%llus", static_cast<unsigned long long>(rounded / rate));
  }
  return text;
}

void MakeStripRow(std::string& out, const StripInputs& in) {
  static const std::string start = "@p[" + std::to_string(kStripRow) + ",0]";
  RowMarkup row(out, start.c_str());
  const uint8_t panel = Session.PanelAttr;
  row.Put(panel, "░");
  std::string first = in.shows ? TimeLabel(0, in.rate) : "";
  first.resize(size_t(kStripStartLabelCells), ' ');
  row.Put(panel, first.c_str());
  row.Put(panel, " ");
  for (int c = 0; c < kSoundViewCells; ++c) {
    if (!in.shows) {
      row.Put(in.base, " ");
      continue;
    }
    bool selected = c >= in.selFrom && c <= in.selTo;
    uint8_t attr = selected ? kReverseAttr : in.base;
    if (c == in.marker) attr = !Monochrome() ? kMarkerAttr : selected ? kMonoAttr : kReverseAttr;
    row.Put(attr, c < in.filled ? kColumnLevels[in.levels[size_t(c)]] : " ");
  }
  row.Put(panel, " ");
  std::string last = in.shows ? TimeLabel(in.spanFrames, in.rate) : "";
  last.resize(size_t(kStripLabelCells), ' ');
  row.Put(panel, last.c_str());
  row.Put(panel, "░");
}

// Prints a row when it differs from what the panel shows; a new panel shows neither.
void PrintIfChanged(KitWindow* panel, std::string& shown, const std::string& markup) {
  if (markup == shown) return;
  KitPrint(panel, markup);
  shown = markup;
}

// The strip's column under a screen column (clamped to the strip), or -1 off the strip's row
// when strict.
int StripColumnAt(int row, int col, bool strict) {
  int c = col - kPanelCol - kStripCol;
  if (strict && (row != kPanelRow + kStripRow || c < 0 || c >= kSoundViewCells)) return -1;
  return std::clamp(c, 0, kSoundViewCells - 1);
}

// Reads the meter when kMeterRefreshMs have passed since the last reading (at every call while
// the transport is stopped, so that it clears); true when the rows may show something else.
bool ReadMeterWhenDue(int64_t now) {
  if (now - gView.lastMeterMs < kMeterRefreshMs && Session.TransportState != TransportStopped) return false;
  int before = gView.meter.channels;
  gView.meter = ReadTransportMeter(now);
  gView.lastMeterMs = now;
  FollowTake();
  NoteTakeReading(gView.meter);
  return before != 0 || gView.meter.channels != 0;
}

}  // namespace

void RefreshSoundView() {
  KitWindow* panel = MainWindows.panel;
  if (panel == nullptr) return;
  uint64_t serial = KitWindowSerial(panel);
  if (serial != gView.panelSerial) {
    gView = ViewState{};  // a new panel shows neither row; the meter is read at the next wait
    gView.panelSerial = serial;
  }
  // The counter calls this on every tick of the clock; mostly only the marker's column is
  // looked at, the rows are made again only when what they show changed.
  if (!gView.meterMade || gView.meterAttr != Session.PanelAttr || !SameMeter(gView.meter, gView.meterMadeOf)) {
    MakeMeterRow(gView.markup);
    PrintIfChanged(panel, gView.meterRow, gView.markup);
    gView.meterMade = true;
    gView.meterMadeOf = gView.meter;
    gView.meterAttr = Session.PanelAttr;
  }
  StripInputs strip = StripNow();
  if (!gView.stripMade || !(strip == gView.stripMadeOf)) {
    MakeStripRow(gView.markup, strip);
    PrintIfChanged(panel, gView.stripRow, gView.markup);
    gView.stripMade = true;
    gView.stripMadeOf = strip;
  }
}

void FollowFileInSoundView() {
  FollowWorkingFile(kSoundViewCells);
  RefreshSoundView();
}

void SoundViewPositionMoved() {
  if (Session.TransportState != TransportStopped) ReadMeterWhenDue(TickMilliseconds());
  RefreshSoundView();
}

void SoundViewIdle() {
  bool changed = ReadMeterWhenDue(TickMilliseconds());
  changed = OverviewStep(kOverviewStepMs) || changed;
  if (changed) RefreshSoundView();
}

void SoundViewMouse(KitMouse event, int row, int col) {
  const Overview& o = CurrentOverview();
  bool usable = o.frames > 0 && o.columns == kSoundViewCells && Session.TransportState != TransportRecording;
  if (event == KitMouse::Press) {
    gView.pressColumn = usable ? StripColumnAt(row, col, true) : -1;
    return;
  }
  int from = gView.pressColumn;
  gView.pressColumn = -1;
  if (from < 0 || !usable) return;
  int to = StripColumnAt(row, col, false);
  if (to == from) {
    // A click moves the position, as the transport's own keys do, only while nothing moves.
    if (Session.TransportState == TransportPlaying) return;
    SetPlayPosition(ColumnStart(o, from));
    RefreshPositionChosen();
  } else {
    Session.SelectionRange = {ColumnStart(o, std::min(from, to)), ColumnStart(o, std::max(from, to) + 1)};
    RefreshSelectionChosen();
  }
  RefreshSoundView();
}
