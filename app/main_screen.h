#pragma once
// The main screen: status panel, counter, transport bar, menu bar and range form.

void BuildMainScreen();
void PaintMainScreen();
void CloseMainScreen();
void UpdateStatusPanel();
void UpdateCounter();
int RunMainScreen();
// Rewrite and repaint the transport bar (its Record label follows RecordArmed) and the range
// form (its fields follow RangeSeconds); both do nothing while the main screen is down.
void RedrawTransportBar();
void RepaintRangeForm();
