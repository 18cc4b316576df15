// The level meter row and the overview strip row of the status panel.
#include "ui/sound_view.h"

#include <algorithm>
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

struct ViewState {
  uint64_t panelSerial = 0;  // the panel the rows below were printed in
  std::string meterRow, stripRow;
  MeterState meter;
  int64_t lastMeterMs = INT64_MIN / 2;
  int pressColumn = -1;  // a press on the strip, until its release
} gView;

bool Monochrome() { return Session.PanelAttr == kMonoAttr; }

// Text in one colour, as markup.
void Put(std::string& row, uint8_t attr, const std::string& text) {
  row += "@a[" + std::to_string(int(attr)) + "]" + text;
}

std::string DbText(double db) {
  // A peak a hair under full scale (32767 of 32768: -0.0003 dB) reads 0.0 dB, not -0.0.
  if (db > -0.05) db = 0.0;
  char text[16];
  std::snprintf(text, sizeof text, " %5.1f dB", std::max(db, -99.9));
  return std::isinf(db) ? std::string("  -inf dB") : std::string(text);
}

uint8_t CellAttr(const ChannelMeter& m, int cell, int cells) {
  if (Monochrome()) return kMonoAttr;
  if (m.clipping) return kRedAttr;
  double upperDb = kMeterFloorDb + (cell + 1) * -kMeterFloorDb / cells;
  return upperDb > kWarningDb ? kYellowAttr : kGreenAttr;
}

// "L " (or none for mono), the bar with its hold mark, the held peak in dB and the clip mark.
void PutChannel(std::string& row, const ChannelMeter& m, const char* label, int cells) {
  Put(row, Session.PanelAttr, label);
  // The hold mark stands in the cell where the held peak ends, unless the bar reaches into it.
  int eighths = m.clipping ? cells * 8 : BarEighths(m.peakDb, cells);  // 32767 fills it too
  int holdEighths = BarEighths(m.holdDb, cells);
  int holdCell = std::min((holdEighths - 1) / 8, cells - 1);
  bool hold = holdEighths > 0 && holdCell * 8 >= eighths;
  for (int cell = 0; cell < cells; ++cell) {
    int part = std::clamp(eighths - cell * 8, 0, 8);
    bool mark = hold && cell == holdCell;
    Put(row, part > 0 || mark ? CellAttr(m, cell, cells) : Session.PanelAttr, mark ? kHoldMark : kEighths[part]);
  }
  Put(row, Session.PanelAttr, DbText(m.holdDb));
  if (m.clipLatched) {
    Put(row, Monochrome() ? kReverseAttr : kRedAttr, kClipText);
  } else {
    Put(row, Session.PanelAttr, std::string(5, ' '));
  }
}

std::string MeterRowMarkup() {
  std::string row = "@p[" + std::to_string(kMeterRow) + ",0]@[" + std::to_string(kPanelCols) + ",░]";
  if (gView.meter.channels == 0) return row;
  row += "@p[" + std::to_string(kMeterRow) + "," + std::to_string(kSoundViewCol) + "]";
  if (gView.meter.channels == 2) {
    PutChannel(row, gView.meter.channel[0], "L ", kStereoBarCells);
    PutChannel(row, gView.meter.channel[1], "R ", kStereoBarCells);
  } else {
    PutChannel(row, gView.meter.channel[0], "Level ", kMonoBarCells);
  }
  return row;
}

// The block of a column: eighths of the -60..0 dBFS range its peak reaches.
const char* ColumnBlock(uint32_t peak, int bits) {
  if (ReachesFullScale(peak, bits)) return kColumnLevels[8];
  return kColumnLevels[BarEighths(PeakDbfs(peak, FullScaleOf(bits)), 1)];
}

std::string StripRowMarkup() {
  const Overview& o = CurrentOverview();
  std::string row = "@p[" + std::to_string(kStripRow) + "," + std::to_string(kSoundViewCol) + "]";
  uint8_t base = Monochrome() ? kMonoAttr : kStripAttr;
  bool shows = o.frames > 0 && o.columns == kSoundViewCells;
  int32_t selStart = std::min(Session.SelectionRange.start, Session.SelectionRange.end);
  int32_t selEnd = std::max(Session.SelectionRange.start, Session.SelectionRange.end);
  bool moving = Session.TransportState == TransportRecording;
  int marker = shows && !moving ? ColumnOfFrame(o, GetPlayPosition()) : -1;
  for (int c = 0; c < kSoundViewCells; ++c) {
    if (!shows) {
      Put(row, base, " ");
      continue;
    }
    bool selected = selEnd > selStart && ColumnStart(o, c) < selEnd && ColumnStart(o, c + 1) > selStart;
    uint8_t attr = selected ? kReverseAttr : base;
    if (c == marker) {
      Put(row, selected ? kReverseAttr : Monochrome() ? kMonoMarkerAttr : kMarkerAttr, kPositionMark);
    } else {
      Put(row, attr, c < o.filled ? ColumnBlock(o.peaks[size_t(c)], o.bits) : " ");
    }
  }
  return row;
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

}  // namespace

void RefreshSoundView() {
  KitWindow* panel = MainWindows.panel;
  if (panel == nullptr) return;
  uint64_t serial = KitWindowSerial(panel);
  if (serial != gView.panelSerial) {
    gView = ViewState{};  // a new panel shows neither row; the meter is read at the next wait
    gView.panelSerial = serial;
  }
  PrintIfChanged(panel, gView.meterRow, MeterRowMarkup());
  PrintIfChanged(panel, gView.stripRow, StripRowMarkup());
}

void FollowFileInSoundView() {
  FollowWorkingFile(kSoundViewCells);
  RefreshSoundView();
}

void SoundViewIdle() {
  int64_t now = TickMilliseconds();
  bool changed = false;
  if (now - gView.lastMeterMs >= kMeterRefreshMs || Session.TransportState == TransportStopped) {
    int before = gView.meter.channels;
    gView.meter = ReadTransportMeter(now);
    gView.lastMeterMs = now;
    changed = before != 0 || gView.meter.channels != 0;
  }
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
