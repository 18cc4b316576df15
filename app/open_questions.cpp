#include "app/open_questions.h"

#include <memory>

#include "app/messages.h"
#include "platform/clock.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_keys.h"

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
    return !(KitKeyWaiting() && KitReadKey() == kKeyEscape);
  }

 private:
  int shown_ = -1;
  int64_t drawnAt_ = 0;
  int64_t polledAt_ = -1;
};

}  // namespace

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

void OpenSoundFile(const std::string& name) { OpenSoundFileWith(name, ScreenOpenQuestions()); }
