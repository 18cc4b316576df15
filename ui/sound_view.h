#pragma once
// What the sound looks like, in the status panel's two free rows under the Position line: the
// level meter (one bar per channel while the transport plays, records or listens with Record
// armed) and the overview strip of the whole working file with the selection and the play
// position, its two ends labelled with their times. While recording the strip grows with the
// take from the meter's readings. The mouse on the strip moves the position (click) or selects
// (drag).
#include <cstdint>

#include "platform/kit/kit.h"

// Places in the status panel's text (0-based panel rows and columns) and sizes. The meter row
// holds "L ", a bar, the held peak and " CLIP" for each channel with a blank after each; the
// strip row the start time, the columns and the end time, a blank between them.
constexpr int kMeterRow = 7;
constexpr int kStripRow = 8;
constexpr int kMeterCol = 1;
constexpr int kStripLabelCells = 8;  // the widest time label ("65535.99")
constexpr int kStripStartLabelCol = 1;
constexpr int kStripStartLabelCells = 4;  // "0.00": the strip starts at the file's start
constexpr int kStripCol = kStripStartLabelCol + kStripStartLabelCells + 1;
constexpr int kSoundViewCells = 60;  // the strip's columns
constexpr int kStripEndLabelCol = kStripCol + kSoundViewCells + 1;
constexpr int kStereoBarCells = 20;
constexpr int kMonoBarCells = 48;
// A column whose peak lies this close to full scale shows the full block.
constexpr double kTopBlockDb = -0.5;
// While recording, a column of the strip stands for this long at first; when the take outgrows
// the strip, two columns become one.
constexpr int64_t kTakeColumnMs = 250;
// The meter is read this often while sound moves (20 times a second).
constexpr int64_t kMeterRefreshMs = 50;
// The most the overview works on in one round of the key wait.
constexpr int64_t kOverviewStepMs = 15;

// The overview follows the working file (a changed file starts it again) and both rows are
// brought up to date; the status panel's update calls it.
void FollowFileInSoundView();
// Brings both rows up to date with the meter as last read, the overview as far as it has come,
// the selection and the play position; prints only rows that changed.
void RefreshSoundView();
// The position moved (the counter's update, on every tick of the clock while sound moves): the
// meter is read as well when its reading is due, so that the counter, the strip's marker and the
// meter reach the screen in one redraw; then as RefreshSoundView.
void SoundViewPositionMoved();
// The key wait's share: the meter read every kMeterRefreshMs while sound moves, the next step
// of the overview, and the rows redrawn when they changed.
void SoundViewIdle();
// The mouse handler of the main screen's input loop (screen cells).
void SoundViewMouse(KitMouse event, int row, int col);
