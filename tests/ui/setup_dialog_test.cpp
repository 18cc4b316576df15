// The Setup form on the headless kit: what it shows, its Tab order, the rate field's range,
// the directories, the two conversion questions and what is applied afterwards.
#include "ui/setup_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_failure.h"
#include "platform/layouts/sound_format.h"
#include "platform/layouts/sound_header.h"
#include "session/session_state.h"
#include "soundfile/device_choice.h"
#include "soundfile/paths.h"
#include "soundfile/run_files.h"
#include "support/fake_driver.h"
#include "support/headless_kit.h"
#include "support/test_document.h"
#include "support/test_files.h"

namespace {

using QuestionRows = std::array<std::string, 3>;
const QuestionRows kKindQuestion = {" Do you want to change the", " file format of the current",
                                    " file? "};
const QuestionRows kRateQuestion = {" Do you want to change the", " sample rate of the current",
                                    " file? "};
const std::string kYes = "    yes                     ";
const std::string kNo = "    no                     ";

// The screen places of the eight field pictures (the first input position of each).
struct FieldPlace {
  const char* name;
  int row, col;
};
constexpr FieldPlace kFieldPlaces[] = {
    {"File format", 3, 16}, {"Sample rate", 7, 16}, {"Temp Directory", 15, 19},
    {"Work Directory", 19, 19}, {"Stereo", 3, 57}, {"Bit resolution", 7, 65},
    {"Input device", 12, 18},   {"Output device", 13, 18},
};

// Every screen shown while the dialog waited for a key, kept row by row.
class ScreenLog {
 public:
  explicit ScreenLog(std::function<void()> alsoAtEachWait = nullptr) {
    KitSetWaitHook([this, alsoAtEachWait](int, int) {
      if (KitCurrentWindow() == nullptr) return kKeyNone;  // the call at installation
      std::array<std::string, kKitScreenRows> rows;
      for (int r = 0; r < kKitScreenRows; ++r) rows[r] = KitHeadlessRowText(r);
      screens.push_back(rows);
      if (alsoAtEachWait) alsoAtEachWait();
      return kKeyNone;
    });
  }
  ~ScreenLog() { KitSetWaitHook(nullptr); }

  // How many times the text came up: runs of screens that show it on one of their rows.
  int Count(const std::string& text) const { return CountStacked({text}); }

  // The same for texts on rows that follow each other.
  int CountStacked(const std::vector<std::string>& texts) const {
    int n = 0;
    bool before = false;
    for (const auto& rows : screens) {
      bool now = Shows(rows, texts);
      if (now && !before) ++n;
      before = now;
    }
    return n;
  }

  std::vector<std::array<std::string, kKitScreenRows>> screens;

 private:
  static bool Shows(const std::array<std::string, kKitScreenRows>& rows,
                    const std::vector<std::string>& texts) {
    for (size_t r = 0; r + texts.size() <= rows.size(); ++r) {
      bool all = true;
      for (size_t i = 0; i < texts.size() && all; ++i) {
        all = rows[r + i].find(texts[i]) != std::string::npos;
      }
      if (all) return true;
    }
    return false;
  }
};

int EntriesIn(const std::string& directory) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (!IsRunFileName(entry.path().filename().string())) ++n;
  return n;
}

Bytes FormatBytes(const SoundFormat& f) {
  Bytes out(kSoundFormatBytes);
  EncodeSoundFormat(f, out.data());
  return out;
}

SoundFormat Format(uint32_t rate, int16_t bits, int16_t stereo, int16_t kind,
                   int16_t compression = 0) {
  SoundFormat f;
  f.sampleRate = rate;
  f.bitsPerSample = bits;
  f.stereo = stereo;
  f.fileKind = kind;
  f.compression = compression;
  return f;
}

class SetupDialogTest : public HeadlessKitTest {
 protected:
  void SetUp() override {
    HeadlessKitTest::SetUp();
    ASSERT_TRUE(MakeDirectories(dir / "temp/"));
    ASSERT_TRUE(MakeDirectories(dir / "work/"));
    ASSERT_TRUE(MakeDirectories(dir / "sound/"));
    StartState();
  }
  // The session as each case starts it: directories and formats.
  void StartState() {
    TestDocument().WorkingHeader.reset();
    ResetSessionState();
    ChangeDirectory(dir.path());
    Session.TempDir = dir / "temp/";
    Session.WorkDir = dir / "work/";
    Session.CurrentFormat = Format(11025, 8, 0, FileKindWav);
    Session.DefaultFormat = Format(44100, 16, 1, FileKindVoc);
  }
  void TearDown() override {
    TestDocument().WorkingHeader.reset();
    ResetSessionState();
    HeadlessKitTest::TearDown();
  }

  // Moves from the File format field to the field with the given place in the Tab order.
  static void TabTo(int field) {
    for (int i = 0; i < field; ++i) KitHeadlessPushKey(kKeyTab);
  }
  // Types over the value of the field under the cursor (the first key replaces it).
  static void Type(const std::string& text) { KitHeadlessPushText(text); }

  ScopedCurrentDirectory cwd;
  ScopedTempDir dir;
};

// --- What the form shows ------------------------------------------------------------------

