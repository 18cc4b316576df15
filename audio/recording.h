#pragma once
// Recording to disk: a new file in the default format becomes the working file.
#include <cstdint>

uint8_t StartRecording();
// After Stop ends a recording, and when the driver ends it by itself (disk full or too slow).
void AfterRecordingStopped();
void RecordingFailed();
