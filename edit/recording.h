#pragma once
// Recording to disk: a new file in the default format becomes the working file.
#include <cstdint>

#include "session/error_codes.h"

// Play while armed: records into a new temp file that becomes the working file at once (the old
// one becomes the undo file). The state afterwards: Recording when the driver took the request
// (ErrorCode::None); Stopped, with the old working file back, when it was refused (the code to
// report: ErrorCode::Voc16Bit or ErrorCode::Driver); unchanged (still armed, ErrorCode::None)
// when there is no driver.
ErrorCode StartRecording();
// While Record is armed the input is listened to (nothing is written) so that the level meter
// shows what a recording would take; off closes the input again.
void ListenToInput(bool on);
