// The transport clock: while a transfer runs, the position moves on by the sample rate times
// the time that has passed, and the driver is asked whether the transfer has ended.
#include <algorithm>

#include "audio/driver_calls.h"
#include "audio/transport.h"
#include "platform/clock.h"
#include "session/screen_events.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"

namespace {

// Calls closer together than this do nothing; their time adds up for the next one.
constexpr int64_t kTickMilliseconds = 30;

bool TransferRunning() {
  uint8_t state = Session.TransportState;
  return state == TransportPlaying || state == TransportRecording;
}

void AdvancePosition(int64_t elapsedMs) {
  int64_t frames = int64_t(Session.CurrentFormat.sampleRate) * elapsedMs / 1000;
  int64_t position = int64_t(GetPlayPosition()) + frames;
  SetPlayPosition(int32_t(std::min<int64_t>(position, INT32_MAX)));
  NotifyPositionMoved();
}

bool DriverFinished() {
  DriverStatus status;
  Driver().getStatus(status);
  return status.activity() < kDriverActive;
}

// After the transport has stopped because the driver ended a recording by itself (the disk was
// full or too slow): the screen is told (it warns), then shows what was recorded.
void RecordingFailed() {
  NotifyRecordingCutShort();
  Session.Modified = 1;
  NotifyTransportChanged();
  ComputeFileInfo(Session.WorkingFilePath, Session.FileInfo);
  NotifyFileChanged();
}

// The driver has ended the transfer by itself: a play reached its end, or a recording could
// not go on.
void TransferEnded(uint8_t endedState) {
  StopTransport();
  if (endedState == TransportRecording) RecordingFailed();
  if (RewindsAfterStop()) {
    RewindToStart();
  } else {
    SetPlayPosition(Session.FileInfo.sampleCount);  // kept 10 frames before the end
    NotifyPositionMoved();
  }
}

}  // namespace

void TransportTick() {
  int64_t now = TickMilliseconds();
  int64_t elapsed = now - Session.TransportLastStampMs;
  if (elapsed < kTickMilliseconds) return;
  if (TransferRunning()) {
    uint8_t state = Session.TransportState;
    AdvancePosition(elapsed);
    if (DriverFinished()) TransferEnded(state);
  }
  Session.TransportLastStampMs = now;
}
