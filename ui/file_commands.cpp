#include "ui/file_commands.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <memory>

#include "audio/transport.h"
#include "edit/save_file.h"
#include "platform/clock.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_keys.h"
#include "platform/layouts/sound_header.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "soundfile/file_kind.h"
#include "soundfile/paths.h"
#include "ui/copy_words.h"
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

namespace {

constexpr size_t kQuestionCells = 64;  // the rows of the import question are wrapped at this
// The most channels a choice box lists: one of them fits a terminal of 24 rows.
constexpr int kMostChannelsListed = 20;

// A choice box's entry: the text between blanks.
std::string Entry(const std::string& text) {
  std::string entry(1, ' ');
  entry += text;
  entry += ' ';
  return entry;
}

std::string StreamEntry(const SourceStream& s, size_t number) {
  std::string entry =
      std::to_string(number) + ": " + s.codec + ", " + std::to_string(s.sampleRate) + " Hz, " + ChannelWords(s.channels);
  if (!s.language.empty()) entry += ", " + s.language;
  if (!s.title.empty()) entry += " (" + s.title + ")";
  return Entry(KitVisibleText(entry));
}

// A choice box of the numbers 1..channels but skip (0-based; -1 for none): the chosen channel,
// -1 on Escape.
int AskChannel(const std::string& title, int channels, int skip) {
  std::vector<std::string> entries;
  std::vector<int> numbers;
  for (int c = 0; c < channels; ++c) {
    if (c == skip) continue;
    entries.push_back(Entry(std::to_string(c + 1)));
    numbers.push_back(c);
  }
  int answer = AskChoice(title, entries);
  return answer == 0 ? -1 : numbers[size_t(answer - 1)];
}

}  // namespace

std::string ImportPromptText(const ImportSource& source, size_t stream) {
  const SourceStream& s = source.streams.at(stream);
  ImportChoice asIs;
  asIs.stream = stream;
  std::string keeps = CopyKeepsWords(source, asIs);
  if (s.channels > 2) {
    std::string dropped = CopyDropsWords(source);
    keeps = "Sonitrek edits mono and stereo files: a copy can mix the " + std::to_string(s.channels) +
            " channels down" + (s.channels <= kMostChannelsListed ? " or take two of them" : "") +
            (dropped.empty() ? "." : ", but not " + dropped + ".");
  }
  return WrapWords("This file is " + SourceFormatWords(source, s) + ".", kQuestionCells) + "\n" +
         WrapWords(keeps, kQuestionCells) + "\nDo you want to convert a copy of it?";
}

const std::vector<std::string>& ImportPromptChoices(int channels) {
  static const std::vector<std::string> choices = {" yes (convert a copy)            ",
                                                   " cancel (do NOT load this file)  "};
  static const std::vector<std::string> manyChannels = {" stereo: mix all channels down   ",
                                                        " mono: mix all channels down     ",
                                                        " two channels, chosen by number  ",
                                                        " cancel (do NOT load this file)  "};
  return channels > 2 ? manyChannels : choices;
}

bool AskImportChoice(const ImportSource& source, ImportChoice& choice) {
  choice = {};
  if (source.streams.size() > 1) {
    std::vector<std::string> entries;
    for (size_t i = 0; i < source.streams.size(); ++i) entries.push_back(StreamEntry(source.streams[i], i + 1));
    int answer = AskChoice("This file holds " + std::to_string(source.streams.size()) +
                               " audio streams.\nWhich one do you want to open?",
                           entries);
    if (answer == 0) return false;
    choice.stream = size_t(answer - 1);
  }
  const int channels = source.streams.at(choice.stream).channels;
  std::vector<std::string> choices = ImportPromptChoices(channels);
  bool listed = channels <= kMostChannelsListed;
  if (channels > 2 && !listed) choices.erase(choices.begin() + 2);  // no list of them would fit
  int answer = AskChoice(ImportPromptText(source, choice.stream), choices);
  if (channels <= 2) return answer == 1;
  if (!listed && answer == 3) return false;
  switch (answer) {
    case 1: choice.take = ChannelTake::StereoMix; return true;
    case 2: choice.take = ChannelTake::MonoMix; return true;
    case 3: break;
    default: return false;
  }
  choice.take = ChannelTake::TwoChannels;
  choice.first = AskChannel("Which channel goes to the left?", channels, -1);
  if (choice.first < 0) return false;
  choice.second = AskChannel("Which channel goes to the right?", channels, choice.first);
  return choice.second >= 0;
}

std::string ImportRefusalText(ImportCheck, const ImportSource& source) {
  uint32_t highest = source.refusedKind == FileKindVoc ? kHighestVocRate : kImportHighestRate;
  return " This file's sample rate is " + std::to_string(source.refusedRate) + " Hz.\n Sonitrek plays and edits " +
         std::to_string(kImportLowestRate) + " to " + std::to_string(highest) + " Hz only. ";
}

std::string ProgressText(int percent) { return " Please wait... " + std::to_string(percent) + "% "; }

OpenQuestions ScreenOpenQuestions() {
  OpenQuestions questions;
  questions.multiChunk = AskMultiChunkChoice;
  questions.import = AskImportChoice;
  questions.refuse = [](ImportCheck why, const ImportSource& source) { ShowMessage(ImportRefusalText(why, source)); };
  questions.progress = ScreenConversionProgress();
  return questions;
}

ConversionProgress ScreenConversionProgress() {
  auto box = std::make_shared<ProgressBox>();
  return [box](int percent) { return box->Show(percent); };
}

void OpenSoundFile(const std::string& name) { ReportError(OpenSoundFileWith(name, ScreenOpenQuestions())); }

namespace {

// Every file in the work directory that the program opens (a pattern without an extension);
// the browser's format entry narrows it to one kind.
std::string StartPattern() { return Session.WorkDir + "*"; }

// Runs the browser from the work directory. Afterwards the kind the user may have switched to
// is the kind of new files, and the working file's record has its own kind back.
int BrowseForFile(std::string& path, BrowseFor purpose) {
  int16_t workingKind = Session.CurrentFormat.fileKind;
  StopTransport();
  CloseMainScreen();
  path = StartPattern();
  int chosen = FileBrowser(path, purpose);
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

// Deletes the file, telling the user which file stayed and why when it cannot go.
void DeleteAndReport(const std::string& path) {
  if (DeleteUserFile(path) == ErrorCode::None) return;
  ShowMessage(" Cannot delete " + NamePart(path) + ": " + std::strerror(errno) + " ");
}

}  // namespace

void OpenFileCommand() {
  if (SaveChangesPrompt() != 0) return;
  std::string path;
  if (BrowseForFile(path, BrowseFor::Open) == 0) {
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
  if (BrowseForFile(path, BrowseFor::Delete) != 0) {
    if (UserConfirmsDelete(path)) DeleteAndReport(path);
    StopTransport();
  }
  ShowMainScreen();
}
