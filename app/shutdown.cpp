#include "app/shutdown.h"

#include <cstdio>
#include <cstdlib>

#include "audio/transport.h"
#include "edit/clipboard.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/sound/kpl.h"
#include "session/config.h"
#include "session/session_state.h"
#include "soundfile/paths.h"
#include "soundfile/run_files.h"

namespace {

// Back to the start directory, the display and the driver closed, DefaultFormat in the place
// the configuration keeps the format of new files.
void CloseSession() {
  SessionState& s = Session;
  ChangeDirectory(s.StartDir);
  KitCloseDisplay();
  KplClose();
  s.CurrentFormat = s.DefaultFormat;
}

// The temporary working, undo and clipboard files go, and with them everything else this run
// made. With keepUnsavedWork a working file with unsaved changes stays for the next start to
// offer. The clipboard stays while another run shares the temp directory.
void RemoveSessionFiles(bool keepUnsavedWork) {
  SessionState& s = Session;
  bool keepWorking = keepUnsavedWork && s.Modified != 0;
  if (!keepWorking && !s.KeepWorkingFile && !s.WorkingFilePath.empty()) FileDelete(s.WorkingFilePath);
  if (!s.KeepUndoFile && !s.UndoFilePath.empty()) FileDelete(s.UndoFilePath);
  if (!s.ClipboardPath.empty() && !OtherLiveRunIn(DirectoryPart(s.ClipboardPath))) DeleteClipboardFile();
  EndRun(keepWorking);
}

}  // namespace

void Shutdown(int16_t flag) {
  CloseSession();
  if (flag != 0) return;
  WriteConfigFile();  // a file that cannot be written is not reported
  RemoveSessionFiles(false);
}

void ShutdownForGoneUser() {
  StopTransport();  // a recording is finished with its header complete
  CloseSession();
  WriteConfigFile();
  RemoveSessionFiles(true);
}

void FatalExit(int16_t code) {
  Shutdown(code);
  std::fputs("\n Out of memory.\n", stdout);
  std::exit(255);
}
