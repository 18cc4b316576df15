/*
 * Converts frame counts to bytes using the session's current format, read at each call.
 */
#include "edit/sample_frames.h"

#include "session/session_state.h"

int16_t WorkingChannels() { return Session.CurrentFormat.stereo == 1 ? 2 : 1; }

int64_t FrameBytes(int64_t frames) {
  return frames * WorkingChannels() * Session.CurrentFormat.bitsPerSample / 8;
}

int64_t FrameSize() {
  int64_t size = FrameBytes(1);
  // A 4-bit mono frame gives 4 / 8 = 0, raised to 1.
  return size > 0 ? size : 1;
}

bool WorkingFileIsVoc() { return Session.CurrentFormat.fileKind == FileKindVoc; }
