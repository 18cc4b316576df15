// The transport clock: while a transfer runs, the position moves on by the sample rate times
// the time that has passed, and the driver is asked whether the transfer has ended.
#include <algorithm>

#include "audio/driver_calls.h"
#include "audio/transport.h"
#include "platform/clock.h"
#include "session/error_codes.h"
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

// The driver's status when it has ended the transfer by itself.
bool DriverFinished(DriverStatus& status) {
  Driver().getStatus(status);
  return status.activity() < kDriverActive;
}

// After the transport has stopped because the driver ended a recording by itself: the screen
// is told (it warns when the disk was full or too slow), then shows what was recorded.
void RecordingEnded(bool deviceLost) {
  if (!deviceLost) NotifyRecordingCutShort();
  NotifyTransportChanged();
  TakeRecordedWorkingFile();
  NotifyFileChanged();
}

// The driver has ended the transfer by itself: a play reached its end, a recording could not
// go on, or the device was lost. Once the screen shows where the transport has come to rest,
// the user learns of a lost device, or of a recording that came up short.
void TransferEnded(uint8_t endedState, const DriverStatus& status) {
  bool deviceLost = status.endResult() == KplDeviceLost;
  bool recording = endedState == TransportRecording;
  StopTransport();
  if (recording) RecordingEnded(deviceLost);
  if (deviceLost && !recording) NotifyTransportChanged();
  if (RewindsAfterStop()) {
    RewindToStart();
  } else {
    SetPlayPosition(WorkingDocument().FileInfo.sampleCount);  // kept 10 frames before the end
    NotifyPositionMoved();
  }
  if (!recording) {
    if (deviceLost) NotifyNotice(ErrorCode::DeviceLostPlaying);
    return;
  }
  ErrorCode shortfall = RecordingShortfall();  // also notes what the file holds
  NotifyNotice(deviceLost ? ErrorCode::DeviceLostRecording : shortfall);
}

}  // namespace

void TransportTick() {
  int64_t now = TickMilliseconds();
  int64_t elapsed = now - Session.TransportLastStampMs;
  if (elapsed < kTickMilliseconds) return;
  if (TransferRunning()) {
    uint8_t state = Session.TransportState;
    AdvancePosition(elapsed);
    DriverStatus status;
    if (DriverFinished(status)) TransferEnded(state, status);
  }
  Session.TransportLastStampMs = now;
}
