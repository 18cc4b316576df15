#pragma once
// Numeric value and range entry: the selection in seconds, and the one-number dialog.
#include <cstdint>
#include <string>

#include "ui/help.h"

struct ValueRequest {
  std::string title;  // shown in the dialog's border
  std::string label;  // shown before the field
  int32_t max = 0;    // hundredths
  int32_t min = 0;    // hundredths
  int32_t result = 0; // hundredths, written on confirmation
};

// 1 with result filled (limited to min..max) when the user confirms, 0 on Escape.
int AskValue(ValueRequest& request);

bool ParseHundredths(const std::string& text, int32_t& whole, int32_t& hundredths);
// The range form's own keys, for the help.
HelpSection RangeFormKeysHelp();

// What the range form's two fields hold: the selection's ends in seconds, rounded to
// hundredths as shown (SelectionToSeconds) or as typed (taken into the selection by
// SecondsToSelection). The selection itself is in frames.
struct SelectionSeconds {
  float start = 0;
  float end = 0;
};
SelectionSeconds& RangeFormSeconds();

// The range form of the main screen (MainWindows.rangeForm); the repaint does nothing while
// the main screen is down.
void CreateRangeForm();
void RepaintRangeForm();
void SecondsToSelection();
void SelectionToSeconds();
void MarkPositionInRange(bool onStartField);
void NudgeRange(char key, bool onStartField);
// The range form's own keys: Enter (or the selecting pseudo-key) while playing or recording
// marks the position, the nudge keys while not playing nudge. 1 when handled.
int RangeFormKey(int key, bool onStartField);
