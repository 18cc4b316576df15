#pragma once
// The splash box shown at start-up, and the sound file named on the command line.

// Shows the splash box; then opens the file named in DisplayName, or, when none is named,
// leaves the box up for a second. A name that cannot be found is reported with its full path
// and DisplayName is emptied.
void ShowSplashAndOpenFile();