TEST_F(SetupDialogTest, ShowsTheFrameTheFieldsAndTheCompressionOfTheWorkingFile) {
  Session.CurrentFormat = Format(22050, 16, 1, FileKindWav, CompressionMuLaw);
  Session.WorkDir = "/";
  std::vector<std::string> shown;
  std::vector<uint8_t> attrs;
  LookWhenKeysRunOut([&] {
    shown = {Text(0, 0, 3),   Text(0, 36, 5),  Text(22, 75, 3), Text(11, 2, 25),
             Text(3, 3, 30),  Text(3, 48, 27), Text(7, 3, 30),  Text(7, 48, 27),
             Text(19, 3, 43), Text(kKitPromptRow, 0, 22)};
    attrs = {Attr(5, 5), Attr(7, 3), Attr(3, 16)};
  });
  SetupDialog();
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "┌──", "Setup", "══╝", " Compression: µLaw       ",
                       "File format: WAV" + std::string(14, ' '),
                       " Stereo? Yes" + std::string(15, ' '),
                       "Sample rate: 22050" + std::string(12, ' '),
                       " Bit resolution: 16 bits   ",
                       "Work Directory: /" + std::string(26, ' '),
                       "Enter the file format "}));
  // The frame in the panel colour, the fields in the pop-up colour, the field under the
  // cursor with the two nibbles swapped.
  EXPECT_EQ(attrs, (std::vector<uint8_t>{0x17, 0x70, 0x07}));
}

TEST_F(SetupDialogTest, CompressionNamesByCode) {
  struct Case {
    int16_t code;
    std::string shown;
    int16_t codeAfter;
  } cases[] = {
      {0, "None       ", 0}, {1, "4 bit      ", 1}, {2, "2.6 bit VOC", 2}, {3, "2 bit VOC  ", 3},
      {4, "4 bit ADPCM", 4}, {5, "4 BIT CCITT", 5}, {6, "DVI ADPCM  ", 6}, {7, "4 BIT MMA  ", 7},
      {8, "ALaw       ", 8}, {9, "µLaw       ", 9}, {-3, "None       ", 0},
  };
  for (const Case& c : cases) {
    Session.CurrentFormat.compression = c.code;
    std::string shown;
    LookWhenKeysRunOut([&] { shown = Text(11, 16, 11); });
    SetupDialog();
    EXPECT_EQ(shown, c.shown) << c.code;
    EXPECT_EQ(Session.CurrentFormat.compression, c.codeAfter) << c.code;
  }
}

// Tab and Shift+Tab go round the fields in their order, and so do Down and Up.
TEST_F(SetupDialogTest, TabAndShiftTabGoRoundTheFieldsInTheirOrder) {
  for (auto [forward, back] : {std::pair{kKeyTab, kKeyShiftTab}, std::pair{kKeyDown, kKeyUp}}) {
    std::vector<std::string> visited;
    ScreenLog log([&] {
      for (const FieldPlace& p : kFieldPlaces) {
        if (Attr(p.row, p.col) == 0x07) visited.push_back(p.name);
      }
    });
    for (int i = 0; i < 8; ++i) KitHeadlessPushKey(forward);
    for (int i = 0; i < 8; ++i) KitHeadlessPushKey(back);
    KitHeadlessPushKey(kKeyEscape);
    SetupDialog();
    EXPECT_EQ(visited, (std::vector<std::string>{
                           "File format", "Sample rate", "Temp Directory", "Work Directory", "Stereo",
                           "Bit resolution", "Input device", "Output device", "File format",
                           "Output device", "Input device", "Bit resolution", "Stereo",
                           "Work Directory", "Temp Directory", "Sample rate", "File format"}))
        << forward;
  }
}

// --- The sound devices ---------------------------------------------------------------------

class SetupDevicesTest : public SetupDialogTest {
 protected:
  void SetUp() override {
    SetupDialogTest::SetUp();
    Session.DriverPresent = 1;
    Session.ConfigPath = dir / "config/dstk.cfg";
    driver.outputNames = {"Built-in Audio", "USB Audio, Analog Stereo"};
    driver.inputNames = {"Monitor of Built-in Audio", "Headset Microphone"};
  }
  static constexpr int kInputTab = 6;
  static constexpr int kOutputTab = 7;
  std::string InputRow() { return Text(12, 3, 71); }
  std::string OutputRow() { return Text(13, 3, 71); }
  static std::string Row(const std::string& label, const std::string& shown) {
    std::string row = label + shown;
    return row + std::string(71 - std::u32string(row.begin(), row.end()).size(), ' ');
  }

  FakeDriver driver;
};

TEST_F(SetupDevicesTest, TheDeviceFieldsOfferTheSystemDefaultFirstAndSayWhatTheyAreFor) {
  std::vector<std::string> shown;
  TabTo(kInputTab);
  LookWhenKeysRunOut([&] { shown = {InputRow(), OutputRow(), Text(kKitPromptRow, 0, 61)}; });
  SetupDialog();
  EXPECT_EQ(shown, (std::vector<std::string>{
                       Row("Input device:  ", "System default"), Row("Output device: ", "System default"),
                       "Records and listens; the space bar steps through the inputs. "}));
}

