// Auditions: the file browser plays the file under its cursor. The transport is not touched
// and nothing is reported; a file that does not play simply stays silent.
#include "audio/driver_calls.h"
#include "audio/transport.h"
#include "session/session_state.h"
#include "soundfile/file_kind.h"

void AuditionFile(const std::string& path) {
  SessionState& s = Session;
  if (!s.DriverPresent || !s.Audition) return;
  StopAudition();
  int kind = FileKindFromName(path);
  if (kind == FileKindNone) return;
  SoundFormat format;  // the driver takes everything else from the file
  format.fileKind = int16_t(kind);
  s.LastDriverResult = Driver().setupPlay(path, 0, 0, format);
  if (s.LastDriverResult != KplOk) return;
  s.LastDriverResult = Driver().start();
  if (s.LastDriverResult == KplOk) s.AuditionPlaying = 1;
}

void StopAudition() {
  if (!Session.AuditionPlaying) return;
  Driver().stop();
  Session.AuditionPlaying = 0;
}

void ToggleAudition() { Session.Audition = Session.Audition ? 0 : 1; }
