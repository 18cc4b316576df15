#pragma once
// The overview of the working file: its frames shared out among a row of columns, each column
// holding the peak of its share (the louder channel). It is worked out from the file in
// steps, from the file's start on, so that a long file fills in from the left while the
// program goes on answering keys; the steps run in the key wait. Never draws.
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

// Makes the overview follow the working file: when the file (path, identity on disk, size) or
// its format differs from what the overview was made of, or the number of columns changed, it
// starts again with every column empty. A file the program cannot read whole (a multi-chunk
// VOC file not converted, a compressed one) and a file without frames give an overview of no
// frames, complete at once.
void FollowWorkingFile(int columns);
// Reads on for about budgetMs (at least one block) and fills the columns it has finished.
// False when there was nothing left to do.
bool OverviewStep(int64_t budgetMs);
const Overview& CurrentOverview();
// Forgets the overview (it is made again at the next FollowWorkingFile).
void ForgetOverview();

// Column c holds the frames ColumnStart(c) to ColumnStart(c + 1) (exclusive).
int32_t ColumnStart(const Overview& overview, int column);
// The column that holds frame (frames past the end belong to the last column).
int ColumnOfFrame(const Overview& overview, int32_t frame);
