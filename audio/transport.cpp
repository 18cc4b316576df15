#include "audio/transport.h"

#include "app/main_screen.h"
#include "app/messages.h"
#include "app/session_state.h"
#include "platform/sound/kpl.h"
#include "soundfile/file_info.h"

void StopTransport() {
  if (Session.DriverPresent) KplStop();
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

uint8_t StartPlay() {
  SessionState& s = Session;
  if (!s.DriverPresent || s.WorkingFilePath.empty() || s.FileInfo.sampleCount < 10) return s.TransportState;
  int32_t position = GetPlayPosition();
  if (position != 0 && s.CurrentFormat.compression == CompressionAdpcm4) {
    ReportError(6);
    return s.TransportState;
  }
  if (position != 0 && s.WorkingMultiChunk) {
    ReportError(18);
    return s.TransportState;
  }
  s.LastDriverResult = KplSetupPlay(MakePlayRequest(s.WorkingFilePath, position, 0), s.CurrentFormat);
  if (s.LastDriverResult != 0) {
    ReportError(2);
    return s.TransportState;
  }
  s.LastDriverResult = KplStart();
  if (s.LastDriverResult == 0) {
    s.TransportState = TransportPlaying;
  } else {
    ReportError(2);
  }
  return s.TransportState;
}
