#include "audio/transport.h"

#include <algorithm>

#include "app/error_codes.h"
#include "app/main_screen.h"
#include "app/messages.h"
#include "app/session_state.h"
#include "audio/driver_calls.h"
#include "edit/editable_selection.h"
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
// takes both. A refusal is reported with the driver's result.
void PlayWorkingFile(int32_t start, int32_t end) {
  SessionState& s = Session;
  s.LastDriverResult = Driver().setupPlay(s.WorkingFilePath, start, end, s.CurrentFormat);
  if (s.LastDriverResult != KplOk) {
    ReportError(ErrDriver);
    return;
  }
  s.LastDriverResult = Driver().start();
  if (s.LastDriverResult == KplOk) {
    s.TransportState = TransportPlaying;
  } else {
    ReportError(ErrDriver);
  }
}

// The selection must be orderly and inside the file; a packed file is taken as it is (its
// own end rule follows), and so is a file too long to edit; anything else refused without a
// message.
bool RangeMayPlay() {
  if (CheckEditableSelection()) return true;
  return Session.LastError == ErrCompressedFile || Session.LastError == ErrFileTooLong;
}

}  // namespace

void StopTransport() {
  if (Session.DriverPresent) Driver().stop();
  Session.TransportState = TransportStopped;
  UpdateCounter();
}

void RewindToStart() {
  SetPlayPosition(0);
  UpdateCounter();
  if (Session.TransportState == TransportPlaying) {
    StopTransport();
    StartPlay();
  }
}

bool RewindsAfterStop() { return Session.AutoRewind || WorkingCompressed(); }

void RewindAfterStop() {
  if (RewindsAfterStop()) RewindToStart();
}

uint8_t StartPlay() {
  SessionState& s = Session;
  if (!s.DriverPresent || s.WorkingFilePath.empty() || s.FileInfo.sampleCount < kMinimumPlayFrames) {
    return s.TransportState;
  }
  int32_t position = GetPlayPosition();
  if (position != 0 && s.CurrentFormat.compression == CompressionAdpcm4) {
    ReportError(ErrSeekSilenceCompressed);
    return s.TransportState;
  }
  if (position != 0 && s.WorkingMultiChunk) {
    ReportError(ErrMultiChunk);
    return s.TransportState;
  }
  PlayWorkingFile(position, 0);
  return s.TransportState;
}

uint8_t StartPlayRange() {
  SessionState& s = Session;
  if (!s.DriverPresent || s.WorkingFilePath.empty()) return s.TransportState;
  if (s.CurrentFormat.compression == CompressionAdpcm4) {
    ReportError(ErrSeekSilenceCompressed);
    return s.TransportState;
  }
  if (s.WorkingMultiChunk) {
    ReportError(ErrMultiChunk);
    return s.TransportState;
  }
  if (s.TransportState == TransportRecordArmed) return s.TransportState;
  if (s.TransportState == TransportPlaying) StopTransport();
  if (s.TransportState == TransportRecording) StopButton(0);  // see PlayRangeButton
  if (!RangeMayPlay()) return s.TransportState;
  if (int64_t(s.SelectionRange.start) + kMinimumPlayFrames > s.SelectionRange.end) return s.TransportState;

  int32_t end = s.SelectionRange.end;
  if (WorkingCompressed() && end >= s.FileInfo.sampleCount - kPackedEndZone) end -= kPackedEndBackOff;
  int32_t start = std::min(s.SelectionRange.start, end - kMinimumPlayFrames);
  if (start < 0) return s.TransportState;

  SetPlayPosition(start);
  PlayWorkingFile(start, end);
  return s.TransportState;
}

void ToggleAutoRewind() {
  Session.AutoRewind = Session.AutoRewind ? 0 : 1;
  RewindAfterStop();
}
