// Saving the working file under a name: the file-name dialog, "Overwrite existing file?",
// "Save changes?" and the other questions, and the one report of what the save's file work
// (edit/save_file.h) returns.
#include "ui/save.h"

#include <strings.h>

#include <string>
#include <vector>

#include "edit/save_file.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/copy_file.h"
#include "soundfile/paths.h"
#include "soundfile/seen_files.h"
#include "ui/copy_words.h"
#include "ui/help.h"
#include "ui/main_screen_windows.h"
#include "ui/messages.h"
#include "ui/status_panel.h"

namespace {

// Extensions are added in lower case, as Linux users name their files; names differ by case
// here, so an extension that already names the kind in any case is kept as it is.
const char* const kKindExtensions[] = {"voc", "wav"};

// What the file-name dialog holds: the document takes it as its name once saved under it.
std::string gTypedName;

const char* ExtensionOf(int kind) { return kKindExtensions[kind == 0 ? 0 : 1]; }

bool SameLetters(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

const std::vector<std::string>& YesNoChoices() {
  static const std::vector<std::string> choices = {"    yes           ", "    no            "};
  return choices;
}
constexpr int kChoiceNo = 1;  // the highlighted choice of questions that risk the user's file

// The directory refuses the copy beside the file: asks once whether to write over the file
// itself, naming what that risks.
bool UserAllowsWriteInPlace(const std::string& path) {
  std::string name = KitVisibleText(NamePart(path));
  std::string title = "The directory of " + name + " does not allow a new file beside it.\n" +
                      "Write over " + name + " itself? If that fails part way (a full disk,\n" +
                      "a power cut), " + name + " is lost.";
  return AskChoice(title, YesNoChoices(), -1, -1, PopupBorder::SingleDoubleShadow, kChoiceNo) == 1;
}

// Saves to path and reports a failure once: nothing more after a disk prompt the user aborted
// (the user has seen it). The engine's code.
ErrorCode SaveAndReport(const std::string& path) {
  ErrorCode result = SaveWorkingFile(path, {UserAllowsWriteInPlace});
  if (result != ErrorCode::None && result != ErrorCode::Cancelled && !RecoverFromCriticalAbort()) ReportError(result);
  return result;
}

// The "." that starts the file name's extension; a leading "." (a hidden file) starts none.
size_t ExtensionDot(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == 0 ? std::string::npos : dot;
}

bool HasExtension(const std::string& path) { return ExtensionDot(NamePart(path)) != std::string::npos; }

// The file-name dialog: one text field editing the typed name.
KitWindow* CreateFileNameDialog() {
  KitWindow* dialog = KitCreateWindow(3, 1, 1, 40, 0x70, 0x07, KitBorder::Single);
  KitPrint(dialog, "File name: @f[###########################]",
           {KitWithPrompt(KitTextField(&gTypedName), kSaveAsHint)});
  SetHelpPlace(dialog, {"Save As: the name to save under", nullptr});
  return dialog;
}

enum class NameAnswer { Save, AskAgain, Cancel };

// Before a converted copy replaces its original: what will be lost, with "no" chosen unless the
// user moves to "yes".
bool UserReplacesOriginal(const std::string& path) {
  const CopyOrigin& origin = WorkingDocument().ConvertedFrom;
  std::string title = WrapWords("Replace the original " + KitVisibleText(NamePart(path)) + " with this copy?", 64) +
                      "\n" + WrapWords(CopyKeepsWords(origin.source, origin.choice, "This copy"), 64);
  return AskChoice(title, {"    yes               ", "    no        "}, 3, 3, PopupBorder::SingleDoubleShadow, 1) == 1;
}

// Works out the full path from what was typed and asks before replacing an existing file.
NameAnswer CheckTypedName() {
  SessionState& s = Session;
  gTypedName = TrimmedTypedName(gTypedName);
  bool named = !NamePart(gTypedName).empty();  // not empty, not a bare directory
  if (named && !HasExtension(gTypedName)) gTypedName += std::string(".") + ExtensionOf(s.CurrentFormat.fileKind);
  bool valid = MakeFullPath(gTypedName);
  if (RecoverFromCriticalAbort()) return NameAnswer::Cancel;
  bool exists = valid && FileExists(gTypedName);
  if (RecoverFromCriticalAbort()) return NameAnswer::Cancel;
  if (!named || !valid || StatPath(gTypedName).isDirectory) {
    ShowMessage("Not a valid path.", 3, 3);
    return NameAnswer::AskAgain;
  }
  if (exists && ReplacesConvertedOriginal(gTypedName)) {
    return UserReplacesOriginal(gTypedName) ? NameAnswer::Save : NameAnswer::AskAgain;
  }
  if (exists) {
    // Where the name is a link, the question names the file that will really be replaced.
    std::string target = ReplacedPath(gTypedName);
    std::string title = "Overwrite existing file?";
    if (target != gTypedName) {
      title += '\n';
      title += KitVisibleText(target);
    }
    int answer = AskChoice(title, {"    yes               ", "    no        "}, 3, 3,
                           PopupBorder::SingleDoubleShadow, 0);
    if (answer != 1) return NameAnswer::AskAgain;
  }
  return NameAnswer::Save;
}

// Save writes over the file it opened or last saved: when another program has changed that
// file since, asks first. True to go on. A file that is itself the working file is not written.
bool ReplaceIfChanged(const std::string& path) {
  if (!ChangedSinceSeen(path) || path == WorkingDocument().WorkingFilePath || SameFile(path, WorkingDocument().WorkingFilePath)) return true;
  std::string name = KitVisibleText(NamePart(path));
  std::string title = QuestionTitle(name + " was changed by another program since it was opened.", "Replace it?");
  return AskChoice(title, YesNoChoices(), -1, -1, PopupBorder::SingleDoubleShadow, kChoiceNo) == 1;
}

}  // namespace

std::string WithKindExtension(const std::string& path, int kind) {
  std::string directory = DirectoryPart(path);
  std::string name = NamePart(path);
  size_t dot = ExtensionDot(name);
  if (dot != std::string::npos) {
    if (SameLetters(name.substr(dot + 1), ExtensionOf(kind))) return path;
    name.erase(dot);
  }
  return directory + name + "." + ExtensionOf(kind);
}

int SaveAction(int) {
  SessionState& s = Session;
  const Document& doc = WorkingDocument();
  s.SaveCancelled = 0;
  if (doc.DisplayName.empty() || doc.SaveAsFirst != 0 || !ReplaceIfChanged(doc.DisplayName)) {
    SaveAsAction(0);
  } else {
    ErrorCode saved = SaveAndReport(doc.DisplayName);
    if (saved != ErrorCode::None && saved != ErrorCode::Cancelled) ShowMessage("Unable to save file.", 3, 3);
    if (saved != ErrorCode::None) SaveAsAction(0);
  }
  ChooseCommand(CmdSave);
  return CmdSave;
}

int SaveAsAction(int) {
  SessionState& s = Session;
  const Document& doc = WorkingDocument();
  s.SaveCancelled = 0;
  gTypedName = doc.DisplayName.empty() ? "" : WithKindExtension(doc.DisplayName, s.CurrentFormat.fileKind);
  KitWindow* dialog = CreateFileNameDialog();
  for (;;) {
    KitPaint(dialog);
    NameAnswer answer = KitRun(dialog) == 0 ? NameAnswer::Cancel : CheckTypedName();
    if (answer == NameAnswer::Cancel) {
      s.SaveCancelled = 1;
      break;
    }
    if (answer == NameAnswer::AskAgain) continue;
    ChangeToDirectoryOf(gTypedName);
    if (SaveAndReport(gTypedName) == ErrorCode::None) {
      NoteSavedUnderNewName(gTypedName);
      break;
    }
  }
  KitDestroyWindow(dialog);
  if (NameShowsInTitle(doc.DisplayName)) RetitleStatusPanel("Sonitrek  " + NamePart(doc.DisplayName));
  ChooseCommand(CmdSaveAs);
  return CmdSaveAs;
}

int SaveChangesPrompt() {
  if (WorkingDocument().Modified == 0) return 0;
  int answer = AskChoice("Save changes?", {"    yes           ", "    no            "}, -1, -1,
                         PopupBorder::SingleDoubleShadow, 0);
  if (answer == 0) return 1;
  if (answer == 2) return 0;
  SaveAction(9);
  return Session.SaveCancelled;
}