TEST_F(SetupDevicesTest, ChoosingDevicesHandsThemToTheDriverAndKeepsThem) {
  std::vector<std::string> stepped;
  TabTo(kInputTab);
  KitHeadlessPushKeys({kKeySpace, kKeySpace, kKeyTab, kKeySpace, kKeySpace});
  // A comma separates the choice list's entries: inside a name it shows as a semicolon.
  LookWhenKeysRunOut([&] { stepped = {InputRow(), OutputRow()}; }, kKeyEnter);
  SetupDialog();
  EXPECT_EQ(stepped, (std::vector<std::string>{Row("Input device:  ", "Headset Microphone"),
                                               Row("Output device: ", "USB Audio; Analog Stereo")}));
  EXPECT_EQ(Session.OutputDevice, "USB Audio, Analog Stereo");
  EXPECT_EQ(Session.InputDevice, "Headset Microphone");
  ASSERT_EQ(driver.chosenDevices.size(), 1u);
  EXPECT_EQ(driver.chosenDevices[0], (std::pair<std::string, std::string>{"USB Audio, Analog Stereo", "Headset Microphone"}));
  Session.OutputDevice = Session.InputDevice = "";
  LoadDeviceChoice();
  EXPECT_EQ(Session.OutputDevice, "USB Audio, Analog Stereo");
  EXPECT_EQ(Session.InputDevice, "Headset Microphone");

  // Space goes round: past the last device comes the system default again.
  TabTo(kOutputTab);
  KitHeadlessPushKeys({kKeySpace, kKeyEnter});
  SetupDialog();
  EXPECT_EQ(Session.OutputDevice, "");
  EXPECT_EQ(Session.InputDevice, "Headset Microphone");
}

TEST_F(SetupDevicesTest, LeavingWithoutAChangeWritesNothing) {
  Session.OutputDevice = "Built-in Audio";
  for (int key : {kKeyEscape, kKeyEnter}) {
    KitHeadlessPushKey(key);
    SetupDialog();
    EXPECT_EQ(Session.OutputDevice, "Built-in Audio");
    EXPECT_TRUE(driver.chosenDevices.empty());
    EXPECT_FALSE(StatPath(DeviceChoicePath()).exists);
  }
}

TEST_F(SetupDevicesTest, AChosenDeviceThatIsNotThereStaysShownUntilAnotherIsChosen) {
  Session.InputDevice = "USB Microphone";
  std::string shown;
  LookWhenKeysRunOut([&] { shown = InputRow(); }, kKeyEnter);
  SetupDialog();
  EXPECT_EQ(shown, Row("Input device:  ", "USB Microphone"));
  EXPECT_EQ(Session.InputDevice, "USB Microphone");
  TabTo(kInputTab);
  KitHeadlessPushKeys({kKeySpace, kKeyEnter});
  SetupDialog();
  EXPECT_EQ(Session.InputDevice, "");
}

TEST_F(SetupDevicesTest, WithoutADriverOnlyTheSystemDefaultIsOffered) {
  Session.DriverPresent = 0;
  std::string shown;
  TabTo(kOutputTab);
  KitHeadlessPushKeys({kKeySpace, kKeySpace});
  LookWhenKeysRunOut([&] { shown = OutputRow(); }, kKeyEnter);
  SetupDialog();
  EXPECT_EQ(shown, Row("Output device: ", "System default"));
  EXPECT_EQ(Session.OutputDevice, "");
}

// --- Leaving at once ---------------------------------------------------------------------

TEST_F(SetupDialogTest, EnterAtOnceTakesTheWorkingFilesFormatAndMakesTheWorkDirectoryCurrent) {
  Session.CurrentFormat = Format(22050, 16, 1, FileKindWav);
  for (int i = 0; i < 6; ++i) Session.CurrentFormat.driverReserved[i] = uint8_t(0xA0 + i);
  Session.DefaultFormat = Format(8000, 8, 0, FileKindVoc);
  Bytes before = FormatBytes(Session.CurrentFormat);
  ScreenLog log;
  KitHeadlessPushKey(kKeyEnter);
  SetupDialog();
  EXPECT_EQ(FormatBytes(Session.DefaultFormat), before);
  EXPECT_EQ(FormatBytes(Session.CurrentFormat), before);
  EXPECT_EQ(CurrentDirectory(), dir / "work/");
  EXPECT_EQ(Session.TempDir, dir / "temp/");
  EXPECT_EQ(Session.WorkDir, dir / "work/");
  EXPECT_EQ(log.Count(kKindQuestion[1]), 0);
  EXPECT_EQ(log.Count(kRateQuestion[1]), 0);
  EXPECT_EQ(KitHeadlessKeysLeft(), 0);
}

// Escape (or Ctrl+C) leaves Setup with every value as it was when it opened, whatever the
// fields hold: nothing is asked, checked, converted or made current.
TEST_F(SetupDialogTest, EscapeLeavesEverythingAsItWas) {
  for (int leaveKey : {kKeyEscape, KitCharKey(0x03)}) {
    StartState();
    Bytes defaults = FormatBytes(Session.DefaultFormat), current = FormatBytes(Session.CurrentFormat);
    ScreenLog log;
    KitHeadlessPushKey(kKeySpace);  // WAV -> VOC
    TabTo(1);
    Type("22050");
    KitHeadlessPushKey(kKeyTab);
    Type("gone");
    KitHeadlessPushKey(kKeyTab);
    Type("sound");
    KitHeadlessPushKey(leaveKey);
    SetupDialog();
    EXPECT_EQ(FormatBytes(Session.DefaultFormat), defaults) << leaveKey;
    EXPECT_EQ(FormatBytes(Session.CurrentFormat), current) << leaveKey;
    EXPECT_EQ(Session.TempDir, dir / "temp/") << leaveKey;
    EXPECT_EQ(Session.WorkDir, dir / "work/") << leaveKey;
    EXPECT_EQ(CurrentDirectory(), dir.path()) << leaveKey;
    EXPECT_EQ(log.Count(kKindQuestion[1]), 0) << leaveKey;
    EXPECT_EQ(log.Count("Not a valid"), 0) << leaveKey;
    EXPECT_EQ(KitHeadlessKeysLeft(), 0) << leaveKey;
  }
}

