// The file of the sound devices chosen in Setup, beside dstk.cfg: what it keeps, what of a
// file found there is taken, and how it is replaced.
#include "soundfile/device_choice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "session/session_state.h"
#include "support/test_files.h"

namespace {

// Points the session at a temporary directory, so that saves and loads in a test touch no real
// configuration. The choice travels through Session.OutputDevice and Session.InputDevice: a test
// sets them and saves, or writes the file itself, then loads and looks at what they have become.
class DeviceChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSessionState();
    Session.ConfigPath = dir / "dstk.cfg";
  }
  void TearDown() override { ResetSessionState(); }

  static Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
  // Reads the fixed name in the test's directory, not DeviceChoicePath(), so it still finds the
  // earlier file after a test has moved ConfigPath elsewhere.
  std::string Saved() {
    Bytes bytes = ReadFileBytes(dir / "sound-devices");
    return std::string(bytes.begin(), bytes.end());
  }

  ScopedTempDir dir;
};

TEST_F(DeviceChoiceTest, TheFileLivesBesideTheConfiguration) {
  EXPECT_EQ(DeviceChoicePath(), dir / "sound-devices");
  // Only the path is worked out from this directory; nothing is saved there.
  Session.ConfigPath = "/home/someone/.config/sonitrek/dstk.cfg";
  EXPECT_EQ(DeviceChoicePath(), "/home/someone/.config/sonitrek/sound-devices");
}

// The 255-byte name is the longest taken, as one of 256 bytes is refused on loading. The input "="
// is written as "input==", so the line must be split at its first equals sign.
TEST_F(DeviceChoiceTest, WhatIsSavedComesBack) {
  struct Case {
    std::string output, input;
  } cases[] = {
      {"USB Audio, Analog Stereo", "Monitor of Built-in Audio"},
      {"", "Mikrofon für Aufnahmen"},
      {"Second", ""},
      {"", ""},
      {std::string(255, 'x'), "="},
  };
  for (const Case& c : cases) {
    Session.OutputDevice = c.output;
    Session.InputDevice = c.input;
    ASSERT_TRUE(SaveDeviceChoice()) << c.output;
    // The line breaks on both sides make this match a whole line. An empty choice must therefore
    // be written as "output=" with nothing after it, not left out.
    EXPECT_NE(Saved().find("\noutput=" + c.output + "\n"), std::string::npos) << Saved();
    EXPECT_NE(Saved().find("\ninput=" + c.input + "\n"), std::string::npos) << Saved();
    // Without these values a load that did nothing would pass, since the saved names would still
    // be in the session.
    Session.OutputDevice = "stale";
    Session.InputDevice = "stale";
    LoadDeviceChoice();
    EXPECT_EQ(Session.OutputDevice, c.output);
    EXPECT_EQ(Session.InputDevice, c.input);
  }
  // Replaced by a new file each time: nothing else is left in the directory.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"sound-devices"}));
}

// A bad name is refused whole rather than shortened, and costs only its own line: after the
// 256-byte output, "B" is still taken. Size is judged for the file as a whole: two good lines
// followed by 5000 more bytes give nothing. The strings holding a NUL are built with an explicit
// length, because the constructor from a plain literal would stop at the NUL.
TEST_F(DeviceChoiceTest, OnlyPlausibleNamesAreTakenFromTheFile) {
  struct Case {
    const char* name;
    std::string content;
    std::string output, input;
  } cases[] = {
      {"both", "output=A\ninput=B\n", "A", "B"},
      {"any order, CR LF, comments", "# chosen\r\ninput=B\r\noutput=A\r\n", "A", "B"},
      {"no end of line", "output=A", "A", ""},
      {"the first of two lines", "output=A\noutput=B\n", "A", ""},
      {"keys as written", "OUTPUT=A\n output=B\ninputs=C\n", "", ""},
      {"a control character", "output=A\x1b[2J\ninput=B\x7f\n", "", ""},
      {"a NUL", std::string("output=A\0B\n", 11), "", ""},
      {"a name of 256 bytes", "output=" + std::string(256, 'n') + "\ninput=B\n", "", "B"},
      {"not text", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "", ""},
      {"larger than any choice", "output=A\ninput=B\n" + std::string(5000, '#'), "", ""},
      {"empty", "", "", ""},
  };
  // The session is not reset between cases, so each load must also clear what the last one left.
  // "B" from the second case has to be gone after the third, which has no input line.
  for (const Case& c : cases) {
    WriteFileBytes(dir / "sound-devices", Text(c.content));
    LoadDeviceChoice();
    EXPECT_EQ(Session.OutputDevice, c.output) << c.name;
    EXPECT_EQ(Session.InputDevice, c.input) << c.name;
  }
}

TEST_F(DeviceChoiceTest, WhatIsNotAFileGivesTheDefaults) {
  Session.OutputDevice = Session.InputDevice = "stale";
  LoadDeviceChoice();  // nothing there
  EXPECT_EQ(Session.OutputDevice, "");
  EXPECT_EQ(Session.InputDevice, "");
  // An ordinary blocking open of a FIFO for reading waits until a writer comes. None does here, so
  // such a load would hang the test instead of failing it.
  ASSERT_EQ(mkfifo((dir / "sound-devices").c_str(), 0600), 0);  // opening it must not wait
  Session.OutputDevice = "stale";
  LoadDeviceChoice();
  EXPECT_EQ(Session.OutputDevice, "");
  ASSERT_EQ(unlink((dir / "sound-devices").c_str()), 0);
  ASSERT_EQ(mkdir((dir / "sound-devices").c_str(), 0700), 0);
  Session.OutputDevice = "stale";
  LoadDeviceChoice();
  EXPECT_EQ(Session.OutputDevice, "");
}

TEST_F(DeviceChoiceTest, SavingMakesTheDirectoryAndNeverWritesThroughALink) {
  // Neither "config" nor "sonitrek" exists yet, so the save has to make both levels.
  Session.ConfigPath = dir / "config/sonitrek/dstk.cfg";
  Session.OutputDevice = "Second";
  ASSERT_TRUE(SaveDeviceChoice());
  LoadDeviceChoice();
  EXPECT_EQ(Session.OutputDevice, "Second");

  // A link at the file's name is replaced, and what it led to stays as it was.
  Session.ConfigPath = dir / "dstk.cfg";
  WriteFileBytes(dir / "elsewhere", Text("precious"));
  ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "sound-devices").c_str()), 0);
  ASSERT_TRUE(SaveDeviceChoice());
  EXPECT_EQ(ReadFileBytes(dir / "elsewhere"), Text("precious"));
  struct stat st{};
  // lstat looks at the name itself; stat would follow a link and report a regular file even if the
  // link were still there.
  ASSERT_EQ(lstat((dir / "sound-devices").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(DeviceChoiceTest, ASaveThatCannotBeMadeLeavesTheOldFileAndNothingElse) {
  Session.OutputDevice = "Old";
  ASSERT_TRUE(SaveDeviceChoice());
  std::string before = Saved();
  // The configuration's directory is a file: no directory can be made there.
  WriteFileBytes(dir / "blocked", Text("a file"));
  // The path now runs through a regular file, so the save must fail, while the file saved before
  // lies outside that path and can be compared.
  Session.ConfigPath = dir / "blocked/dstk.cfg";
  Session.OutputDevice = "New";
  EXPECT_FALSE(SaveDeviceChoice());
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"blocked", "sound-devices"}));
}

}  // namespace
