// Rewind and Fast Forward: a tenth of the file, at most one second, per press.
#include <algorithm>

#include "audio/transport.h"
#include "session/error_codes.h"
#include "session/screen_events.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"

namespace {

// Nothing winds through an unconverted multi-chunk file or a packed one.
bool MayWind() { return !WorkingDocument().WorkingMultiChunk && Session.CurrentFormat.compression == CompressionNone; }

int32_t WindStep() {
  int64_t step = WorkingDocument().FileInfo.sampleCount / 10;
  return int32_t(std::min<int64_t>(step, Session.CurrentFormat.sampleRate));
}

int32_t ClampFrames(int64_t frames) { return int32_t(std::clamp<int64_t>(frames, INT32_MIN, INT32_MAX)); }

}  // namespace

ErrorCode RewindStep() {
  if (!MayWind()) return ErrorCode::None;
  int32_t position = GetPlayPosition();
  SetPlayPosition(ClampFrames(int64_t(position) - WindStep()));
  NotifyPositionMoved();
  if (Session.TransportState != TransportPlaying) return ErrorCode::None;
  // While playing, the play starts again one full second before where it was.
  StopTransport();
  TransportTick();
  SetPlayPosition(ClampFrames(int64_t(position) - Session.CurrentFormat.sampleRate));
  NotifyPositionMoved();
  return StartPlay();
}

ErrorCode FastForwardStep() {
  if (!MayWind()) return ErrorCode::None;
  SetPlayPosition(ClampFrames(int64_t(GetPlayPosition()) + WindStep()));
  NotifyPositionMoved();
  if (Session.TransportState != TransportPlaying) return ErrorCode::None;
  StopTransport();
  return StartPlay();
}
