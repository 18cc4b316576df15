// The level meter row and the overview strip row of the status panel.
#include "ui/sound_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "audio/level_meter.h"
#include "edit/overview.h"
#include "platform/clock.h"
#include "platform/sound/sample_peaks.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "ui/main_screen_windows.h"
#include "ui/status_panel.h"
#include "ui/value_entry.h"

namespace {

// Colours on the panel's blue; on a monochrome display everything is 0x07 but the clip mark
// and the selection, which are shown reversed.
constexpr uint8_t kMonoAttr = 0x07;
constexpr uint8_t kReverseAttr = 0x70;
constexpr uint8_t kGreenAttr = 0x1A;
constexpr uint8_t kYellowAttr = 0x1E;
constexpr uint8_t kRedAttr = 0x1C;
constexpr uint8_t kStripAttr = 0x1B;
constexpr uint8_t kMarkerAttr = 0x1F;
constexpr uint8_t kMonoMarkerAttr = 0x0F;
// Bar cells whose upper edge lies above this level are drawn yellow.
constexpr double kWarningDb = -6.0;

constexpr const char* kEighths[] = {" ", "▏", "▎", "▍", "▌", "▋", "▊", "▉", "█"};
constexpr const char* kColumnLevels[] = {" ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
constexpr const char* kHoldMark = "│";
constexpr const char* kPositionMark = "│";
constexpr const char* kClipText = " CLIP";

// What the strip row shows follows from these alone.
struct StripInputs {
  bool shows = false;
  uint8_t base = 0;
  int marker = -1;
  int32_t selStart = 0, selEnd = 0;
  int32_t frames = 0;
  int filled = 0, bits = 0;
  std::array<uint32_t, kSoundViewCells> peaks{};  // the filled columns'

  bool operator==(const StripInputs&) const = default;
};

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
}

// The row's markup into out: the plain shading, and the bars when something moves.
void MakeMeterRow(std::string& out) {
  static const std::string shading =
      "@p[" + std::to_string(kMeterRow) + ",0]@[" + std::to_string(kPanelCols) + ",░]";
  static const std::string bars = shading + "@p[" + std::to_string(kMeterRow) + "," + std::to_string(kSoundViewCol) + "]";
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

// The block of a column: eighths of the -60..0 dBFS range its peak reaches.
const char* ColumnBlock(uint32_t peak, int bits) {
  if (ReachesFullScale(peak, bits)) return kColumnLevels[8];
  return kColumnLevels[BarEighths(PeakDbfs(peak, FullScaleOf(bits)), 1)];
}

StripInputs StripNow() {
  const Overview& o = CurrentOverview();
  StripInputs in;
  in.shows = o.frames > 0 && o.columns == kSoundViewCells;
  in.base = Monochrome() ? kMonoAttr : kStripAttr;
  if (!in.shows) return in;
  in.selStart = std::min(Session.SelectionRange.start, Session.SelectionRange.end);
  in.selEnd = std::max(Session.SelectionRange.start, Session.SelectionRange.end);
  bool moving = Session.TransportState == TransportRecording;
  in.marker = moving ? -1 : ColumnOfFrame(o, GetPlayPosition());
  in.frames = o.frames;
  in.filled = std::min(o.filled, kSoundViewCells);
  in.bits = o.bits;
  std::copy(o.peaks.begin(), o.peaks.begin() + in.filled, in.peaks.begin());
  return in;
}

void MakeStripRow(std::string& out, const StripInputs& in) {
  static const std::string start = "@p[" + std::to_string(kStripRow) + "," + std::to_string(kSoundViewCol) + "]";
  RowMarkup row(out, start.c_str());
  const Overview& o = CurrentOverview();
  for (int c = 0; c < kSoundViewCells; ++c) {
    if (!in.shows) {
      row.Put(in.base, " ");
      continue;
    }
    bool selected = in.selEnd > in.selStart && ColumnStart(o, c) < in.selEnd && ColumnStart(o, c + 1) > in.selStart;
    uint8_t attr = selected ? kReverseAttr : in.base;
    if (c == in.marker) {
      row.Put(selected ? kReverseAttr : Monochrome() ? kMonoMarkerAttr : kMarkerAttr, kPositionMark);
    } else {
      row.Put(attr, c < in.filled ? ColumnBlock(in.peaks[size_t(c)], in.bits) : " ");
    }
  }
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
  int c = col - kPanelCol - kSoundViewCol;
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
    UpdateCounter();
  } else {
    Session.SelectionRange = {ColumnStart(o, std::min(from, to)), ColumnStart(o, std::max(from, to) + 1)};
    SelectionToSeconds();
    RepaintRangeForm();
  }
  RefreshSoundView();
}