TEST_F(SetupDialogTest, NewFilesAreNeverGivenTheWorkingFilesCompression) {
  Session.CurrentFormat = Format(8000, 8, 0, FileKindWav, CompressionALaw);
  KitHeadlessPushKey(kKeyEnter);
  SetupDialog();
  EXPECT_EQ(Session.DefaultFormat.compression, CompressionNone);
  EXPECT_EQ(Session.DefaultFormat.sampleRate, 8000u);
  EXPECT_EQ(Session.CurrentFormat.compression, CompressionALaw);
}

// --- The fields ----------------------------------------------------------------------------

TEST_F(SetupDialogTest, StereoAndBitResolutionGoToTheFormatForNewFiles) {
  TabTo(4);
  KitHeadlessPushKey(kKeySpace);  // Stereo: No -> Yes
  KitHeadlessPushKey(kKeyTab);
  Type("1");  // Bit resolution: 16
  KitHeadlessPushKey(kKeyEnter);
  SetupDialog();
  EXPECT_EQ(Session.DefaultFormat.stereo, 1);
  EXPECT_EQ(Session.DefaultFormat.bitsPerSample, 16);
  EXPECT_EQ(Session.CurrentFormat.stereo, 0);
  EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 8);
}

TEST_F(SetupDialogTest, RateFieldRefusesRatesOutsideItsRangeAndKeepsTheCursor) {
  for (const char* typed : {"3906", "192001"}) {
    ScreenLog log;
    TabTo(1);
    Type(typed);
    KitHeadlessPushKey(kKeyTab);  // refused: the cursor stays in the rate field
    for (int i = 0; i < 6; ++i) KitHeadlessPushKey(kKeyBackspace);
    Type("8000");
    KitHeadlessPushKey(kKeyEnter);
    KitHeadlessPushKeys({kKeyDown, kKeyEnter});  // no, do not change the working file
    SetupDialog();
    EXPECT_EQ(log.Count("Out of range; sample rate: (3907,192000)"), 1) << typed;
    EXPECT_EQ(Session.DefaultFormat.sampleRate, 8000u) << typed;
    EXPECT_EQ(Session.CurrentFormat.sampleRate, 11025u) << typed;
    EXPECT_EQ(KitHeadlessKeysLeft(), 0) << typed;
  }
}

TEST_F(SetupDialogTest, RateFieldTakesTheEndsOfItsRange) {
  for (uint32_t rate : {3907u, 192000u}) {
    ScreenLog log;
    TabTo(1);
    Type(std::to_string(rate));
    KitHeadlessPushKey(kKeyTab);  // on to the Temp Directory field
    KitHeadlessPushKey(kKeyEnter);
    KitHeadlessPushKeys({kKeyDown, kKeyEnter});  // no
    SetupDialog();
    EXPECT_EQ(log.Count("Out of range"), 0) << rate;
    EXPECT_EQ(log.Count(kRateQuestion[1]), 1) << rate;
    EXPECT_EQ(Session.DefaultFormat.sampleRate, rate);
    EXPECT_EQ(Session.CurrentFormat.sampleRate, 11025u);
  }
  // All six digits of the highest rate are shown when the cursor is elsewhere.
  Session.CurrentFormat.sampleRate = 192000;
  std::string shown;
  LookWhenKeysRunOut([&] { shown = Text(7, 3, 20); });
  SetupDialog();
  EXPECT_EQ(shown, "Sample rate: 192000 ");
}

TEST_F(SetupDialogTest, EscapeFromARefusedRateKeepsTheRateItHad) {
  TabTo(1);
  Type("60");
  KitHeadlessPushKey(kKeyEscape);
  ScreenLog log;
  SetupDialog();
  EXPECT_EQ(Session.DefaultFormat.sampleRate, 44100u);  // as before the dialog
  EXPECT_EQ(log.Count(kRateQuestion[1]), 0);
}

// The rate field takes the rates of the kind the File format field shows, and its prompt says
// which: VOC files go up to 48000 Hz, WAV files up to 192000.
TEST_F(SetupDialogTest, TheRateFieldsRangeAndHintFollowTheFileFormat) {
  struct Case {
    bool voc;
    const char* hint;
    const char* refusal;
  } cases[] = {
      {false, "Enter a rate from 3907 to 192000 Hz", "Out of range; sample rate: (3907,192000)"},
      {true, "Enter a rate from 3907 to 48000 Hz", "Out of range; sample rate: (3907,48000)"},
  };
  for (const Case& c : cases) {
    StartState();
    ScreenLog log;
    if (c.voc) KitHeadlessPushKey(kKeySpace);  // WAV -> VOC
    TabTo(1);
    Type("192001");
    KitHeadlessPushKey(kKeyTab);  // refused: the cursor stays
    for (int i = 0; i < 6; ++i) KitHeadlessPushKey(kKeyBackspace);
    Type("48001");
    KitHeadlessPushKey(kKeyTab);  // a WAV rate, refused for VOC
    KitHeadlessPushKey(kKeyEscape);
    SetupDialog();
    EXPECT_GE(log.Count(c.hint), 1) << c.hint;
    EXPECT_EQ(log.Count(c.refusal), c.voc ? 2 : 1) << c.hint;
  }
}

// --- The directories ----------------------------------------------------------------------

