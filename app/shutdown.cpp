#include "app/shutdown.h"

#include <cstdio>
#include <cstdlib>

#include "edit/clipboard.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/sound/kpl.h"
#include "session/config.h"
#include "session/session_state.h"

void Shutdown(int16_t flag) {
  SessionState& s = Session;
  ChangeDirectory(s.StartDir);
  KitCloseDisplay();
  KplClose();
  s.CurrentFormat = s.DefaultFormat;
  if (flag != 0) return;
  WriteConfigFile();  // a file that cannot be written is not reported
  if (!s.KeepWorkingFile && !s.WorkingFilePath.empty()) FileDelete(s.WorkingFilePath);
  if (!s.KeepUndoFile && !s.UndoFilePath.empty()) FileDelete(s.UndoFilePath);
  DeleteClipboardFile();
}

void FatalExit(int16_t code) {
  Shutdown(code);
  std::fputs("\n Out of memory.\n", stdout);
  std::exit(255);
}
