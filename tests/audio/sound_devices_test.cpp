// The devices chosen in Setup as the engine hands them to the driver, and what the user is told
// when a chosen one is not there.
#include "audio/sound_devices.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "audio/transport.h"
#include "edit/recording.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/device_choice.h"
#include "support/error_code_print.h"
#include "support/fake_driver.h"
#include "support/popup_watch.h"
#include "support/test_document.h"
#include "support/test_files.h"

namespace {

using Choice = std::pair<std::string, std::string>;

// Each test starts from a reset session with a driver present and two output and two input names
// on the fake driver. The chosen names live in Session and the names that exist live in the
// driver, so a test changes one side and checks what the calls make of the difference.
class SoundDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSessionState();
    Session.DriverPresent = 1;
    // The file of the device choice lies beside this path (blocked/dstk.cfg further down gives
    // blocked/sound-devices), so a path in the temporary directory keeps the user's own choice out
    // of the tests.
    Session.ConfigPath = dir / "dstk.cfg";
    driver.outputNames = {"Built-in Audio", "USB Audio"};
    driver.inputNames = {"Monitor of Built-in Audio", "USB Microphone"};
  }
  void TearDown() override { ResetSessionState(); }

  ScopedTempDir dir;
  FakeDriver driver;
};

TEST_F(SoundDevicesTest, TheDriversNamesAreTheChoices) {
  EXPECT_EQ(SoundDeviceNames(false), driver.outputNames);
  EXPECT_EQ(SoundDeviceNames(true), driver.inputNames);
  // The fake still holds its names here, so the empty list comes from the flag alone.
  Session.DriverPresent = 0;
  EXPECT_TRUE(SoundDeviceNames(false).empty());
}