TEST_F(SetupDialogTest, DirectoriesAreStoredAbsoluteWithATrailingSlash) {
  struct Case {
    std::string typedTemp, typedWork, storedTemp, storedWork;
  } cases[] = {
      {"sound", "work", dir / "sound/", dir / "work/"},
      {"./sound/../temp/", dir / "sound", dir / "temp/", dir / "sound/"},
      {dir / "work//", "/", dir / "work/", "/"},
      // blanks typed around a name are not part of it
      {"  sound  ", " " + dir / "work" + " ", dir / "sound/", dir / "work/"},
      {"temp/  ", "  work/", dir / "temp/", dir / "work/"},
  };
  for (const Case& c : cases) {
    ChangeDirectory(dir.path());
    TabTo(2);
    Type(c.typedTemp);
    KitHeadlessPushKey(kKeyTab);
    Type(c.typedWork);
    KitHeadlessPushKey(kKeyEnter);
    ScreenLog log;
    SetupDialog();
    EXPECT_EQ(Session.TempDir, c.storedTemp) << c.typedTemp;
    EXPECT_EQ(Session.WorkDir, c.storedWork) << c.typedWork;
    EXPECT_EQ(CurrentDirectory(), c.storedWork);
    EXPECT_EQ(log.Count("Not a valid"), 0);
  }
}

TEST_F(SetupDialogTest, TildeMeansTheHomeDirectory) {
  const char* saved = std::getenv("HOME");
  std::string old = saved ? saved : "";
  setenv("HOME", (dir / "sound").c_str(), 1);
  TabTo(3);
  Type("~");
  KitHeadlessPushKey(kKeyEnter);
  SetupDialog();
  setenv("HOME", old.c_str(), 1);
  EXPECT_EQ(Session.WorkDir, dir / "sound/");
  EXPECT_EQ(CurrentDirectory(), dir / "sound/");
}

// A refused directory: its message names the typed directory and why, the form comes back as
// the user left it, with the cursor in the refused field.
TEST_F(SetupDialogTest, ARefusedDirectoryIsNamedAndTheFormComesBackOnItsField) {
  WriteFileBytes(dir / "plain", Bytes{1});
  struct Case {
    int field;
    std::string typed;
    std::vector<std::string> message;
    std::string* stored;
    FieldPlace place;
  } cases[] = {
      {2, "gone", {" Not a valid temp directory. ", " " + dir / "gone/" + " does not exist. "}, &Session.TempDir,
       kFieldPlaces[2]},
      {3, "gone", {" Not a valid work directory. ", " " + dir / "gone/" + " does not exist. "}, &Session.WorkDir,
       kFieldPlaces[3]},
      {2, "plain", {" Not a valid temp directory. ", " " + dir / "plain/" + " is not a directory. "},
       &Session.TempDir, kFieldPlaces[2]},
      {3, "plain/deeper", {" Not a valid work directory. ", " " + dir / "plain/deeper/" + " does not exist. "},
       &Session.WorkDir, kFieldPlaces[3]},
  };
  for (const Case& c : cases) {
    StartState();
    std::vector<std::string> kindShown;   // the File format field of every screen
    std::vector<uint8_t> refusedFieldAttr;  // the refused field's first cell on every screen
    ScreenLog log([&] {
      kindShown.push_back(Text(3, 16, 3));
      refusedFieldAttr.push_back(Attr(c.place.row, c.place.col));
    });
    KitHeadlessPushKey(kKeySpace);  // WAV -> VOC
    TabTo(c.field);
    Type(c.typed);
    KitHeadlessPushKey(kKeyEnter);
    KitHeadlessPushKeys({kKeyDown, kKeyEnter});  // no, keep the working file as it is
    KitHeadlessPushKey(kKeyEnter);                // Ok under the refusal
    // The second pass starts in the refused field: typing replaces its value.
    Type("sound");
    KitHeadlessPushKey(kKeyEnter);
    KitHeadlessPushKeys({kKeyDown, kKeyEnter});  // no again
    SetupDialog();
    EXPECT_EQ(log.CountStacked(c.message), 1) << c.typed;
    EXPECT_EQ(log.Count("Not a valid"), 1) << c.typed;
    EXPECT_EQ(log.Count(kKindQuestion[1]), 2) << c.typed;  // asked in both passes
    EXPECT_EQ(*c.stored, dir / "sound/") << c.typed;
    EXPECT_EQ(Session.DefaultFormat.fileKind, FileKindVoc);
    EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
    EXPECT_EQ(KitHeadlessKeysLeft(), 0);
    // The form came back showing VOC, as the user had left it, and on the refused field (its
    // cell in the colour of the field under the cursor) at its first wait after the refusal.
    size_t back = 0;
    for (size_t i = 0; i < log.screens.size(); ++i) {
      for (const std::string& row : log.screens[i]) {
        if (row.find("Not a valid") != std::string::npos) back = i + 1;
      }
    }
    ASSERT_LT(back, kindShown.size());
    EXPECT_EQ(kindShown[back], "VOC");
    EXPECT_EQ(refusedFieldAttr[back], 0x07) << c.typed;
  }
}

// Escape after a refused directory leaves Setup with every value as it was when it opened: the
// typed directories, the kind and the yes to converting the working file are all dropped.
TEST_F(SetupDialogTest, EscapeAfterARefusedDirectoryLeavesEverythingAsItWas) {
  Bytes defaults = FormatBytes(Session.DefaultFormat), current = FormatBytes(Session.CurrentFormat);
  KitHeadlessPushKey(kKeySpace);  // WAV -> VOC
  TabTo(2);
  Type("gone");
  KitHeadlessPushKey(kKeyTab);
  Type("sound");
  KitHeadlessPushKey(kKeyEnter);
  KitHeadlessPushKey(kKeyEnter);   // yes, change the working file's format
  KitHeadlessPushKey(kKeyEnter);   // Ok under the refusal
  KitHeadlessPushKey(kKeyEscape);  // the second pass is left
  ScreenLog log;
  SetupDialog();
  EXPECT_EQ(log.Count(" Not a valid temp directory. "), 1);
  EXPECT_EQ(FormatBytes(Session.DefaultFormat), defaults);
  EXPECT_EQ(FormatBytes(Session.CurrentFormat), current);
  EXPECT_EQ(Session.TempDir, dir / "temp/");
  EXPECT_EQ(Session.WorkDir, dir / "work/");
  EXPECT_EQ(CurrentDirectory(), dir.path());
  EXPECT_EQ(TestDocument().UndoAvailable, 0);  // nothing was converted
  EXPECT_EQ(KitHeadlessKeysLeft(), 0);
}

