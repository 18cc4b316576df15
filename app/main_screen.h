#pragma once
// The main screen: status panel, counter, transport bar, menu bar and range form.

void BuildMainScreen();
void PaintMainScreen();
void CloseMainScreen();
void UpdateStatusPanel();
void UpdateCounter();
int RunMainScreen();