TEST_F(SoundDevicesTest, AChosenDeviceThatIsNotThereIsToldOnceAndStaysChosen) {
  struct Case {
    const char* name;
    std::string output, input;
    std::string missingOutput, missingInput;  // both empty: nothing told
  } cases[] = {
      {"both there", "USB Audio", "USB Microphone", "", ""},
      {"the system defaults", "", "", "", ""},
      {"the output gone", "HDMI Audio", "USB Microphone", "HDMI Audio", ""},
      {"the input gone", "", "Headset Microphone", "", "Headset Microphone"},
      {"both gone", "HDMI Audio", "Headset Microphone", "HDMI Audio", "Headset Microphone"},
      {"a name only alike", "usb audio", "", "usb audio", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // What was already told is kept in the session, so without this reset a later case could stay
    // silent because of an earlier one. The driver's names are not part of the session and stay.
    ResetSessionState();
    Session.DriverPresent = 1;
    Session.OutputDevice = c.output;
    Session.InputDevice = c.input;
    // "usb audio" counts as missing although "USB Audio" is there, because names are compared
    // exactly, case included. An empty choice means the system default and is not looked up.
    bool told = !c.missingOutput.empty() || !c.missingInput.empty();
    EXPECT_EQ(CheckChosenDevices(), told ? ErrorCode::DeviceMissing : ErrorCode::None);
    if (told) {
      EXPECT_EQ(Session.MissingOutputDevice, c.missingOutput);
      EXPECT_EQ(Session.MissingInputDevice, c.missingInput);
    }
    // The driver's lists have not changed since the first call, so for a missing device None can
    // only come from remembering that the user was told.
    EXPECT_EQ(CheckChosenDevices(), ErrorCode::None) << "told a second time";
    EXPECT_EQ(Session.OutputDevice, c.output);
    EXPECT_EQ(Session.InputDevice, c.input);
  }
}

TEST_F(SoundDevicesTest, WithoutADriverNothingIsCheckedOrHandedOver) {
  Session.DriverPresent = 0;
  // This name is not among the driver's outputs, so with a driver present the check would give
  // DeviceMissing.
  Session.OutputDevice = "HDMI Audio";
  EXPECT_EQ(CheckChosenDevices(), ErrorCode::None);
  UseChosenDevices();
  EXPECT_TRUE(driver.chosenDevices.empty());
}

TEST_F(SoundDevicesTest, ANewChoiceGoesToTheDriverAndTheFile) {
  Session.OutputDevice = "HDMI Audio";
  // This marks the output as told. The DeviceMissing at the end of the test shows that a new
  // choice clears the mark.
  EXPECT_EQ(CheckChosenDevices(), ErrorCode::DeviceMissing);
  EXPECT_EQ(ChooseSoundDevices("USB Audio", "USB Microphone"), ErrorCode::None);
  EXPECT_EQ(driver.chosenDevices, (std::vector<Choice>{{"USB Audio", "USB Microphone"}}));
  // With both names blanked, the values found after loading can only have come from the file.
  Session.OutputDevice = Session.InputDevice = "";
  LoadDeviceChoice();
  EXPECT_EQ(Session.OutputDevice, "USB Audio");
  EXPECT_EQ(Session.InputDevice, "USB Microphone");

  // The same choice again writes nothing; a choice that goes missing later is told again.
  std::filesystem::remove(DeviceChoicePath());
  EXPECT_EQ(ChooseSoundDevices("USB Audio", "USB Microphone"), ErrorCode::None);
  EXPECT_FALSE(std::filesystem::exists(DeviceChoicePath()));
  // An unchanged choice is not handed to the driver again either: the one entry is from the first
  // call.
  EXPECT_EQ(driver.chosenDevices.size(), 1u);
  driver.outputNames = {"Built-in Audio"};
  EXPECT_EQ(CheckChosenDevices(), ErrorCode::DeviceMissing);
  EXPECT_EQ(Session.MissingOutputDevice, "USB Audio");
}

TEST_F(SoundDevicesTest, AChoiceThatCannotBeKeptIsUsedAndTheFileIsNamed) {
  // A plain file stands where the directory would have to be, so nothing can be created below it,
  // whatever rights the test runs with.
  WriteFileBytes(dir / "blocked", Bytes{1});
  Session.ConfigPath = dir / "blocked/dstk.cfg";
  EXPECT_EQ(ChooseSoundDevices("USB Audio", ""), ErrorCode::DeviceChoiceNotKept);
  EXPECT_EQ(Session.LastErrorPath, dir / "blocked/sound-devices");
  // The failed write does not undo the choice: the session and the driver both have it for this
  // run.
  EXPECT_EQ(Session.OutputDevice, "USB Audio");
  EXPECT_EQ(driver.chosenDevices, (std::vector<Choice>{{"USB Audio", ""}}));
}

// Play, Record (arming it listens to the input) and the recording itself tell a missing choice
// before they use the device, and go on on the system default.
TEST_F(SoundDevicesTest, PlayAndRecordTellAMissingChoiceFirstAndGoOn) {
  PopupWatch popups;
  Session.OutputDevice = "HDMI Audio";
  Session.InputDevice = "Headset Microphone";
  TestDocument().WorkingFilePath = dir / "take.wav";
  // StartPlay quietly does nothing with fewer than 10 frames, so the document needs a length
  // before any device is used.
  TestDocument().FileInfo.sampleCount = 11025;
  Session.CurrentFormat.sampleRate = 11025;
  EXPECT_EQ(StartPlay(), ErrorCode::None);
  EXPECT_TRUE(popups.Saw("output: HDMI Audio"));
  EXPECT_TRUE(popups.Saw("input: Headset Microphone"));
  // Both missing devices are told in one popup, hence one wait for two texts.
  EXPECT_EQ(popups.Waits(), 1u);
  EXPECT_EQ(driver.Ops(), (std::vector<std::string>{"setupPlay", "start"}));
  StopTransport();
  EXPECT_EQ(StartPlay(), ErrorCode::None);
  EXPECT_EQ(popups.Waits(), 1u) << "told once";

  StopTransport();
  driver.inputNames = {};
  // Only the input's mark is cleared, so the second popup is about the input; the output stays
  // told.
  Session.InputMissingTold = 0;  // as after another choice in Setup
  ListenToInput(true);
  EXPECT_EQ(popups.Waits(), 2u);
  EXPECT_EQ(driver.monitorOps, (std::vector<std::string>{"listen"}));
}

}  // namespace
