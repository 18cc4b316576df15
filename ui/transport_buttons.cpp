// The six buttons of the transport bar. Each returns 0 so that the bar's input loop goes on.
#include "ui/transport_buttons.h"

#include <algorithm>
#include <utility>

#include "edit/recording.h"
#include "audio/transport.h"
#include "edit/play_range.h"
#include "platform/kit/kit_keys.h"
#include "session/session_state.h"
#include "ui/main_screen.h"
#include "ui/messages.h"
#include "ui/save.h"
#include "ui/value_entry.h"

int RewindButton(int) {
  TransportTick();
  if (Session.TransportState != TransportRecording) ReportError(RewindStep());
  return 0;
}

int FastForwardButton(int) {
  TransportTick();
  if (Session.TransportState != TransportRecording) ReportError(FastForwardStep());
  return 0;
}

int PlayButton(int) {
  switch (Session.TransportState) {
    case TransportRecordArmed: {
      int16_t refused = StartRecording();
      if (refused == 0) {
        UpdateStatusPanel();
      } else {
        ReportError(refused);
      }
      RedrawTransportBar();
      break;
    }
    case TransportRecording:
      // The file is still being written; there is nothing to play yet.
      break;
    default:
      ReportError(StartPlay());  // while playing: a new request from the current position
      break;
  }
  return 0;
}

int RecordButton(int) {
  SessionState& s = Session;
  if (s.TransportState == TransportPlaying || s.TransportState == TransportRecording) return 0;
  if (s.TransportState == TransportRecordArmed) {
    s.TransportState = TransportStopped;
  } else if (SaveChangesPrompt() == 0) {
    s.TransportState = TransportRecordArmed;
  }
  RedrawTransportBar();
  return 0;
}

int StopButton(int) {
  StopPressed();
  return 0;
}

int PlayRangeButton(int) {
  SessionState& s = Session;
  if (s.WorkingMultiChunk) return 0;
  // A recording ends as Stop ends it, so that the range is measured against what was recorded.
  if (s.TransportState == TransportRecording) StopPressed();
  SelectionFrames& range = s.SelectionRange;
  range.end = std::min(range.end, s.FileInfo.sampleCount);
  range.start = std::min(range.start, s.FileInfo.sampleCount);
  if (range.start > range.end) std::swap(range.start, range.end);
  SelectionToSeconds();
  RepaintRangeForm();
  if ((range.start == 0 && range.end == 0) || range.end > range.start) {
    int16_t refused = StartPlayRange();
    ReportError(refused);
    if (Session.TransportState != TransportStopped) UpdateCounter();
  }
  return 0;
}

int TransportWaitHook(int, int) {
  TransportTick();
  return kKeyNone;
}
