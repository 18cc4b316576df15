#pragma once
// The overview of the working file: its frames shared out among a row of columns, each column
// holding the peak of its share (the louder channel; a column of 16 runs of the index or more
// holds the runs its share touches, whole, so that it needs no reading of the file). It is
// worked out from the working file's
// peak index (edit/peak_index.h): at once where the index is measured (after an edit, which
// carries the index), otherwise as the index is measured in steps from the file's start, so
// that a long file fills in from the left while the program goes on answering keys; the steps
// run in the key wait. Never draws.
#include <cstdint>
#include <vector>

struct Overview {
  int columns = 0;
  int bits = 8;                 // the samples' resolution: full scale FullScaleOf(bits)
  int32_t frames = 0;           // the frames the columns share; 0 for nothing to show
  std::vector<uint32_t> peaks;  // per column; the first `filled` are final
  int filled = 0;
  bool Complete() const { return filled >= columns; }
};

// Makes the overview follow the working file: when the working file's index was replaced (the
// file changed on disk, was edited or undone, or its format changed) or the number of columns
// changed, it starts again with the columns the index can already fill. A file the program
// cannot read whole (a multi-chunk VOC file not converted, a compressed one) and a file
// without frames give an overview of no frames, complete at once.
void FollowWorkingFile(int columns);
// Measures the index on for about budgetMs (at least one read) and fills the columns it has
// finished. False when there was nothing left to do.
bool OverviewStep(int64_t budgetMs);
const Overview& CurrentOverview();
// Forgets the overview and the peak indexes (they are made again when next needed).
void ForgetOverview();

// Column c holds the frames ColumnStart(c) to ColumnStart(c + 1) (exclusive).
int32_t ColumnStart(const Overview& overview, int column);
// The column that holds frame (frames past the end belong to the last column).
int ColumnOfFrame(const Overview& overview, int32_t frame);
