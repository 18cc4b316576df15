#include "ui/splash.h"

#include <string>

#include "edit/open_sound_file.h"
#include "edit/undo.h"
#include "platform/kit/kit.h"
#include "session/session_state.h"
#include "soundfile/paths.h"
#include "ui/file_commands.h"
#include "ui/messages.h"
#include "ui/unsaved_work.h"

namespace {

constexpr int kBoxInside = 25;  // cells between the box's side edges
constexpr int kVersionRightPad = 6;

// The file named on the command line while recovered work is shown first.
std::string gWaitingName;

std::string Centred(const std::string& text) {
  int room = kBoxInside - KitTextCells(text);
  if (room < 0) room = 0;
  return std::string(size_t(room / 2), ' ') + text + std::string(size_t(room - room / 2), ' ');
}

// The version and its suffix, "N" padded to three characters.
std::string VersionText() {
  std::string suffix = "N   ";
  suffix.resize(3);
  return std::string("Version ") + SONITREK_VERSION + suffix;
}

KitWindow* CreateSplashBox() {
  KitWindow* box = KitCreateWindow(7, 25, 10, 28, Session.MenuAttr, 0x70, KitBorder::Prompt);
  KitSetExplode(box, true);
  std::string version = VersionText();
  int versionLeft = kBoxInside - kVersionRightPad - KitTextCells(version);
  KitPrint(box, " ┌@[25,─]┐\n │  Korvane Technologies   │\n │%s│\n ├", {Centred("Sonitrek")});
  KitPrint(box, "@[25,─]┤\n │%s│\n │@[25, ]│\n │@[%d, ]%s",
           {Centred("Digital Audio Recorder"), versionLeft > 0 ? versionLeft : 0, version});
  KitPrint(box, "@[6, ]│\n │@[25, ]│\n │@[25, ]│\n └@[25,─]┘");
  return box;
}

// The full path of the named file, or an empty string after saying it cannot be found.
std::string FindCommandLineFile(std::string name) {
  if (!MakeFullPath(name) || !FileExists(name)) {
    ReportNoFileToOpen(name);
    return "";
  }
  return Session.CriticalAbort ? "" : name;
}

void OpenFoundFile(const std::string& path) {
  ChangeToDirectoryOf(path);
  OpenSoundFile(path);
}

}  // namespace

void ShowSplashAndOpenFile(const std::string& fileName) {
  KitWindow* box = CreateSplashBox();
  // The box has no fields, so it takes no keys: painting it is all there is to show it.
  KitPaint(box);
  std::string name = fileName;  // a copy: the document's name is forgotten below
  if (name.empty()) KitPause(100);
  // Until the named file is loaded the working file is the new, empty one, which has no name:
  // an open that fails or is cancelled must not leave a name that Save would write over.
  ForgetWorkingName();
  gWaitingName.clear();
  bool recovered = OfferUnsavedWork();
  // Work just brought back is shown before anything could replace it.
  if (recovered) {
    gWaitingName = name;
  } else if (!name.empty()) {
    std::string path = FindCommandLineFile(name);
    if (!path.empty()) OpenFoundFile(path);
  }
  KitDestroyWindow(box);
}

bool OfferWaitingFile() {
  std::string name;
  name.swap(gWaitingName);
  std::string work = RecoveredWorkName();
  if (name.empty() || work.empty()) return false;
  std::string path = FindCommandLineFile(name);
  if (path.empty()) return false;
  work[0] = 'R';
  std::string title =
      QuestionTitle(work + " is open.", "Open " + KitVisibleText(NamePart(path)) + " instead and discard it?");
  constexpr int kNo = 1;  // highlighted: the answer that loses nothing
  if (AskChoice(title, {"    yes           ", "    no            "}, -1, -1, PopupBorder::SingleDoubleShadow, kNo) != 1)
    return false;
  OpenFoundFile(path);
  return true;
}
