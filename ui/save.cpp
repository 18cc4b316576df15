// Saving the working file under a name: the file-name dialog, "Overwrite existing file?",
// "Save changes?", and the copy or rename that puts the contents in place.
#include "ui/save.h"

#include <strings.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/kit/kit.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/copy_file.h"
#include "soundfile/paths.h"
#include "soundfile/seen_files.h"
#include "soundfile/temp_files.h"
#include "ui/copy_words.h"
#include "ui/help.h"
#include "ui/messages.h"
#include "ui/status_panel.h"

namespace {

// Extensions are added in lower case, as Linux users name their files; names differ by case
// here, so an extension that already names the kind in any case is kept as it is.
const char* const kKindExtensions[] = {"voc", "wav"};

const char* ExtensionOf(int kind) { return kKindExtensions[kind == 0 ? 0 : 1]; }

bool SameLetters(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A failed copy or rename: nothing more to say when a disk prompt was aborted (the user has
// seen it), otherwise the system's message.
int SaveFailed() {
  if (!RecoverFromCriticalAbort()) ReportError(ErrSystem);
  return -1;
}

// Refuses, with its message, a save that would write through another user's link in a shared
// directory (the kernel itself would not follow it) or replace a file the user may not write.
bool SaveTargetAllowed(const std::string& path) {
  std::string target = ReplacedPath(path);
  std::string foreign = ForeignSharedLink(path);
  if (!foreign.empty()) {
    SetErrorWithPath(ErrForeignLink, foreign);
  } else if (IsReadOnlyFile(target)) {
    SetErrorWithPath(ErrReadOnlyFile, target);
  } else {
    return true;
  }
  ReportError(Session.LastError);
  return false;
}

const std::vector<std::string>& YesNoChoices() {
  static const std::vector<std::string> choices = {"    yes           ", "    no            "};
  return choices;
}
constexpr int kChoiceNo = 1;  // the highlighted choice of questions that risk the user's file

// True when a save to target failed (errno says why) only because its directory refuses a new
// file, while the file itself may be written.
bool OnlyTheDirectoryRefuses(const std::string& target) {
  int error = errno;
  bool refused = (error == EACCES || error == EPERM) && StatPath(target).isRegular && !IsReadOnlyFile(target) &&
                 !IsWritableDirectory(DirectoryPart(target));
  errno = error;
  return refused;
}

// The directory refuses the copy beside the file: asks once whether to write over the file
// itself, naming what that risks. 0 when written, kSaveDeclined when the user said no, -1 when
// the write failed (reported).
int WriteInPlaceIfAllowed(const std::string& path) {
  std::string name = KitVisibleText(NamePart(path));
  std::string title = "The directory of " + name + " does not allow a new file beside it.\n" +
                      "Write over " + name + " itself? If that fails part way (a full disk,\n" +
                      "a power cut), " + name + " is lost.";
  if (AskChoice(title, YesNoChoices(), -1, -1, PopupBorder::SingleDoubleShadow, kChoiceNo) != 1) return kSaveDeclined;
  if (!CopyFileInPlace(path, Session.WorkingFilePath)) return SaveFailed();
  return 0;
}

// Moves the temporary working file to path. The rename replaces an existing file at once;
// across file systems the contents are copied beside the target and renamed over it.
int MoveWorkingFileTo(const std::string& path) {
  SessionState& s = Session;
  std::string target = ReplacedPath(path);
  uint32_t mode = SavedFileMode(target);
  // The rename would move whatever stands at the temporary file's name, a link or a pipe put
  // there included, into the user's place: only the program's own file goes.
  FileHandle own = FileOpenRead(s.WorkingFilePath, LinkRuleFor(s.WorkingFilePath));
  if (own == kNoFile) return SaveFailed();
  FileSync(own);  // on the disk before it replaces the old file
  FileClose(own);
  if (FileRename(s.WorkingFilePath, target)) {
    FileSetMode(target, mode);  // a temporary file is private; the saved one is the user's
  } else {
    if (OnlyTheDirectoryRefuses(target)) {
      int written = WriteInPlaceIfAllowed(target);
      if (written != 0) return written;
    } else if (errno != EXDEV || !CopyFile(target, s.WorkingFilePath)) {
      return SaveFailed();
    }
    FileDelete(s.WorkingFilePath);
    if (RecoverFromCriticalAbort()) return -1;
  }
  s.WorkingFilePath = path;
  s.KeepWorkingFile = 1;
  return 0;
}

// The "." that starts the file name's extension; a leading "." (a hidden file) starts none.
size_t ExtensionDot(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == 0 ? std::string::npos : dot;
}

bool HasExtension(const std::string& path) { return ExtensionDot(NamePart(path)) != std::string::npos; }

// The file-name dialog: one text field editing DisplayName.
KitWindow* CreateFileNameDialog() {
  KitWindow* dialog = KitCreateWindow(3, 1, 1, 40, 0x70, 0x07, KitBorder::Single);
  KitPrint(dialog, "File name: @f[###########################]",
           {KitWithPrompt(KitTextField(&Session.DisplayName), kSaveAsHint)});
  SetHelpPlace(dialog, {"Save As: the name to save under", nullptr});
  return dialog;
}

enum class NameAnswer { Save, AskAgain, Cancel };

// True when path is the file the working file was converted from: replacing it with the copy
// loses what the copy did not keep.
bool ReplacesConvertedOriginal(const std::string& path) {
  const std::string& original = Session.ConvertedFrom.path;
  return !original.empty() && (path == original || SameFile(path, original));
}

// Before a converted copy replaces its original: what will be lost, with "no" chosen unless the
// user moves to "yes".
bool UserReplacesOriginal(const std::string& path) {
  const CopyOrigin& origin = Session.ConvertedFrom;
  std::string title = WrapWords("Replace the original " + KitVisibleText(NamePart(path)) + " with this copy?", 64) +
                      "\n" + WrapWords(CopyKeepsWords(origin.source, origin.choice, "This copy"), 64);
  return AskChoice(title, {"    yes               ", "    no        "}, 3, 3, PopupBorder::SingleDoubleShadow, 1) == 1;
}

// Works out the full path from what was typed and asks before replacing an existing file.
NameAnswer CheckTypedName() {
  SessionState& s = Session;
  s.DisplayName = TrimmedTypedName(s.DisplayName);
  bool named = !NamePart(s.DisplayName).empty();  // not empty, not a bare directory
  if (named && !HasExtension(s.DisplayName)) s.DisplayName += std::string(".") + ExtensionOf(s.CurrentFormat.fileKind);
  bool valid = MakeFullPath(s.DisplayName);
  if (RecoverFromCriticalAbort()) return NameAnswer::Cancel;
  bool exists = valid && FileExists(s.DisplayName);
  if (RecoverFromCriticalAbort()) return NameAnswer::Cancel;
  if (!named || !valid || StatPath(s.DisplayName).isDirectory) {
    ShowMessage("Not a valid path.", 3, 3);
    return NameAnswer::AskAgain;
  }
  if (exists && ReplacesConvertedOriginal(s.DisplayName)) {
    return UserReplacesOriginal(s.DisplayName) ? NameAnswer::Save : NameAnswer::AskAgain;
  }
  if (exists) {
    // Where the name is a link, the question names the file that will really be replaced.
    std::string target = ReplacedPath(s.DisplayName);
    std::string title = "Overwrite existing file?";
    if (target != s.DisplayName) {
      title += '\n';
      title += KitVisibleText(target);
    }
    int answer = AskChoice(title, {"    yes               ", "    no        "}, 3, 3,
                           PopupBorder::SingleDoubleShadow, 0);
    if (answer != 1) return NameAnswer::AskAgain;
  }
  return NameAnswer::Save;
}

// After a Save As: the working file now lives under DisplayName. The undo file, when it is an
// earlier state of the same file (not a file opened before it), follows it to the new name.
void SavedUnderNewName(const std::string& previousName) {
  SessionState& s = Session;
  if (s.UndoDisplayName == previousName && s.UndoSaveAsFirst == s.SaveAsFirst) {
    s.UndoDisplayName = s.DisplayName;
    s.UndoSaveAsFirst = 0;
    s.UndoModified = 1;  // the new name holds the saved state, not this earlier one
  }
  s.SaveAsFirst = 0;
  // Once the copy has replaced its original, that file holds nothing more to lose.
  if (ReplacesConvertedOriginal(s.DisplayName)) s.ConvertedFrom = {};
}

// Save writes over the file it opened or last saved: when another program has changed that
// file since, asks first. True to go on. A file that is itself the working file is not written.
bool ReplaceIfChanged(const std::string& path) {
  const SessionState& s = Session;
  if (!ChangedSinceSeen(path) || path == s.WorkingFilePath || SameFile(path, s.WorkingFilePath)) return true;
  std::string name = KitVisibleText(NamePart(path));
  std::string title = QuestionTitle(name + " was changed by another program since it was opened.", "Replace it?");
  return AskChoice(title, YesNoChoices(), -1, -1, PopupBorder::SingleDoubleShadow, kChoiceNo) == 1;
}

// The file at path now holds the working file's state: an undo state under the same name is no
// longer what the disk holds.
void Saved(const std::string& path) {
  SessionState& s = Session;
  s.Modified = 0;
  if (s.UndoDisplayName == path) s.UndoModified = 1;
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

int SaveToPath(const std::string& path) {
  SessionState& s = Session;
  if (path == s.WorkingFilePath || SameFile(path, s.WorkingFilePath)) {
    Saved(path);
    return 0;
  }
  if (!SaveTargetAllowed(path)) return -1;
  bool overUndoFile = !s.UndoFilePath.empty() && (path == s.UndoFilePath || SameFile(path, s.UndoFilePath));
  if (s.KeepWorkingFile) {
    if (!CopyFile(path, s.WorkingFilePath)) {
      if (!OnlyTheDirectoryRefuses(ReplacedPath(path))) return SaveFailed();
      int written = WriteInPlaceIfAllowed(path);
      if (written != 0) return written;
    }
  } else {
    int moved = MoveWorkingFileTo(path);
    if (moved != 0) return moved;
  }
  NoteFileSeen(path);
  if (overUndoFile) {
    // The undo file now holds what was just saved: there is nothing left to go back to.
    s.UndoFilePath.clear();
    s.KeepUndoFile = 0;
    s.UndoAvailable = 0;
  }
  Saved(path);
  return 0;
}

int SaveAction(int) {
  SessionState& s = Session;
  s.SaveCancelled = 0;
  if (s.DisplayName.empty() || s.SaveAsFirst != 0 || !ReplaceIfChanged(s.DisplayName)) {
    SaveAsAction(0);
  } else {
    int saved = SaveToPath(s.DisplayName);
    if (saved == -1) ShowMessage("Unable to save file.", 3, 3);
    if (saved != 0) SaveAsAction(0);
  }
  s.MenuCommand = CmdSave;
  return CmdSave;
}

int SaveAsAction(int) {
  SessionState& s = Session;
  s.SaveCancelled = 0;
  std::string kept = s.DisplayName;
  if (!s.DisplayName.empty()) s.DisplayName = WithKindExtension(s.DisplayName, s.CurrentFormat.fileKind);
  KitWindow* dialog = CreateFileNameDialog();
  for (;;) {
    KitPaint(dialog);
    NameAnswer answer = KitRun(dialog) == 0 ? NameAnswer::Cancel : CheckTypedName();
    if (answer == NameAnswer::Cancel) {
      s.SaveCancelled = 1;
      s.DisplayName = kept;
      break;
    }
    if (answer == NameAnswer::AskAgain) continue;
    ChangeToDirectoryOf(s.DisplayName);
    if (SaveToPath(s.DisplayName) == 0) {
      SavedUnderNewName(kept);
      break;
    }
  }
  KitDestroyWindow(dialog);
  if (NameShowsInTitle(s.DisplayName)) RetitleStatusPanel("Sonitrek  " + NamePart(s.DisplayName));
  s.MenuCommand = CmdSaveAs;
  return CmdSaveAs;
}

int SaveChangesPrompt() {
  if (Session.Modified == 0) return 0;
  int answer = AskChoice("Save changes?", {"    yes           ", "    no            "}, -1, -1,
                         PopupBorder::SingleDoubleShadow, 0);
  if (answer == 0) return 1;
  if (answer == 2) return 0;
  SaveAction(9);
  return Session.SaveCancelled;
}
