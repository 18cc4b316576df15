#pragma once
// The splash box shown at start-up, and the sound file named on the command line.

// Shows the splash box (for a second when no file is named), offers the unsaved work earlier
// runs left behind, then opens the file named in DisplayName (after "Save changes?" when work
// was brought back). A name that cannot be found is reported with its full path and
// DisplayName is emptied.
void ShowSplashAndOpenFile();
