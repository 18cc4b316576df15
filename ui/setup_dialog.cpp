// The Setup form: a frame and eight one-row field windows. The form runs again, with the values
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
#include "platform/layouts/sound_header.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/paths.h"
#include "ui/help.h"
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

// The fields, in the order Tab visits them (the order of kSetupFields).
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
  SetupField focus = FileFormatField;  // where the next pass starts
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
  SetupAnswers* answers = nullptr;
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

KitBinding DeviceBinding(DeviceChoice& choice, const char* hint) {
  return KitWithPrompt(KitChoiceField(&choice.shown, ChoiceList(choice)), hint);
}

int16_t KindOfText(const std::string& text) { return text == "VOC" ? FileKindVoc : FileKindWav; }

// The rate field takes the rates of the kind the File format field shows.
KitBinding RateBinding(SetupForm& form) {
  int32_t highest = KindOfText(form.kindText) == FileKindVoc ? int32_t(kHighestVocRate) : kHighestSetupRate;
  std::string hint = "Enter a rate from " + std::to_string(kLowestSetupRate) + " to " + std::to_string(highest) + " Hz";
  return KitWithPrompt(KitLongField(&form.answers->rate, kLowestSetupRate, highest, kRateRefusal), hint);
}

constexpr const char* kRateMarkup = "Sample rate: @fd2[######]";  // six positions: up to 192000

// The rate field is printed again when the File format field is left, so that its range and
// hint follow the kind.
KitBinding KindBinding(SetupForm& form) {
  KitBinding choice = KitWithPrompt(KitChoiceField(&form.kindText, "WAV,VOC"), "Enter the file format");
  return KitWithLeaveHook(choice, [&form] {
    KitWindow* rate = form.fields[SampleRateField];
    KitClear(rate);
    KitPrint(rate, kRateMarkup, {RateBinding(form)});
    return 0;
  });
}

// One field of the form: its window's place and width, its picture, and its binding. Tab goes
// round the fields in the order of this table; a field is added by a row (and its SetupField).
struct SetupFieldRow {
  SetupField field;
  int row, col, cols;
  const char* markup;
  KitBinding (*binding)(SetupForm& form);
};

const SetupFieldRow kSetupFields[] = {
    {FileFormatField, 3, 3, 30, "File format: @fd2[###########]", KindBinding},
    {SampleRateField, 7, 3, 30, kRateMarkup, RateBinding},
    {TempDirField, 15, 3, 43, "Temp Directory: @f[###########################]",
     [](SetupForm&) { return KitWithPrompt(KitTextField(&Session.TempDir), "An existing directory you can write to"); }},
    {WorkDirField, 19, 3, 43, "Work Directory: @f[###########################]",
     [](SetupForm&) {
       return KitWithPrompt(KitTextField(&Session.WorkDir), "An existing directory: File > Open starts there");
     }},
    {StereoField, 3, 48, 27, " Stereo? @fd2[###]",
     [](SetupForm& form) { return KitWithPrompt(KitYesNoField(&form.stereo), "The space bar toggles."); }},
    {BitsField, 7, 48, 27, " Bit resolution: @fd2[##] bits",
     [](SetupForm& form) {
       return KitWithPrompt(KitChoiceField(&form.bitsText, " 8,16"), "Enter the bit resolution");
     }},
    // 54 positions: a device's name as the sound system gives it.
    {InputDeviceField, 12, 3, 71, "Input device:  @fd2[######################################################]",
     [](SetupForm& form) {
       return DeviceBinding(form.input, "Records and listens; the space bar steps through the inputs.");
     }},
    {OutputDeviceField, 13, 3, 71, "Output device: @fd2[######################################################]",
     [](SetupForm& form) {
       return DeviceBinding(form.output, "Plays and auditions; the space bar steps through the outputs.");
     }},
};
static_assert(std::size(kSetupFields) == kSetupFieldCount, "one row for every field");

// The keys of the form besides the kit's: its key handler dispatches from this table, the help
// reads it.
struct SetupKey {
  std::array<int, 2> keys;
  int step;  // +1 the next field in Tab order, -1 the previous one
  const char* what;
};
constexpr SetupKey kSetupKeys[] = {
    {{kKeyTab, kKeyDown}, 1, "next field"},
    {{kKeyShiftTab, kKeyUp}, -1, "previous field"},
};

