#include "ui/file_commands.h"

#include <string>
#include <vector>

#include "audio/transport.h"
#include "edit/open_sound_file.h"
#include "platform/files.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "soundfile/file_kind.h"
#include "soundfile/paths.h"
#include "ui/file_browser.h"
#include "ui/main_screen.h"
#include "ui/messages.h"
#include "ui/save.h"

int AskMultiChunkChoice(int verdict) { return AskChoice(MultiChunkPromptText(verdict), MultiChunkPromptChoices()); }

void OpenSoundFile(const std::string& name) { ReportError(OpenSoundFileWith(name, AskMultiChunkChoice)); }

namespace {

// Every file of the kind in the work directory.
std::string StartPattern(int16_t kind) {
  return Session.WorkDir + "*." + FileKindExtension(kind);
}

// Runs the browser from the work directory. Afterwards the kind the user may have switched to
// is the kind of new files, and the working file's record has its own kind back.
int BrowseForFile(std::string& path) {
  int16_t workingKind = Session.CurrentFormat.fileKind;
  StopTransport();
  CloseMainScreen();
  path = StartPattern(workingKind);
  int chosen = FileBrowser(path);
  if (Session.CurrentFormat.fileKind != workingKind) {
    Session.DefaultFormat.fileKind = Session.CurrentFormat.fileKind;
    Session.CurrentFormat.fileKind = workingKind;
  }
  return chosen;
}

void ShowMainScreen() {
  BuildMainScreen();
  UpdateStatusPanel();
  PaintMainScreen();
}

bool UserConfirmsDelete(const std::string& path) {
  static const std::vector<std::string> kChoices = {"    yes                    ",
                                                    "    no              "};
  std::string question = "Are you sure you want to delete\n" + NamePart(path) + "? ";
  return AskChoice(question, kChoices, -1, -1, PopupBorder::SingleDoubleShadow, 0) == 1;
}

}  // namespace

void OpenFileCommand() {
  if (SaveChangesPrompt() != 0) return;
  std::string path;
  if (BrowseForFile(path) == 0) {
    ShowMainScreen();
    return;
  }
  StopTransport();
  OpenSoundFile(path);  // takes the file's own kind into the working file's record
  ShowMainScreen();
  SetPlayPosition(0);
  UpdateCounter();
}

void DeleteFileCommand() {
  std::string path;
  if (BrowseForFile(path) != 0) {
    if (UserConfirmsDelete(path)) FileDelete(path);  // a failure is not reported
    StopTransport();
  }
  ShowMainScreen();
}
