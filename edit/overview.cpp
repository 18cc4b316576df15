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

// Columns of at least this many runs of the index hold the runs they touch whole: a peak up to
// one run (93 ms at 44.1 kHz) past a column's end shows in that column too, which no one can
// see in a column of several seconds, and the overview needs no reading of the file (which
// after an edit on a file system that shares blocks is not in the page cache). Narrower columns
// read the frames of the runs cut at their ends, for their exact share.
constexpr int64_t kRunsOfAWholeRunColumn = 16;

// Fills the columns whose frames the index has measured, from the left.
void FillColumns(Overview& o) {
  int32_t measured = MeasuredFrames();
  bool wholeRuns = int64_t(o.frames) / std::max(o.columns, 1) >= kRunsOfAWholeRunColumn * kPeakRunFrames;
  while (o.filled < o.columns && ColumnStart(o, o.filled + 1) <= measured) {
    SampleExtremes e;
    int32_t start = ColumnStart(o, o.filled), end = ColumnStart(o, o.filled + 1);
    if (wholeRuns ? !WorkingRunExtremes(start, end, e) : !WorkingFrameExtremes(start, end, e)) {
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