// Tab, Shift+Tab, Up and Down go round the fields in table order; other keys are the kit's.
void InstallFieldKeys(const SetupForm& form) {
  for (size_t i = 0; i < std::size(kSetupFields); ++i) {
    std::array<KitWindow*, 2> neighbours = {form.fields[kSetupFields[(i + 1) % kSetupFieldCount].field],
                                            form.fields[kSetupFields[(i + kSetupFieldCount - 1) % kSetupFieldCount].field]};
    KitSetKeyHandler(form.fields[kSetupFields[i].field], [neighbours](KitWindow*, int key) {
      for (const SetupKey& k : kSetupKeys) {
        if (key != k.keys[0] && key != k.keys[1]) continue;
        KitMoveTo(neighbours[k.step > 0 ? 0 : 1]);
        return 1;
      }
      return 0;
    });
  }
}

std::vector<HelpSection> SetupHelp(KitWindow*) {
  HelpSection keys{"Keys of Setup", {}};
  for (const SetupKey& k : kSetupKeys) keys.lines.push_back(KeysHelp(k.keys, k.what));
  const int enter[] = {kKeyEnter}, escape[] = {kKeyEscape};
  keys.lines.push_back(KeysHelp(enter, "check the directories and take the values (a changed file format or rate "
                                       "asks whether the working file is converted)"));
  keys.lines.push_back(KeysHelp(escape, "leave Setup with nothing changed"));
  return {keys};
}

void BuildForm(SetupForm& form, SetupAnswers& answers) {
  const SoundFormat& defaults = Session.DefaultFormat;
  form.answers = &answers;
  form.kindText = defaults.fileKind == FileKindVoc ? "VOC" : "WAV";
  form.bitsText = BitsText(defaults.bitsPerSample);
  form.stereo = defaults.stereo == 1 ? 1 : 0;
  form.input = MakeDeviceChoice(Session.InputDevice, true);
  form.output = MakeDeviceChoice(Session.OutputDevice, false);

  form.frame = KitCreateWindow(1, 1, 21, 76, Session.PanelAttr, kFrameSelectedAttr,
                               KitBorder::SingleDouble);
  KitSetTitle(form.frame, "Setup");
  KitPrint(form.frame, "@p[10,1] Compression: %s",
           {CompressionName(Session.CurrentFormat.compression)});

  // The field where the pass starts is created first: the loop takes mouse clicks in the
  // windows created from its start window on.
  std::vector<const SetupFieldRow*> order;
  for (const SetupFieldRow& entry : kSetupFields) {
    if (entry.field == answers.focus) order.insert(order.begin(), &entry);
    else order.push_back(&entry);
  }
  for (const SetupFieldRow* entry : order) {
    KitWindow* w = KitCreateWindow(entry->row, entry->col, 1, entry->cols, kFieldAttr, kFieldSelectedAttr, KitBorder::None);
    form.fields[entry->field] = w;
    SetHelpPlace(w, {"Setup", SetupHelp});
  }
  for (const SetupFieldRow& entry : kSetupFields) KitPrint(form.fields[entry.field], entry.markup, {entry.binding(form)});
  InstallFieldKeys(form);

  KitPaint(form.frame);
  for (KitWindow* w : form.fields) KitPaint(w);
}

void CloseForm(SetupForm& form) {
  for (KitWindow* w : form.fields) KitDestroyWindow(w);
  KitDestroyWindow(form.frame);
}

bool AskYes(const char* question) { return AskChoice(question, kYesNoChoices) == 1; }

// Why a directory that the form refuses cannot be taken, in words that follow its name.
std::string RefusalReason(const std::string& dir, bool mustBeWritable) {
  std::string path = dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
  FileStatus status = StatPath(path);
  if (!status.exists) return "does not exist";
  if (!status.isDirectory) return "is not a directory";
  if (!IsExistingDirectoryPart(dir)) return "cannot be opened";
  return mustBeWritable ? "is not writable" : "cannot be used";
}