TEST_F(SetupDialogTest, ARefusedDirectoryIsKeptAbsoluteForTheNextPass) {
  TabTo(2);
  Type("gone");
  KitHeadlessPushKey(kKeyEnter);
  KitHeadlessPushKey(kKeyEnter);   // Ok
  std::string tempDir;  // when the second pass waits for its first key
  LookWhenKeysRunOut([&] { tempDir = Session.TempDir; });
  SetupDialog();
  EXPECT_EQ(tempDir, dir / "gone/");
}

TEST_F(SetupDialogTest, ATempDirectoryWithoutWritePermissionIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write everywhere";
  ASSERT_TRUE(MakeDirectories(dir / "locked/"));
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0555), 0);
  TabTo(2);
  Type("locked");
  KitHeadlessPushKey(kKeyEnter);
  KitHeadlessPushKey(kKeyEnter);  // Ok; back on the Temp Directory field
  Type("temp");
  KitHeadlessPushKey(kKeyEnter);
  ScreenLog log;
  SetupDialog();
  chmod((dir / "locked").c_str(), 0755);
  EXPECT_EQ(log.CountStacked({" Not a valid temp directory. ", " " + dir / "locked/" + " is not writable. "}), 1);
  EXPECT_EQ(Session.TempDir, dir / "temp/");
}

TEST_F(SetupDialogTest, AfterAnAbortedDiskPromptNothingIsCheckedOrApplied) {
  Session.CriticalAbort = kCriticalAbortValue;
  TabTo(1);
  Type("8000");
  KitHeadlessPushKey(kKeyTab);
  Type("gone");
  KitHeadlessPushKey(kKeyEnter);
  ScreenLog log;
  SetupDialog();
  EXPECT_EQ(Session.CriticalAbort, 0);
  EXPECT_EQ(Session.TempDir, "gone/");
  EXPECT_EQ(Session.DefaultFormat.sampleRate, 11025u);
  EXPECT_EQ(log.Count("Not a valid"), 0);
  EXPECT_EQ(log.Count(kRateQuestion[1]), 0);
  EXPECT_EQ(CurrentDirectory(), dir.path());
}

TEST_F(SetupDialogTest, AVocRateAbove48000IsRefusedWithTheRangeAndTheFormComesBack) {
  ScreenLog log;
  TabTo(1);
  Type("96000");                   // a WAV file may have it, a VOC file may not
  KitHeadlessPushKey(kKeyShiftTab);
  KitHeadlessPushKey(kKeySpace);   // WAV -> VOC, with the rate already taken
  KitHeadlessPushKey(kKeyEnter);
  KitHeadlessPushKey(kKeyEscape);  // no to changing the working file's kind
  KitHeadlessPushKey(kKeyEnter);   // Ok under the refusal
  Type("48000");                   // the form came back on the rate field
  KitHeadlessPushKey(kKeyEnter);
  KitHeadlessPushKey(kKeyEscape);
  KitHeadlessPushKey(kKeyEscape);
  SetupDialog();
  EXPECT_EQ(log.Count("VOC files take sample rates of 3907 to 48000 Hz."), 1);
  EXPECT_EQ(Session.DefaultFormat.fileKind, FileKindVoc);
  EXPECT_EQ(Session.DefaultFormat.sampleRate, 48000u);
  EXPECT_EQ(KitHeadlessKeysLeft(), 0);
}

// --- The conversion questions --------------------------------------------------------------

TEST_F(SetupDialogTest, TheQuestionsAndTheirChoices) {
  ScreenLog log;
  KitHeadlessPushKey(kKeySpace);  // WAV -> VOC
  TabTo(1);
  Type("8000");
  KitHeadlessPushKey(kKeyEnter);
  KitHeadlessPushKey(kKeyEscape);  // leaving a question is a no
  KitHeadlessPushKey(kKeyEscape);
  SetupDialog();
  for (const QuestionRows& rows : {kKindQuestion, kRateQuestion}) {
    EXPECT_EQ(log.CountStacked({rows[0], rows[1], rows[2], kYes, kNo}), 1) << rows[1];
  }
  EXPECT_EQ(Session.DefaultFormat.fileKind, FileKindVoc);
  EXPECT_EQ(Session.DefaultFormat.sampleRate, 8000u);
  EXPECT_EQ(FormatBytes(Session.CurrentFormat), FormatBytes(Format(11025, 8, 0, FileKindWav)));
}

