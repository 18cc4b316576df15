#pragma once
// Options > Set up: the form for the format of new recordings and new files (file format,
// sample rate, bit resolution, stereo) and the temp and work directories, with the offer to
// convert the working file when its file format or sample rate is changed.

// Runs the form until its directories are accepted, then applies what the user chose. The
// caller has stopped the transport and closed the main screen, and rebuilds it afterwards.
void SetupDialog();
