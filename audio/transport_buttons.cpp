// The six buttons of the transport bar. Each returns 0 so that the bar's input loop goes on.
#include <algorithm>
#include <utility>

#include "app/main_screen.h"
#include "app/save.h"
#include "app/session_state.h"
#include "app/value_entry.h"
#include "audio/recording.h"
#include "audio/transport.h"

int RewindButton(int) {
  TransportTick(0, 0);
  if (Session.TransportState != TransportRecording) RewindStep();
  return 0;
}

int FastForwardButton(int) {
  TransportTick(0, 0);
  if (Session.TransportState != TransportRecording) FastForwardStep();
  return 0;
}

int PlayButton(int) {
  switch (Session.TransportState) {
    case TransportRecordArmed:
      if (StartRecording() != TransportStopped) UpdateStatusPanel();
      RedrawTransportBar();
      break;
    case TransportRecording:
      // The file is still being written; there is nothing to play yet.
      break;
    default:
      StartPlay();  // while playing: a new request from the current position
      break;
  }
  return 0;
}

int RecordButton(int) {
  SessionState& s = Session;
  if (s.TransportState == TransportPlaying || s.TransportState == TransportRecording) return 0;
  if (s.TransportState == TransportRecordArmed) {
    s.TransportState = TransportStopped;
    ListenToInput(false);
  } else if (SaveChangesPrompt() == 0) {
    s.TransportState = TransportRecordArmed;
    ListenToInput(true);
  }
  RedrawTransportBar();
  return 0;
}

int StopButton(int) {
  uint8_t stopped = Session.TransportState;
  StopTransport();
  RedrawTransportBar();
  if (stopped == TransportRecording) AfterRecordingStopped();
  RewindAfterStop();
  return 0;
}

int PlayRangeButton(int) {
  SessionState& s = Session;
  if (s.WorkingMultiChunk) return 0;
  // A recording ends as Stop ends it, so that the range is measured against what was recorded.
  if (s.TransportState == TransportRecording) StopButton(0);
  SelectionFrames& range = s.SelectionRange;
  range.end = std::min(range.end, s.FileInfo.sampleCount);
  range.start = std::min(range.start, s.FileInfo.sampleCount);
  if (range.start > range.end) std::swap(range.start, range.end);
  SelectionToSeconds();
  RepaintRangeForm();
  if ((range.start == 0 && range.end == 0) || range.end > range.start) {
    if (StartPlayRange() != TransportStopped) UpdateCounter();
  }
  return 0;
}