TEST_F(SetupDialogTest, ASixteenBitVocFormatForNewFilesIsPointedOutAndNotTaken) {
  Session.CurrentFormat = Format(11025, 16, 0, FileKindWav);
  Session.DefaultFormat = Format(22050, 8, 1, FileKindWav);
  ScreenLog log;
  KitHeadlessPushKey(kKeySpace);  // WAV -> VOC
  KitHeadlessPushKey(kKeyEnter);
  KitHeadlessPushKeys({kKeyDown, kKeyEnter});  // no
  KitHeadlessPushKey(kKeyEnter);               // Ok under the warning
  SetupDialog();
  EXPECT_EQ(log.Count("Cannot use VOC format for 16 bit files"), 1);
  // New files keep the format they had before the dialog: File > New must not make a VOC
  // file that claims 16 bits.
  EXPECT_EQ(FormatBytes(Session.DefaultFormat), FormatBytes(Format(22050, 8, 1, FileKindWav)));
  EXPECT_EQ(KitHeadlessKeysLeft(), 0);
}

// --- Converting the working file ----------------------------------------------------------

// A working file of the user's own: a 44-byte PCM WAV header, mono, 11025 Hz, and 300 data
// bytes (8 bits unless a case writes it again with 16).
class SetupConversionTest : public SetupDialogTest {
 protected:
  void SetUp() override {
    SetupDialogTest::SetUp();
    for (int i = 0; i < 300; ++i) data.push_back(uint8_t(i * 7));
    original = dir / "work/take.wav";
    WriteWorkingFile(8);
  }

  void WriteWorkingFile(int16_t bits) {
    uint32_t blockAlign = uint32_t(bits / 8);
    Bytes wav;
    AppendText(wav, "RIFF");
    AppendLE32(wav, uint32_t(36 + data.size()));
    AppendText(wav, "WAVEfmt ");
    AppendLE32(wav, 16);
    AppendLE16(wav, 1);  // PCM
    AppendLE16(wav, 1);  // mono
    AppendLE32(wav, 11025);
    AppendLE32(wav, 11025 * blockAlign);
    AppendLE16(wav, uint16_t(blockAlign));
    AppendLE16(wav, uint16_t(bits));
    AppendText(wav, "data");
    AppendLE32(wav, uint32_t(data.size()));
    wav.insert(wav.end(), data.begin(), data.end());
    WriteFileBytes(original, wav);
    TestDocument().WorkingFilePath = original;
    TestDocument().KeepWorkingFile = 1;
    Session.CurrentFormat = Format(11025, bits, 0, FileKindWav);
    TestDocument().FileInfo.fileSize = int64_t(wav.size());
    TestDocument().FileInfo.sampleCount = int32_t(data.size() / blockAlign);
    TestDocument().WorkingHeader.reset();
    TestDocument().WorkingHeader = CreateSoundHeader(FileKindWav, 0, false, 11025, bits, 0);
  }

  // Chooses VOC (when toVoc) and types the rate, then leaves the form with Enter.
  static void EnterForm(bool toVoc, const std::string& rate) {
    if (toVoc) KitHeadlessPushKey(kKeySpace);
    TabTo(1);
    Type(rate);
    KitHeadlessPushKey(kKeyEnter);
  }
  static void Answer(bool yes) {
    if (!yes) KitHeadlessPushKey(kKeyDown);
    KitHeadlessPushKey(kKeyEnter);
  }

  // The samples of a VOC file with the extended header: after the 40 header bytes, before
  // the terminator.
  static Bytes VocData(const Bytes& voc) { return Bytes(voc.begin() + 40, voc.end() - 1); }
  // The rate a VOC extended header's type 8 block gives: 256000000 / (65536 - time constant).
  static double VocRate(const Bytes& voc) {
    int constant = voc[30] | (voc[31] << 8);
    return 256000000.0 / (65536 - constant);
  }
  static uint32_t LE32At(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
  }

  void ExpectVocOf(const Bytes& voc, double rate) {
    ASSERT_EQ(voc.size(), 40 + data.size() + 1);
    EXPECT_EQ(std::string(voc.begin(), voc.begin() + 19), "Creative Voice File");
    EXPECT_EQ(voc[26], 8);  // the extended block that carries the rate
    EXPECT_EQ(voc[34], 1);  // the sound block, whose length counts its two leading bytes
    EXPECT_EQ(voc[35] | (voc[36] << 8) | (voc[37] << 16), int(data.size() + 2));
    EXPECT_NEAR(VocRate(voc), rate, rate * 0.01);
    EXPECT_EQ(VocData(voc), data);
    EXPECT_EQ(voc.back(), 0);
  }

  // Exactly one conversion: the user's file became the undo file and the new copy is the only
  // file in the temp directory.
  void ExpectOneConversion() {
    EXPECT_NE(TestDocument().WorkingFilePath, original);
    EXPECT_EQ(DirectoryPart(TestDocument().WorkingFilePath), dir / "temp/");
    EXPECT_EQ(TestDocument().UndoFilePath, original);
    EXPECT_EQ(EntriesIn(dir / "temp/"), 1);
    EXPECT_EQ(TestDocument().Modified, 1);
  }

  void ExpectNoConversion() {
    EXPECT_EQ(TestDocument().WorkingFilePath, original);
    EXPECT_EQ(TestDocument().UndoAvailable, 0);
    EXPECT_EQ(EntriesIn(dir / "temp/"), 0);
    EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
    EXPECT_EQ(Session.CurrentFormat.sampleRate, 11025u);
  }

  Bytes data;
  std::string original;
};

TEST_F(SetupConversionTest, BothAnswersYesConvertOnceToTheNewKindAtTheNewRate) {
  EnterForm(true, "22050");
  Answer(true);  // change the file format
  Answer(true);  // change the sample rate
  SetupDialog();
  ExpectOneConversion();
  ExpectVocOf(ReadFileBytes(TestDocument().WorkingFilePath), 22050);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
  // Read back from the header, whose time constant holds 22050 Hz only to within 1 Hz.
  EXPECT_NEAR(Session.CurrentFormat.sampleRate, 22050, 2);
  EXPECT_EQ(Session.DefaultFormat.sampleRate, 22050u);
  EXPECT_EQ(Session.DefaultFormat.fileKind, FileKindVoc);
  EXPECT_EQ(KitHeadlessKeysLeft(), 0);
}

