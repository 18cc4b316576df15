#pragma once
// Recording to disk: a new file in the default format becomes the working file.
#include <cstdint>

// Play while armed: records into a new temp file that becomes the working file at once (the
// old one becomes the undo file). The state afterwards: Recording when the driver took the
// request (ErrNone); Stopped, with the old working file back, when it was refused (the code to
// report: ErrVoc16Bit or ErrDriver); unchanged (still armed, ErrNone) when there is no driver.
int16_t StartRecording();
// While Record is armed the input is listened to (nothing is written) so that the level meter
// shows what a recording would take; off closes the input again.
void ListenToInput(bool on);
