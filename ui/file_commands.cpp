#include "ui/file_commands.h"

#include <string>
#include <vector>

#include <memory>

#include "audio/transport.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_keys.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "soundfile/file_kind.h"
#include "soundfile/paths.h"
#include "ui/file_browser.h"
#include "ui/main_screen.h"
#include "ui/messages.h"
#include "ui/save.h"

namespace {

constexpr int64_t kRedrawMs = 250;  // the box is brought up to date at least this often
constexpr int64_t kKeyPollMs = 100;  // how often typed keys are looked at

// The please-wait box of one conversion: redrawn when the figure changes or every kRedrawMs.
// Keys typed meanwhile are read without waiting, one every kKeyPollMs from the start; Escape
// cancels, other keys are dropped.
class ProgressBox {
 public:
  bool Show(int percent) {
    int64_t now = TickMilliseconds();
    if (polledAt_ < 0) polledAt_ = now;
    if (percent != shown_ || now - drawnAt_ >= kRedrawMs) {
      ShowPleaseWait(true, ProgressText(percent));
      shown_ = percent;
      drawnAt_ = now;
    }
    if (now - polledAt_ < kKeyPollMs) return true;
    polledAt_ = now;
    return !(KitKeyWaiting() && KitCancelKey(KitReadKey()));
  }

 private:
  int shown_ = -1;
  int64_t drawnAt_ = 0;
  int64_t polledAt_ = -1;
};

}  // namespace

int AskMultiChunkChoice(int verdict, bool loadAsIs) {
  const std::vector<std::string>& all = MultiChunkPromptChoices();
  if (loadAsIs) return AskChoice(MultiChunkPromptText(verdict), all);
  int answer = AskChoice(MultiChunkPromptText(verdict), {all[0], all[2]});
  return answer == 2 ? MultiChunkDoNotLoad : answer;
}

const std::string& ImportPromptText() {
  static const std::string text = "This file is in a format that Sonitrek does not edit.\nDo you want to convert a copy of it?";
  return text;
}

const std::vector<std::string>& ImportPromptChoices() {
  static const std::vector<std::string> choices = {" yes (convert a copy)            ",
                                                   " cancel (do NOT load this file)  "};
  return choices;
}

std::string ImportRefusalText(ImportCheck why, const ImportSource& source) {
  if (why == ImportCheck::TooManyChannels) {
    return " This file has " + std::to_string(source.channels) +
           " channels.\n Sonitrek edits mono and stereo files only. ";
  }
  return " This file's sample rate is " + std::to_string(source.sampleRate) + " Hz.\n Sonitrek plays and edits " +
         std::to_string(kImportLowestRate) + " to " + std::to_string(kImportHighestRate) + " Hz only. ";
}

std::string ProgressText(int percent) { return " Please wait... " + std::to_string(percent) + "% "; }

OpenQuestions ScreenOpenQuestions() {
  OpenQuestions questions;
  questions.multiChunk = AskMultiChunkChoice;
  questions.import = [] { return AskChoice(ImportPromptText(), ImportPromptChoices()) == 1; };
  questions.refuse = [](ImportCheck why, const ImportSource& source) { ShowMessage(ImportRefusalText(why, source)); };
  auto box = std::make_shared<ProgressBox>();
  questions.progress = [box](int percent) { return box->Show(percent); };
  return questions;
}

void OpenSoundFile(const std::string& name) { ReportError(OpenSoundFileWith(name, ScreenOpenQuestions())); }

namespace {

// Every file in the work directory that the program opens (a pattern without an extension);
// the browser's format entry narrows it to one kind.
std::string StartPattern() { return Session.WorkDir + "*"; }

// Runs the browser from the work directory. Afterwards the kind the user may have switched to
// is the kind of new files, and the working file's record has its own kind back.
int BrowseForFile(std::string& path) {
  int16_t workingKind = Session.CurrentFormat.fileKind;
  StopTransport();
  CloseMainScreen();
  path = StartPattern();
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
