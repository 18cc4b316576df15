#include "edit/overview.h"

#include <algorithm>

#include "edit/peak_index.h"
#include "session/session_state.h"

namespace {

// The overview and the index it was made from.
struct Build {
  uint64_t serial = 0;
  bool made = false;
  Overview overview;
};

Build gBuild;

// Fills the columns whose frames the index has measured, from the left: whole runs from the
// index, the frames of the runs cut at a column's ends read from the file.
void FillColumns(Overview& o) {
  int32_t measured = MeasuredFrames();
  while (o.filled < o.columns && ColumnStart(o, o.filled + 1) <= measured) {
    SampleExtremes e;
    if (!WorkingFrameExtremes(ColumnStart(o, o.filled), ColumnStart(o, o.filled + 1), e)) {
      o.filled = o.columns;  // what cannot be read stays empty
      return;
    }
    o.peaks[size_t(o.filled)] = e.Magnitude();
    ++o.filled;
  }
}

}  // namespace

void FollowWorkingFile(int columns) {
  FollowWorkingFileIndex();
  columns = std::max(columns, 0);
  if (gBuild.made && gBuild.serial == WorkingIndexSerial() && gBuild.overview.columns == columns) return;
  gBuild = Build{};
  gBuild.made = true;
  gBuild.serial = WorkingIndexSerial();
  Overview& o = gBuild.overview;
  o.columns = columns;
  o.bits = Session.CurrentFormat.bitsPerSample == 16 ? 16 : 8;
  o.peaks.assign(size_t(o.columns), 0);
  o.frames = IndexedFrames();
  if (o.frames == 0 || o.columns == 0) {
    o.frames = 0;
    o.filled = o.columns;
    return;
  }
  FillColumns(o);
}

bool OverviewStep(int64_t budgetMs) {
  // An overview of an index that has been replaced waits for the next FollowWorkingFile.
  if (gBuild.overview.Complete() || gBuild.serial != WorkingIndexSerial()) return false;
  MeasureIndexStep(budgetMs);
  FillColumns(gBuild.overview);
  return true;
}

const Overview& CurrentOverview() { return gBuild.overview; }

void ForgetOverview() {
  gBuild = Build{};
  ForgetPeakIndexes();
}

int32_t ColumnStart(const Overview& o, int column) {
  if (o.columns <= 0) return 0;
  column = std::clamp(column, 0, o.columns);
  return int32_t(int64_t(column) * o.frames / o.columns);
}

int ColumnOfFrame(const Overview& o, int32_t frame) {
  if (o.columns <= 0 || o.frames <= 0) return 0;
  int column = int(int64_t(std::clamp(frame, 0, o.frames - 1)) * o.columns / o.frames);
  // Rounding may put the frame one column early; the column whose share holds it is the one.
  while (column + 1 < o.columns && ColumnStart(o, column + 1) <= frame) ++column;
  return column;
}
