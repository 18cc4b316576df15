#pragma once
// The status panel and the counter of the main screen.
#include <string>

void UpdateStatusPanel();
void UpdateCounter();
// Whether a DisplayName appears in the title: not when empty or a wildcard pattern.
bool NameShowsInTitle(const std::string& name);
// Puts another title in the status panel's border and repaints the panel (Save As shows the
// saved name there until the next redraw).
void RetitleStatusPanel(const std::string& title);
