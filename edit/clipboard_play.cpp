/*
 * Hands the clipboard file to the driver directly, with setup and start as two steps, and asks the
 * driver's status to tell whether it is still playing.
 */
#include "edit/clipboard_play.h"

#include "edit/clipboard.h"
#include "platform/sound/kpl.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/temp_files.h"

ErrorCode PlayClipboard() {
  EnsureClipboardPath();
  ClipboardHeader header;
  if (Session.DriverPresent == 0 || !ReadClipboardHeader(header)) return ErrorCode::None;
  DriverStatus status;
  KplGetStatus(status);
  if (Session.TransportState != TransportStopped) return ErrorCode::None;
  SoundFormat format = header.format;
  // Only this copy is marked raw; the play request skips the header by starting
  // kClipboardHeaderBytes into the file.
  format.fileKind = FileKindRaw;
  Session.LastDriverResult =
      KplSetupPlay(MakePlayRequest(Session.ClipboardPath, kClipboardHeaderBytes, 0, LinkRuleFor(Session.ClipboardPath)), format);
  // Started only after an accepted setup, so LastDriverResult keeps the result of the step that
  // failed.
  if (Session.LastDriverResult == KplOk) Session.LastDriverResult = KplStart();
  return Session.LastDriverResult == KplOk ? ErrorCode::None : ErrorCode::Driver;
}

bool ClipboardPlaying() {
  if (Session.DriverPresent == 0) return false;
  DriverStatus status;
  KplGetStatus(status);
  return status.activity() == kDriverActive;
}
