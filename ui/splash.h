#pragma once
// The splash box shown at start-up, and the sound file named on the command line.

#include <string>

// Shows the splash box (for a second when no file is named), offers the unsaved work earlier
// runs left behind, then opens the file name names (none when empty). Until it is loaded the
// document has no name. When work was brought back the named file waits instead: the
// recovered document is shown first, and OfferWaitingFile asks about the named file over it. A
// name that cannot be found is reported with its full path.
void ShowSplashAndOpenFile(const std::string& name);
// With the recovered document on the main screen: asks once, naming both, whether to open the
// file named on the command line instead ("no" is highlighted, and Escape is "no": the work
// stays open and the file is not opened). True when it opened the file (the screen needs a
// full redraw).
bool OfferWaitingFile();
