#include "app/main_screen.h"

#include "app/session_state.h"

// The counter is drawn only while the main screen's windows exist.
void UpdateCounter() {
  if (!Session.MainScreenUp) return;
}
