#pragma once
// The columns of the waveform view: the working file's frames shared out among the columns of
// the terminal at a zoom (frames per column, from one to the whole file on one screen) from a
// first frame (the scroll), and the smallest and largest sample of each channel in each
// column. The extremes come from the peak index (edit/peak_index.h) where a column spans whole
// runs of it, and straight from the file's frames where it is finer (only the frames of the
// columns on screen are read). They are filled in steps, from the left, while the program
// waits for a key, so that keys and playback never wait for them. Never draws.
#include <cstdint>
#include <vector>

#include "edit/peak_index.h"

struct WaveColumns {
  int32_t frames = 0;  // the working file's frames; 0 for nothing to show
  int channels = 1;
  int bits = 8;
  int32_t first = 0;            // the first frame of column 0
  int32_t framesPerColumn = 1;  // the zoom
  int columns = 0;
  // Per column; a column not filled yet, or past the file's end, has low above high.
  std::vector<SampleExtremes> extremes;
  std::vector<uint8_t> filled;
  int pending = 0;  // columns not filled yet
  bool Complete() const { return pending == 0; }
};

// The frames per column that show the whole file on one screen of columns (at least 1).
int32_t WholeFileZoom(int32_t frames, int columns);
// The next finer and coarser zoom: half and twice the frames per column, never below one frame
// nor beyond the whole file.
int32_t ZoomIn(int32_t framesPerColumn);
int32_t ZoomOut(int32_t framesPerColumn, int32_t frames, int columns);
// The first frame that keeps the screen on the file: from 0 up to where the last screen ends
// with the file (0 when the file fits on one screen).
int32_t ClampFirst(int64_t first, int32_t framesPerColumn, int32_t frames, int columns);
// The first frame at a new zoom that keeps frame at the same column.
int32_t FirstAround(int32_t frame, int column, int32_t framesPerColumn, int32_t frames, int columns);
// Column c holds the frames from WaveColumnStart(c) to WaveColumnStart(c + 1) (exclusive; both
// limited to the file's frames, so a column past the end holds none).
int32_t WaveColumnStart(const WaveColumns& w, int column);
// The column that holds frame (-1 before the first column, columns after the last).
int WaveColumnOf(const WaveColumns& w, int32_t frame);

// Makes the columns follow the working file, the zoom and the scroll: when the working file's
// index was replaced (an edit, Undo, another file) or first, framesPerColumn or columns differ,
// they start again (with the columns the index can fill at once). A file the program cannot
// read whole gives columns of no frames.
void FollowWaveColumns(int32_t first, int32_t framesPerColumn, int columns);
// Fills columns for about budgetMs, from the left (at least one read): columns of whole runs of
// the index as the index is measured on, finer ones from the frames. False when there was
// nothing left to do.
bool WaveColumnsStep(int64_t budgetMs);
const WaveColumns& CurrentWaveColumns();
// Forgets the columns (they are made again at the next FollowWaveColumns).
void ForgetWaveColumns();