// Drops the blanks typed around the directory, ends it with "/" and makes it absolute; false
// (after saying so, with the directory and why) when it does not exist, or, for the temp
// directory, when no file can be made in it.
bool AcceptDirectory(std::string& dir, bool mustBeWritable, const char* refusal) {
  dir = TrimmedTypedName(dir);
  if (!dir.ends_with('/')) dir += '/';
  if (Session.CriticalAbort) return true;
  if (MakeFullPath(dir) && (!mustBeWritable || IsWritableDirectory(dir))) return true;
  if (Session.CriticalAbort) return true;
  constexpr int kNameCells = 60;
  ShowMessage(std::string(refusal) + "\n " + KitTextEnd(dir, kNameCells) + " " + RefusalReason(dir, mustBeWritable) +
              ". ");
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
    ErrorCode failure = changeKind ? ChangeFileKind(kind) : ChangeSampleRate();
    if (failure != ErrorCode::None) ReportError(failure);
    ShowPleaseWait(false);
    if (failure != ErrorCode::None) {
      current.sampleRate = oldRate;
      reportedVoc16 = failure == ErrorCode::Voc16Bit;
    }
  }
  // New recordings in this format would be refused: say so now rather than at Record, and keep
  // the format new files had.
  const SoundFormat& defaults = Session.DefaultFormat;
  if (defaults.fileKind == FileKindVoc && defaults.bitsPerSample == 16) {
    if (!reportedVoc16) ReportError(ErrorCode::Voc16Bit);
    Session.DefaultFormat = answers.defaultsBefore;
  }
}

// Takes what one pass of the form holds; true when a directory or the rate was refused, so that
// the form must run again (answers.focus then names the refused field).
bool ProcessForm(const SetupForm& form, SetupAnswers& answers) {
  SoundFormat& defaults = Session.DefaultFormat;
  int16_t kind = KindOfText(form.kindText);
  if (kind != Session.CurrentFormat.fileKind && AskYes(kFileFormatQuestion)) {
    answers.convertKind = true;
  }
  defaults.fileKind = kind;
  defaults.bitsPerSample = static_cast<int16_t>(std::strtol(form.bitsText.c_str(), nullptr, 10));
  defaults.stereo = form.stereo;
  ErrorCode devices = ChooseSoundDevices(ChosenDevice(form.output), ChosenDevice(form.input));
  if (devices != ErrorCode::None) ReportError(devices);

  bool tempAccepted = AcceptDirectory(Session.TempDir, true, " Not a valid temp directory. ");
  bool workAccepted = AcceptDirectory(Session.WorkDir, false, " Not a valid work directory. ");
  bool accepted = tempAccepted && workAccepted;
  if (!Session.CriticalAbort && accepted) ChangeToDirectoryOf(Session.WorkDir);
  if (Session.CriticalAbort) {
    Session.CriticalAbort = 0;
    return !accepted;
  }
  if (!accepted) {
    answers.focus = tempAccepted ? WorkDirField : TempDirField;
    return true;
  }
  if (kind == FileKindVoc && !RateIsValid(FileKindVoc, uint32_t(answers.rate))) {
    ShowMessage(kVocRateRefusal);
    answers.focus = SampleRateField;
    return true;
  }

  bool rateDiffers = static_cast<uint32_t>(answers.rate) != Session.CurrentFormat.sampleRate;
  if (rateDiffers && AskYes(kSampleRateQuestion)) answers.convertRate = true;
  ApplyAnswers(answers, kind);
  return false;
}

// What Escape leaves as it was: the values of the session when the dialog opened.
struct SetupStart {
  SoundFormat defaults;
  std::string tempDir, workDir;
};

enum class PassEnd { Done, Again, Left };

// One pass: build, run, and take the values (Enter) or leave (Escape), close.
PassEnd RunFormPass(SetupAnswers& answers) {
  SetupForm form;
  BuildForm(form, answers);
  bool confirmed = KitRun(form.fields[answers.focus]) != 0;
  PassEnd end = !confirmed ? PassEnd::Left : ProcessForm(form, answers) ? PassEnd::Again : PassEnd::Done;
  CloseForm(form);
  return end;
}

}  // namespace

void SetupDialog() {
  SoundFormat& current = Session.CurrentFormat;
  if (current.compression < 0) current.compression = CompressionNone;
  SetupStart start{Session.DefaultFormat, Session.TempDir, Session.WorkDir};
  SetupAnswers answers;
  answers.defaultsBefore = Session.DefaultFormat;
  Session.DefaultFormat = current;
  // New files and recordings are always written uncompressed.
  Session.DefaultFormat.compression = CompressionNone;
  answers.rate = static_cast<int32_t>(Session.DefaultFormat.sampleRate);
  PassEnd end = PassEnd::Again;
  while (end == PassEnd::Again) end = RunFormPass(answers);
  if (end == PassEnd::Left) {  // Escape: everything as it was when the dialog opened
    Session.DefaultFormat = start.defaults;
    Session.TempDir = start.tempDir;
    Session.WorkDir = start.workDir;
  }
}
