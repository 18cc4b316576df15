// The Setup form: a frame and six one-row field windows. The form runs again, with the values
// as the user left them, while one of its directories is refused.
#include "ui/setup_dialog.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/sound_devices.h"
#include "edit/format_change.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/paths.h"
#include "soundfile/sound_header.h"
#include "ui/messages.h"

namespace {

// What the program can record and open again: WAV files up to 192000 Hz, VOC files up to 48000.
constexpr int32_t kLowestSetupRate = int32_t(kLowestRate);
constexpr int32_t kHighestSetupRate = int32_t(kHighestWavRate);
const char* const kRateRefusal = "Out of range; sample rate:";  // the field adds its range
const char* const kVocRateRefusal = " VOC files take sample rates of 3907 to 48000 Hz. ";
constexpr uint8_t kFrameSelectedAttr = 0x70;
constexpr uint8_t kFieldAttr = 0x70;
constexpr uint8_t kFieldSelectedAttr = 0x07;

// The names of the compression codes, eleven characters each.
constexpr std::array<const char*, 10> kCompressionNames = {
    "None       ", "4 bit      ", "2.6 bit VOC", "2 bit VOC  ", "4 bit ADPCM",
    "4 BIT CCITT", "DVI ADPCM  ", "4 BIT MMA  ", "ALaw       ", "µLaw       "};

const char* const kFileFormatQuestion =
    " Do you want to change the\n file format of the current\n file? ";
const char* const kSampleRateQuestion =
    " Do you want to change the\n sample rate of the current\n file? ";
const std::vector<std::string> kYesNoChoices = {"    yes                     ",
                                                "    no                     ", ""};

// The fields in the order Tab visits them.
enum SetupField {
  FileFormatField,
  SampleRateField,
  TempDirField,
  WorkDirField,
  StereoField,
  BitsField,
  InputDeviceField,
  OutputDeviceField,
  kSetupFieldCount
};

const char* const kSystemDefault = "System default";

// What the form keeps from one pass to the next.
struct SetupAnswers {
  SoundFormat defaultsBefore;  // DefaultFormat as it was before the dialog
  int32_t rate = 0;
  bool convertKind = false;
  bool convertRate = false;
};

// A device field: the driver's names ("" the system default) and the entries the choice list
// shows for them, in the same order; the entry shown.
struct DeviceChoice {
  std::vector<std::string> names;
  std::vector<std::string> entries;
  std::string shown;
};

// One pass of the form: its windows and the values its choice and toggle fields edit.
struct SetupForm {
  KitWindow* frame = nullptr;
  std::array<KitWindow*, kSetupFieldCount> fields{};
  std::string kindText;
  std::string bitsText;
  int16_t stereo = 0;
  DeviceChoice input;
  DeviceChoice output;
};

std::string CompressionName(int16_t code) {
  bool known = code >= 0 && code < static_cast<int16_t>(kCompressionNames.size());
  return known ? kCompressionNames[code] : std::string(11, ' ');
}

// The bit resolution as the choice list spells it (" 8", "16").
std::string BitsText(int16_t bits) {
  std::string text = std::to_string(bits);
  return text.size() < 2 ? " " + text : text;
}

// "System default" and the devices the driver lists, with the chosen one shown (also when it
// is not there now: the choice stays until the user makes another). A comma separates the
// choice list's entries, so it is shown as a semicolon inside a name.
DeviceChoice MakeDeviceChoice(const std::string& chosen, bool capture) {
  DeviceChoice choice;
  choice.names.push_back("");
  for (const std::string& name : SoundDeviceNames(capture)) choice.names.push_back(name);
  size_t at = size_t(std::find(choice.names.begin(), choice.names.end(), chosen) - choice.names.begin());
  if (at == choice.names.size()) choice.names.push_back(chosen);
  for (const std::string& name : choice.names) {
    std::string entry = name.empty() ? kSystemDefault : name;
    std::replace(entry.begin(), entry.end(), ',', ';');
    choice.entries.push_back(entry);
  }
  choice.shown = choice.entries[at];
  return choice;
}

std::string ChoiceList(const DeviceChoice& choice) {
  std::string list;
  for (const std::string& entry : choice.entries) list += (list.empty() ? "" : ",") + entry;
  return list;
}

// The device whose entry is shown.
std::string ChosenDevice(const DeviceChoice& choice) {
  auto entry = std::find(choice.entries.begin(), choice.entries.end(), choice.shown);
  return entry == choice.entries.end() ? std::string() : choice.names[size_t(entry - choice.entries.begin())];
}

KitWindow* FieldWindow(int row, int col, int cols, const std::string& markup,
                       KitBinding binding) {
  KitWindow* w =
      KitCreateWindow(row, col, 1, cols, kFieldAttr, kFieldSelectedAttr, KitBorder::None);
  KitPrint(w, markup, {std::move(binding)});
  return w;
}

// Tab and Shift+Tab go round the fields in SetupField order; other keys are the kit's.
void InstallTabOrder(const std::array<KitWindow*, kSetupFieldCount>& fields) {
  for (int i = 0; i < kSetupFieldCount; ++i) {
    KitWindow* next = fields[(i + 1) % kSetupFieldCount];
    KitWindow* previous = fields[(i + kSetupFieldCount - 1) % kSetupFieldCount];
    KitSetKeyHandler(fields[i], [next, previous](KitWindow*, int key) {
      if (key != kKeyTab && key != kKeyShiftTab) return 0;
      KitMoveTo(key == kKeyTab ? next : previous);
      return 1;
    });
  }
}

void BuildForm(SetupForm& form, SetupAnswers& answers) {
  const SoundFormat& defaults = Session.DefaultFormat;
  form.kindText = defaults.fileKind == FileKindVoc ? "VOC" : "WAV";
  form.bitsText = BitsText(defaults.bitsPerSample);
  form.stereo = defaults.stereo == 1 ? 1 : 0;

  form.frame = KitCreateWindow(1, 1, 21, 76, Session.PanelAttr, kFrameSelectedAttr,
                               KitBorder::SingleDouble);
  KitSetTitle(form.frame, "Setup");
  KitPrint(form.frame, "@p[10,1] Compression: %s",
           {CompressionName(Session.CurrentFormat.compression)});

  auto& f = form.fields;
  // Created in this order so that the File format field, where the form starts, is the first
  // window of the loop and every field takes mouse clicks.
  f[FileFormatField] = FieldWindow(
      3, 3, 30, "File format: @fd2[###########]",
      KitWithPrompt(KitChoiceField(&form.kindText, "WAV,VOC"), "Enter the file format"));
  f[StereoField] = FieldWindow(
      3, 48, 27, " Stereo? @fd2[###]",
      KitWithPrompt(KitYesNoField(&form.stereo), "The space bar toggles."));
  // Six input positions: rates go up to 192000.
  f[SampleRateField] = FieldWindow(
      7, 3, 30, "Sample rate: @fd2[######]",
      KitLongField(&answers.rate, kLowestSetupRate, kHighestSetupRate, kRateRefusal));
  f[BitsField] = FieldWindow(
      7, 48, 27, " Bit resolution: @fd2[##] bits",
      KitWithPrompt(KitChoiceField(&form.bitsText, " 8,16"), "Enter the bit resolution"));
  f[TempDirField] = FieldWindow(15, 3, 43, "Temp Directory: @f[###########################]",
                                KitTextField(&Session.TempDir));
  f[WorkDirField] = FieldWindow(19, 3, 43, "Work Directory: @f[###########################]",
                                KitTextField(&Session.WorkDir));
  form.input = MakeDeviceChoice(Session.InputDevice, true);
  form.output = MakeDeviceChoice(Session.OutputDevice, false);
  const std::string devicePicture = "@fd2[" + std::string(54, '#') + "]";
  f[InputDeviceField] = FieldWindow(
      12, 3, 71, "Input device:  " + devicePicture,
      KitWithPrompt(KitChoiceField(&form.input.shown, ChoiceList(form.input)),
                    "Records and listens; the space bar steps through the inputs."));
  f[OutputDeviceField] = FieldWindow(
      13, 3, 71, "Output device: " + devicePicture,
      KitWithPrompt(KitChoiceField(&form.output.shown, ChoiceList(form.output)),
                    "Plays and auditions; the space bar steps through the outputs."));
  InstallTabOrder(f);

  KitPaint(form.frame);
  for (KitWindow* w : f) KitPaint(w);
}

void CloseForm(SetupForm& form) {
  for (KitWindow* w : form.fields) KitDestroyWindow(w);
  KitDestroyWindow(form.frame);
}

bool AskYes(const char* question) { return AskChoice(question, kYesNoChoices) == 1; }

// Drops the blanks typed around the directory, ends it with "/" and makes it absolute; false
// (after saying so) when it does not exist, or, for the temp directory, when no file can be
// made in it.
bool AcceptDirectory(std::string& dir, bool mustBeWritable, const char* refusal) {
  dir = TrimmedTypedName(dir);
  if (!dir.ends_with('/')) dir += '/';
  if (Session.CriticalAbort) return true;
  if (MakeFullPath(dir) && (!mustBeWritable || IsWritableDirectory(dir))) return true;
  ShowMessage(refusal);
  return false;
}

// Carries out the conversions the user agreed to (under the please-wait box, a failure reported
// here), then takes the rate for new files. After a failed conversion the working file keeps
// its rate, and so does CurrentFormat, which describes it.
void ApplyAnswers(const SetupAnswers& answers, int16_t kind) {
  SoundFormat& current = Session.CurrentFormat;
  uint32_t rate = static_cast<uint32_t>(answers.rate);
  uint32_t oldRate = current.sampleRate;
  // A yes from an earlier pass counts, but a file that already is what was asked for is not
  // written again.
  bool changeKind = answers.convertKind && kind != current.fileKind;
  bool changeRate = answers.convertRate && rate != current.sampleRate;
  bool reportedVoc16 = false;
  Session.DefaultFormat.sampleRate = rate;  // also the rate ChangeSampleRate gives the file
  if (changeKind || changeRate) {
    // Both answers yes: the new kind is written at the new rate, in one conversion.
    if (answers.convertRate) current.sampleRate = rate;
    ShowPleaseWait(true);
    bool done = changeKind ? ChangeFileKind(kind) : ChangeSampleRate();
    if (!done) ReportError(Session.LastError);
    ShowPleaseWait(false);
    if (!done) {
      current.sampleRate = oldRate;
      reportedVoc16 = Session.LastError == ErrVoc16Bit;
    }
  }
  // New recordings in this format would be refused: say so now rather than at Record, and keep
  // the format new files had.
  const SoundFormat& defaults = Session.DefaultFormat;
  if (defaults.fileKind == FileKindVoc && defaults.bitsPerSample == 16) {
    if (!reportedVoc16) ReportError(ErrVoc16Bit);
    Session.DefaultFormat = answers.defaultsBefore;
  }
}

// Takes what one pass of the form holds; true when a directory was refused, so that the form
// must run again.
bool ProcessForm(const SetupForm& form, SetupAnswers& answers) {
  SoundFormat& defaults = Session.DefaultFormat;
  int16_t kind = form.kindText == "VOC" ? FileKindVoc : FileKindWav;
  if (kind != Session.CurrentFormat.fileKind && AskYes(kFileFormatQuestion)) {
    answers.convertKind = true;
  }
  defaults.fileKind = kind;
  defaults.bitsPerSample = static_cast<int16_t>(std::strtol(form.bitsText.c_str(), nullptr, 10));
  defaults.stereo = form.stereo;
  int16_t devices = ChooseSoundDevices(ChosenDevice(form.output), ChosenDevice(form.input));
  if (devices != ErrNone) ReportError(devices);

  bool accepted = AcceptDirectory(Session.TempDir, true, " Not a valid temp directory. ");
  accepted = AcceptDirectory(Session.WorkDir, false, " Not a valid work directory. ") && accepted;
  if (!Session.CriticalAbort && accepted) ChangeToDirectoryOf(Session.WorkDir);
  if (Session.CriticalAbort) {
    Session.CriticalAbort = 0;
    return !accepted;
  }
  if (!accepted) return true;
  if (kind == FileKindVoc && !RateIsValid(FileKindVoc, uint32_t(answers.rate))) {
    ShowMessage(kVocRateRefusal);
    return true;
  }

  bool rateDiffers = static_cast<uint32_t>(answers.rate) != Session.CurrentFormat.sampleRate;
  if (rateDiffers && AskYes(kSampleRateQuestion)) answers.convertRate = true;
  ApplyAnswers(answers, kind);
  return false;
}

// One pass: build, run (however the user leaves it, the values are taken), process, close.
bool RunFormPass(SetupAnswers& answers) {
  SetupForm form;
  BuildForm(form, answers);
  KitRun(form.fields[FileFormatField]);
  bool again = ProcessForm(form, answers);
  CloseForm(form);
  return again;
}

}  // namespace

void SetupDialog() {
  SoundFormat& current = Session.CurrentFormat;
  if (current.compression < 0) current.compression = CompressionNone;
  SetupAnswers answers;
  answers.defaultsBefore = Session.DefaultFormat;
  Session.DefaultFormat = current;
  // New files and recordings are always written uncompressed.
  Session.DefaultFormat.compression = CompressionNone;
  answers.rate = static_cast<int32_t>(Session.DefaultFormat.sampleRate);
  while (RunFormPass(answers)) {
  }
}
