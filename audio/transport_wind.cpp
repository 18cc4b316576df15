// Rewind and Fast Forward: a tenth of the file, at most one second, per press.
#include <algorithm>

#include "app/main_screen.h"
#include "app/session_state.h"
#include "audio/transport.h"
#include "soundfile/file_info.h"

namespace {

// Nothing winds through an unconverted multi-chunk file or a packed one.
bool MayWind() { return !Session.WorkingMultiChunk && Session.CurrentFormat.compression == CompressionNone; }

int32_t WindStep() {
  int64_t step = Session.FileInfo.sampleCount / 10;
  return int32_t(std::min<int64_t>(step, Session.CurrentFormat.sampleRate));
}

int32_t ClampFrames(int64_t frames) { return int32_t(std::clamp<int64_t>(frames, INT32_MIN, INT32_MAX)); }

}  // namespace

void RewindStep() {
  if (!MayWind()) return;
  int32_t position = GetPlayPosition();
  SetPlayPosition(ClampFrames(int64_t(position) - WindStep()));
  UpdateCounter();
  if (Session.TransportState != TransportPlaying) return;
  // While playing, the play starts again one full second before where it was.
  StopTransport();
  TransportTick(0, 0);
  SetPlayPosition(ClampFrames(int64_t(position) - Session.CurrentFormat.sampleRate));
  UpdateCounter();
  StartPlay();
}

void FastForwardStep() {
  if (!MayWind()) return;
  SetPlayPosition(ClampFrames(int64_t(GetPlayPosition()) + WindStep()));
  UpdateCounter();
  if (Session.TransportState != TransportPlaying) return;
  StopTransport();
  StartPlay();
}
