#pragma once
// How the layers below the screen tell it that something it shows has changed. The screen
// installs its handlers once (ui/main_screen.cpp, InstallMainScreenEvents); until then, and for
// any handler left null, nothing is told. The engine never draws: it only calls these.
#include "session/error_codes.h"

struct ScreenEvents {
  void (*positionMoved)() = nullptr;        // the play position moved: the counter
  void (*transportChanged)() = nullptr;     // the transport's state changed: the transport bar
  void (*fileChanged)() = nullptr;          // the working file changed: the status panel
  void (*progress)(bool running) = nullptr; // a long pass starts (true) or has ended (false)
  // The driver ended a recording by itself (the disk was full or too slow); the screen warns
  // and waits for a key before the recording is shown.
  void (*recordingCutShort)() = nullptr;
  // Something the user is told of that does not fail the call it came from (a sample rate
  // outside what the file kind holds, taken as 11025): an ErrorCode, ErrorCode::None for
  // nothing.
  void (*notice)(ErrorCode code) = nullptr;
};

// Puts events in place of the handlers installed before (a default ScreenEvents removes them).
void InstallScreenEvents(const ScreenEvents& events);

void NotifyPositionMoved();
void NotifyTransportChanged();
void NotifyFileChanged();
void NotifyProgress(bool running);
void NotifyRecordingCutShort();
void NotifyNotice(ErrorCode code);  // does nothing for ErrorCode::None
