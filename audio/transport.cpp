/*
 * Starts, stops and rewinds transfers by calling the driver and keeping Session.TransportState in
 * step. StartPlay checks the file and the position, then hands over to PlayWorkingFile, which
 * talks to the driver. StopTransport must run before a rewind that is meant to leave the transport
 * at rest, since RewindToStart restarts a play still marked Playing.
 */
#include "audio/transport.h"

#include <algorithm>

#include "audio/driver_calls.h"
#include "audio/sound_devices.h"
#include "platform/clock.h"
#include "session/error_codes.h"
#include "session/screen_events.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"

namespace {

bool WorkingCompressed() { return Session.CurrentFormat.compression != CompressionNone; }

// After Stop has ended a recording: the position returns to 0 and the screen shows the
// recorded file; a take that came up short is pointed out.
void AfterRecordingStopped() {
  RewindToStart();
  TakeRecordedWorkingFile();
  NotifyFileChanged();
  NotifyNotice(RecordingShortfall());
}

// Shortfalls smaller than this much, or than this part of the time the recording ran, are the
// device's start and stop, not lost sound.
constexpr int64_t kShortfallMs = 500;
constexpr int64_t kShortfallParts = 50;  // 2 %

}  // namespace

ErrorCode PlayWorkingFile(int32_t start, int32_t end) {
  SessionState& s = Session;
  NotifyNotice(CheckChosenDevices());
  s.LastDriverResult = Driver().setupPlay(WorkingDocument().WorkingFilePath, start, end, s.CurrentFormat);
  // A failed setup skips the start, so LastDriverResult keeps the setup's own result.
  if (s.LastDriverResult == KplOk) s.LastDriverResult = Driver().start();
  if (s.LastDriverResult != KplOk) return ErrorCode::Driver;
  s.TransportState = TransportPlaying;
  return ErrorCode::None;
}

void StopTransport() {
  if (Session.TransportState == TransportRecording) {
    Session.RecordingTimedMs = TickMilliseconds() - Session.RecordingStartMs;  // before the stop's own time
  }
  if (Session.DriverPresent) Driver().stop();
  Session.TransportState = TransportStopped;
  NotifyPositionMoved();
}

ErrorCode RecordingShortfall() {
  SessionState& s = Session;
  FileInfoRecord recorded;
  ComputeFileInfo(WorkingDocument().WorkingFilePath, recorded);
  s.RecordedFrames = recorded.allFrames;
  int64_t rate = s.CurrentFormat.sampleRate;
  int64_t timedFrames = s.RecordingTimedMs * rate / 1000;
  // At 44100 Hz a 10 s take is 441000 frames: 2 % is 8820, so the half second, 22050, applies. At
  // 60 s, 2 % is 52920 and takes over; the two meet at 25 s.
  int64_t allowed = std::max(kShortfallMs * rate / 1000, timedFrames / kShortfallParts);
  return timedFrames - s.RecordedFrames > allowed ? ErrorCode::ShortTake : ErrorCode::None;
}

ErrorCode RewindToStart() {
  SetPlayPosition(0);
  NotifyPositionMoved();
  if (Session.TransportState != TransportPlaying) return ErrorCode::None;
  StopTransport();
  return StartPlay();
}

bool RewindsAfterStop() { return Session.AutoRewind || WorkingCompressed(); }

ErrorCode RewindAfterStop() {
  if (!RewindsAfterStop()) return ErrorCode::None;
  return RewindToStart();
}

void StopAndRewind() {
  if (Session.TransportState == TransportStopped) return;
  StopTransport();
  RewindAfterStop();
}

void StopPressed() {
  // Kept because StopTransport overwrites the state. That call must also come before
  // AfterRecordingStopped, whose shortfall check reads the RecordingTimedMs it notes.
  uint8_t stopped = Session.TransportState;
  StopTransport();
  NotifyTransportChanged();
  if (stopped == TransportRecording) AfterRecordingStopped();
  RewindAfterStop();
}

ErrorCode StartPlay() {
  SessionState& s = Session;
  const Document& doc = WorkingDocument();
  if (!s.DriverPresent || doc.WorkingFilePath.empty() || doc.FileInfo.sampleCount < kMinimumPlayFrames) {
    return ErrorCode::None;
  }
  int32_t position = GetPlayPosition();
  // From position 0 neither check applies; a start further in is refused for these files.
  if (position != 0 && s.CurrentFormat.compression == CompressionAdpcm4) return ErrorCode::SeekSilenceCompressed;
  if (position != 0 && doc.WorkingMultiChunk) return ErrorCode::MultiChunk;
  return PlayWorkingFile(position, 0);
}

// Switching it on during a play restarts that play from 0; switching it off still rewinds when the
// working file is compressed.
ErrorCode ToggleAutoRewind() {
  Session.AutoRewind = Session.AutoRewind ? 0 : 1;
  return RewindAfterStop();
}
