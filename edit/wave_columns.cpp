#include "edit/wave_columns.h"

#include <algorithm>

#include "platform/clock.h"
#include "session/session_state.h"

namespace {

// As in the overview: a column of this many runs or more takes the runs it touches whole (a
// peak up to one run past its ends shows in it), so that drawing it needs no reading.
constexpr int64_t kRunsOfAWholeRunColumn = 16;

struct Build {
  bool made = false;
  uint64_t serial = 0;
  WaveColumns columns;
};

Build gBuild;

// The file the columns can show: plain PCM that the index covers.
bool Readable() {
  return WorkingDocument().WorkingMultiChunk == 0 && Session.CurrentFormat.compression == CompressionNone;
}

// Whether the columns take the runs of the index they touch whole.
bool WholeRuns(const WaveColumns& w) {
  return int64_t(w.framesPerColumn) >= kRunsOfAWholeRunColumn * kPeakRunFrames;
}

// Fills column c; false when it takes whole runs and the index has not measured them yet (the
// index is measured in steps of its own, from the file's start), or when reading was not
// allowed (onlyIndex).
bool FillColumn(WaveColumns& w, int c, bool onlyIndex) {
  int32_t a = WaveColumnStart(w, c), b = WaveColumnStart(w, c + 1);
  SampleExtremes e;
  if (a < b) {
    bool done = WholeRuns(w) && WorkingRunExtremes(a, b, e);
    if (!done && (onlyIndex || WholeRuns(w))) return false;
    if (!done && !WorkingFrameExtremes(a, b, e)) e = SampleExtremes{};  // what cannot be read stays empty
  }
  w.extremes[size_t(c)] = e;
  w.filled[size_t(c)] = 1;
  --w.pending;
  return true;
}

}  // namespace

int32_t WholeFileZoom(int32_t frames, int columns) {
  if (columns <= 0 || frames <= 0) return 1;
  return int32_t(std::max<int64_t>(1, (int64_t(frames) + columns - 1) / columns));
}

int32_t ZoomIn(int32_t framesPerColumn) { return std::max(1, framesPerColumn / 2); }

int32_t ZoomOut(int32_t framesPerColumn, int32_t frames, int columns) {
  int32_t whole = WholeFileZoom(frames, columns);
  return int32_t(std::min<int64_t>(whole, std::max<int64_t>(1, int64_t(framesPerColumn) * 2)));
}

int32_t ClampFirst(int64_t first, int32_t framesPerColumn, int32_t frames, int columns) {
  int64_t last = std::max<int64_t>(0, int64_t(frames) - int64_t(framesPerColumn) * columns);
  return int32_t(std::clamp<int64_t>(first, 0, last));
}

int32_t FirstAround(int32_t frame, int column, int32_t framesPerColumn, int32_t frames, int columns) {
  return ClampFirst(int64_t(frame) - int64_t(column) * framesPerColumn, framesPerColumn, frames, columns);
}

int32_t WaveColumnStart(const WaveColumns& w, int column) {
  int64_t start = int64_t(w.first) + int64_t(column) * w.framesPerColumn;
  return int32_t(std::clamp<int64_t>(start, 0, w.frames));
}

int WaveColumnOf(const WaveColumns& w, int32_t frame) {
  if (frame < w.first) return -1;
  int64_t column = (int64_t(frame) - w.first) / std::max(w.framesPerColumn, 1);
  return int(std::min<int64_t>(column, w.columns));
}

void FollowWaveColumns(int32_t first, int32_t framesPerColumn, int columns) {
  FollowWorkingFileIndex();
  columns = std::max(columns, 0);
  framesPerColumn = std::max(framesPerColumn, 1);
  const WaveColumns& now = gBuild.columns;
  if (gBuild.made && gBuild.serial == WorkingIndexSerial() && now.first == first &&
      now.framesPerColumn == framesPerColumn && now.columns == columns) {
    return;
  }
  gBuild = Build{};
  gBuild.made = true;
  gBuild.serial = WorkingIndexSerial();
  WaveColumns& w = gBuild.columns;
  w.frames = Readable() ? IndexedFrames() : 0;
  w.channels = Session.CurrentFormat.stereo != 0 ? 2 : 1;
  w.bits = Session.CurrentFormat.bitsPerSample == 16 ? 16 : 8;
  w.first = first;
  w.framesPerColumn = framesPerColumn;
  w.columns = columns;
  w.extremes.assign(size_t(columns), SampleExtremes{});
  w.filled.assign(size_t(columns), 0);
  w.pending = columns;
  // What the index holds already is shown at once.
  for (int c = 0; c < columns; ++c) FillColumn(w, c, true);
}

bool WaveColumnsStep(int64_t budgetMs) {
  WaveColumns& w = gBuild.columns;
  if (!gBuild.made || w.Complete() || gBuild.serial != WorkingIndexSerial()) return false;
  int64_t end = TickMilliseconds() + budgetMs;
  // Columns of whole runs wait for the index, which is measured on from the file's start.
  if (WholeRuns(w)) MeasureIndexStep(budgetMs);
  for (int c = 0; c < w.columns; ++c) {
    if (w.filled[size_t(c)]) continue;
    if (!FillColumn(w, c, false) || TickMilliseconds() >= end) break;
  }
  return true;
}

const WaveColumns& CurrentWaveColumns() { return gBuild.columns; }

void ForgetWaveColumns() { gBuild = Build{}; }