TEST_F(SetupConversionTest, OnlyTheFileFormatChangesWhenTheRateIsRefused) {
  EnterForm(true, "22050");
  Answer(true);
  Answer(false);
  SetupDialog();
  ExpectOneConversion();
  ExpectVocOf(ReadFileBytes(TestDocument().WorkingFilePath), 11025);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 11025u);
  EXPECT_EQ(Session.DefaultFormat.sampleRate, 22050u);
}

TEST_F(SetupConversionTest, OnlyTheRateChangesWhenTheFormatStays) {
  EnterForm(false, "22050");
  Answer(true);  // the only question: the sample rate
  SetupDialog();
  ExpectOneConversion();
  Bytes wav = ReadFileBytes(TestDocument().WorkingFilePath);
  ASSERT_EQ(wav.size(), 44 + data.size());
  EXPECT_EQ(LE32At(wav, 24), 22050u);  // samples per second
  EXPECT_EQ(LE32At(wav, 28), 22050u);  // bytes per second, one byte a frame
  EXPECT_EQ(LE32At(wav, 40), data.size());
  EXPECT_EQ(Bytes(wav.begin() + 44, wav.end()), data);
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 22050u);
  EXPECT_EQ(KitHeadlessKeysLeft(), 0);
}

TEST_F(SetupConversionTest, AYesGivenInARefusedPassStillCountsAfterALaterNo) {
  KitHeadlessPushKey(kKeySpace);  // WAV -> VOC
  TabTo(2);
  Type("gone");
  KitHeadlessPushKey(kKeyEnter);
  Answer(true);
  KitHeadlessPushKey(kKeyEnter);  // Ok under the refusal; back on the Temp Directory field
  Type("temp");
  KitHeadlessPushKey(kKeyEnter);
  Answer(false);
  SetupDialog();
  ExpectOneConversion();
  ExpectVocOf(ReadFileBytes(TestDocument().WorkingFilePath), 11025);
  EXPECT_EQ(KitHeadlessKeysLeft(), 0);
}

TEST_F(SetupConversionTest, AFileThatAlreadyIsWhatWasAskedForIsNotWrittenAgain) {
  // A yes to VOC in the first pass, then the second pass is set back to WAV and its rate.
  KitHeadlessPushKey(kKeySpace);
  TabTo(1);
  Type("22050");
  KitHeadlessPushKey(kKeyTab);
  Type("gone");
  KitHeadlessPushKey(kKeyEnter);
  Answer(true);
  KitHeadlessPushKey(kKeyEnter);  // Ok under the refusal; back on the Temp Directory field
  Type("temp");
  KitHeadlessPushKeys({kKeyShiftTab, kKeyShiftTab});
  KitHeadlessPushKey(kKeySpace);  // VOC -> WAV
  TabTo(1);
  Type("11025");
  KitHeadlessPushKey(kKeyEnter);
  ScreenLog log;
  SetupDialog();
  ExpectNoConversion();
  EXPECT_EQ(log.Count(kKindQuestion[1]), 1);
  EXPECT_EQ(log.Count(kRateQuestion[1]), 0);
  EXPECT_EQ(Session.DefaultFormat.fileKind, FileKindWav);
  EXPECT_EQ(Session.DefaultFormat.sampleRate, 11025u);
  EXPECT_EQ(KitHeadlessKeysLeft(), 0);
}

TEST_F(SetupConversionTest, AFailedConversionLeavesTheWorkingFileAndItsRate) {
  struct Case {
    const char* what;
    int16_t bits;
    bool toVoc;
    int diskError;
    const char* message;
  } cases[] = {
      {"16 bits to VOC", 16, true, 0, "Cannot use VOC format for 16 bit files"},
      {"disk full, new kind", 8, true, ENOSPC, "No space left on device"},
      {"disk full, new rate", 8, false, ENOSPC, "No space left on device"},
  };
  for (const Case& c : cases) {
    StartState();
    WriteWorkingFile(c.bits);
    EnterForm(c.toVoc, "22050");
    if (c.toVoc) Answer(true);
    Answer(true);
    KitHeadlessPushKey(kKeyEnter);  // Ok under the error
    if (c.diskError) InjectFileFailure(c.diskError, FileCallKind::Write);
    SoundFormat defaultsBefore = Session.DefaultFormat;
    ScreenLog log;
    SetupDialog();
    ClearFileFailure();
    EXPECT_EQ(log.Count(c.message), 1) << c.what;
    ExpectNoConversion();
    EXPECT_EQ(Session.CurrentFormat.bitsPerSample, c.bits) << c.what;
    if (c.bits == 16) {
      // New files cannot be 16-bit VOC files: the format they had before the dialog stays.
      EXPECT_EQ(Session.DefaultFormat.fileKind, defaultsBefore.fileKind) << c.what;
      EXPECT_EQ(Session.DefaultFormat.bitsPerSample, defaultsBefore.bitsPerSample) << c.what;
      EXPECT_EQ(Session.DefaultFormat.sampleRate, defaultsBefore.sampleRate) << c.what;
    } else {
      EXPECT_EQ(Session.DefaultFormat.sampleRate, 22050u) << c.what;
    }
    EXPECT_EQ(KitHeadlessKeysLeft(), 0) << c.what;
  }
}

}  // namespace
