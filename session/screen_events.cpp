/*
 * Forwards each notification to the one installed handler, directly and before returning to the
 * caller. Each pointer is tested before its call, so notifications may come before any handlers
 * are installed.
 */
#include "session/screen_events.h"

namespace {

ScreenEvents gEvents;

}  // namespace

void InstallScreenEvents(const ScreenEvents& events) { gEvents = events; }

void NotifyPositionMoved() {
  if (gEvents.positionMoved != nullptr) gEvents.positionMoved();
}

void NotifyTransportChanged() {
  if (gEvents.transportChanged != nullptr) gEvents.transportChanged();
}

void NotifyFileChanged() {
  if (gEvents.fileChanged != nullptr) gEvents.fileChanged();
}

void NotifyProgress(bool running) {
  if (gEvents.progress != nullptr) gEvents.progress(running);
}

void NotifyRecordingCutShort() {
  if (gEvents.recordingCutShort != nullptr) gEvents.recordingCutShort();
}

void NotifyNotice(ErrorCode code) {
  // None is filtered here, so callers can pass a result unchecked.
  if (code != ErrorCode::None && gEvents.notice != nullptr) gEvents.notice(code);
}
