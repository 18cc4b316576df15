#pragma once
// How one element of the main screen tells the others that it has shown something they show
// too. The main screen installs the handlers (InstallMainScreenEvents, ui/main_screen.cpp) and
// fans each out to the elements concerned, so that the counter and status panel, the sound view
// and the range form include none of each other; with no handler installed nothing is told.
struct ScreenRefresh {
  void (*positionShown)() = nullptr;    // the counter shows a new position: the strip's marker
  void (*fileShown)() = nullptr;        // the status panel shows the working file: the strip
  void (*selectionShown)() = nullptr;   // the range form shows the selection: the strip
  void (*positionChosen)() = nullptr;   // the strip moved the position: the counter
  void (*selectionChosen)() = nullptr;  // the strip made a selection: the range form
};

// Puts handlers in place of those installed before.
void InstallScreenRefresh(const ScreenRefresh& handlers);

void RefreshPositionShown();
void RefreshFileShown();
void RefreshSelectionShown();
void RefreshPositionChosen();
void RefreshSelectionChosen();
