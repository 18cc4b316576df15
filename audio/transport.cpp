/*
 * Drives playing, stopping and rewinding through the session's TransportState and the driver
 * table. Stopping sets the state before the screen is notified, and the rewind functions then
 * decide whether the position returns to 0. Refusals travel back as error codes.
 */
#include "audio/transport.h"

#include <algorithm>

#include "audio/driver_calls.h"
#include "session/error_codes.h"
#include "session/screen_events.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"

namespace {

bool WorkingCompressed() { return Session.CurrentFormat.compression != CompressionNone; }

// After Stop has ended a recording: the position returns to 0 and the screen shows the
// recorded file.
void AfterRecordingStopped() {
  Session.Modified = 1;
  // The transport is already Stopped here, so this moves the position without starting a play.
  RewindToStart();
  ComputeFileInfo(Session.WorkingFilePath, Session.FileInfo);
  NotifyFileChanged();
}

}  // namespace

int16_t PlayWorkingFile(int32_t start, int32_t end) {
  SessionState& s = Session;
  s.LastDriverResult = Driver().setupPlay(s.WorkingFilePath, start, end, s.CurrentFormat);
  // Start is tried only after a successful setup, and a refusal of either leaves TransportState as
  // it was.
  if (s.LastDriverResult == KplOk) s.LastDriverResult = Driver().start();
  if (s.LastDriverResult != KplOk) return ErrDriver;
  s.TransportState = TransportPlaying;
  return ErrNone;
}

void StopTransport() {
  if (Session.DriverPresent) Driver().stop();
  Session.TransportState = TransportStopped;
  NotifyPositionMoved();
}

int16_t RewindToStart() {
  SetPlayPosition(0);
  NotifyPositionMoved();
  if (Session.TransportState != TransportPlaying) return ErrNone;
  // The position is already 0, so StartPlay begins there; if it refuses, the transport stays
  // Stopped.
  StopTransport();
  return StartPlay();
}

bool RewindsAfterStop() { return Session.AutoRewind || WorkingCompressed(); }

int16_t RewindAfterStop() {
  if (!RewindsAfterStop()) return ErrNone;
  return RewindToStart();
}

void StopAndRewind() {
  if (Session.TransportState == TransportStopped) return;
  StopTransport();
  RewindAfterStop();
}

void StopPressed() {
  // Saved first because StopTransport overwrites the state that tells whether a recording was
  // running.
  uint8_t stopped = Session.TransportState;
  StopTransport();
  NotifyTransportChanged();
  if (stopped == TransportRecording) AfterRecordingStopped();
  RewindAfterStop();
}

int16_t StartPlay() {
  SessionState& s = Session;
  if (!s.DriverPresent || s.WorkingFilePath.empty() || s.FileInfo.sampleCount < kMinimumPlayFrames) {
    return ErrNone;
  }
  int32_t position = GetPlayPosition();
  // These files play only from frame 0; from any other position the play is refused before the
  // driver is called.
  if (position != 0 && s.CurrentFormat.compression == CompressionAdpcm4) return ErrSeekSilenceCompressed;
  if (position != 0 && s.WorkingMultiChunk) return ErrMultiChunk;
  return PlayWorkingFile(position, 0);
}

int16_t ToggleAutoRewind() {
  Session.AutoRewind = Session.AutoRewind ? 0 : 1;
  // Switching on during a play restarts it from 0; switching off still rewinds a compressed file.
  return RewindAfterStop();
}
