#include "app/shutdown.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "audio/transport.h"
#include "edit/clipboard.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/sound/kpl.h"
#include "session/session_state.h"
#include "soundfile/config.h"
#include "soundfile/paths.h"
#include "soundfile/run_files.h"
#include "soundfile/temp_files.h"

namespace {

// The signals that end a process that does not catch them (a second hang-up, a termination,
// an interrupt sent by another process). While shutdown runs they are held back, so that
// none can cut short the configuration's write, the removal of the run's files or the
// terminal's restoration; one that arrived meanwhile is delivered when the hold ends, once
// everything is done.
class EndSignalHold {
 public:
  EndSignalHold() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2}) sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~EndSignalHold() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  EndSignalHold(const EndSignalHold&) = delete;
  EndSignalHold& operator=(const EndSignalHold&) = delete;

 private:
  sigset_t before_;
};

// The temporary working, undo and clipboard files go, and with them everything else this run
// made. With keepUnsavedWork a working file with unsaved changes stays for the next start to
// offer. The clipboard stays while another run shares the temp directory.
void RemoveSessionFiles(bool keepUnsavedWork) {
  SessionState& s = Session;
  const Document& doc = WorkingDocument();
  bool keepWorking = keepUnsavedWork && doc.Modified != 0;
  if (!keepWorking && !doc.KeepWorkingFile && !doc.WorkingFilePath.empty()) FileDelete(doc.WorkingFilePath);
  if (!doc.KeepUndoFile && !doc.UndoFilePath.empty()) FileDelete(doc.UndoFilePath);
  if (!s.ClipboardPath.empty() && !OtherLiveRunIn(DirectoryPart(s.ClipboardPath))) DeleteClipboardFile();
  FinishDeletingFiles();
  EndRun(keepWorking);
}

// Back to the start directory and DefaultFormat in the place the configuration keeps the
// format of new files; then, when writeAndClean, the configuration written and the run's files
// removed (keeping unsaved work when keepUnsavedWork); last the display and the driver closed.
// The display closes last: while it is up, an end signal is only noted by the kit, so nothing
// before the terminal's restoration can be cut short even where the hold does not reach (the
// sound system's own threads).
void EndSession(bool writeAndClean, bool keepUnsavedWork) {
  SessionState& s = Session;
  EndSignalHold hold;
  ChangeDirectory(s.StartDir);
  s.CurrentFormat = s.DefaultFormat;
  if (writeAndClean) {
    WriteConfigFile();  // a file that cannot be written is not reported
    RemoveSessionFiles(keepUnsavedWork);
  }
  KitCloseDisplay();
  KplClose();
}

}  // namespace

void Shutdown(int16_t flag) { EndSession(flag == 0, false); }

void ShutdownForGoneUser() {
  StopTransport();  // a recording is finished with its header complete
  EndSession(true, true);
}

void FatalExit(int16_t code) {
  Shutdown(code);
  std::fputs("\n Out of memory.\n", stderr);
  std::exit(kExitCannotRun);
}
