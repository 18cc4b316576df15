#pragma once
// What the sound looks like, in the status panel's two free rows under the Position line: the
// level meter (one bar per channel while the transport plays, records or listens with Record
// armed) and the overview strip of the whole working file with the selection and the play
// position. The mouse on the strip moves the position (click) or selects (drag).
#include <cstdint>

#include "platform/kit/kit.h"

// Places in the status panel's text (0-based panel rows and columns) and sizes.
constexpr int kMeterRow = 7;
constexpr int kStripRow = 8;
constexpr int kSoundViewCol = 2;
constexpr int kSoundViewCells = 72;
constexpr int kStereoBarCells = 20;
constexpr int kMonoBarCells = 48;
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
