#pragma once
// Recording to disk: a new file in the default format becomes the working file.
#include <cstdint>

// Play while armed: records into a new temp file that becomes the working file at once (the
// old one becomes the undo file). Returns the state afterwards: Recording when the driver took
// the request; Stopped, with the old working file back and the refusal reported, otherwise;
// unchanged (still armed) when there is no driver.
uint8_t StartRecording();
// While Record is armed the input is listened to (nothing is written) so that the level meter
// shows what a recording would take; off closes the input again.
void ListenToInput(bool on);
// After Stop has ended a recording: the position returns to 0 and the status panel shows the
// recorded file.
void AfterRecordingStopped();
// After the transport has stopped because the driver ended a recording by itself (the disk was
// full or too slow): the warning, then the status panel shows what was recorded.
void RecordingFailed();
