#include "audio/transport.h"

#include <algorithm>

#include "audio/driver_calls.h"
#include "audio/recording.h"
#include "edit/editable_selection.h"
#include "session/error_codes.h"
#include "session/screen_events.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"

namespace {

// The shortest file that plays, and the distance the position keeps from the end.
constexpr int32_t kMinimumPlayFrames = 10;
// A range play of a packed file whose selection reaches into its last 80 frames ends 84 frames
// before the selection's end, short of the packed data's last bytes.
constexpr int32_t kPackedEndZone = 80;
constexpr int32_t kPackedEndBackOff = 84;

bool WorkingCompressed() { return Session.CurrentFormat.compression != CompressionNone; }

// Sets up and starts a play of the working file; the state becomes Playing when the driver
// takes both. A refusal gives ErrDriver, with the driver's result in LastDriverResult.
int16_t PlayWorkingFile(int32_t start, int32_t end) {
  SessionState& s = Session;
  s.LastDriverResult = Driver().setupPlay(s.WorkingFilePath, start, end, s.CurrentFormat);
  if (s.LastDriverResult == KplOk) s.LastDriverResult = Driver().start();
  if (s.LastDriverResult != KplOk) return ErrDriver;
  s.TransportState = TransportPlaying;
  return ErrNone;
}

// The selection must be orderly and inside the file; a packed file is taken as it is (its
// own end rule follows), anything else refused without a message.
bool RangeMayPlay() {
  if (CheckEditableSelection()) return true;
  return Session.LastError == ErrCompressedFile;
}

}  // namespace

void StopTransport() {
  if (Session.DriverPresent) Driver().stop();
  Session.TransportState = TransportStopped;
  NotifyPositionMoved();
}

int16_t RewindToStart() {
  SetPlayPosition(0);
  NotifyPositionMoved();
  if (Session.TransportState != TransportPlaying) return ErrNone;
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
  if (position != 0 && s.CurrentFormat.compression == CompressionAdpcm4) return ErrSeekSilenceCompressed;
  if (position != 0 && s.WorkingMultiChunk) return ErrMultiChunk;
  return PlayWorkingFile(position, 0);
}

int16_t StartPlayRange() {
  SessionState& s = Session;
  if (!s.DriverPresent || s.WorkingFilePath.empty()) return ErrNone;
  if (s.CurrentFormat.compression == CompressionAdpcm4) return ErrSeekSilenceCompressed;
  if (s.WorkingMultiChunk) return ErrMultiChunk;
  if (s.TransportState == TransportRecordArmed) return ErrNone;
  if (s.TransportState == TransportPlaying) StopTransport();
  if (s.TransportState == TransportRecording) StopPressed();  // see PlayRangeButton
  if (!RangeMayPlay()) return ErrNone;
  if (int64_t(s.SelectionRange.start) + kMinimumPlayFrames > s.SelectionRange.end) return ErrNone;

  int32_t end = s.SelectionRange.end;
  if (WorkingCompressed() && end >= s.FileInfo.sampleCount - kPackedEndZone) end -= kPackedEndBackOff;
  int32_t start = std::min(s.SelectionRange.start, end - kMinimumPlayFrames);
  if (start < 0) return ErrNone;

  SetPlayPosition(start);
  return PlayWorkingFile(start, end);
}

int16_t ToggleAutoRewind() {
  Session.AutoRewind = Session.AutoRewind ? 0 : 1;
  return RewindAfterStop();
}
