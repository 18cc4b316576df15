/*
 * Passes each notice straight on to one callback from a shared table, which runs before the
 * Refresh call returns.
 */
#include "ui/screen_refresh.h"

namespace {

ScreenRefresh gHandlers;

void Tell(void (*handler)()) {
  if (handler != nullptr) handler();
}

}  // namespace

// Copies the whole table, so a member left null silences that notice even if it had a handler
// before.
void InstallScreenRefresh(const ScreenRefresh& handlers) { gHandlers = handlers; }

void RefreshPositionShown() { Tell(gHandlers.positionShown); }

void RefreshFileShown() { Tell(gHandlers.fileShown); }

void RefreshSelectionShown() { Tell(gHandlers.selectionShown); }

void RefreshPositionChosen() { Tell(gHandlers.positionChosen); }

void RefreshSelectionChosen() { Tell(gHandlers.selectionChosen); }
