// Edit > Clipboard Info on the headless kit: the information box, the answers, and playing the
// clipboard through the sound driver (SDL's dummy and disk back ends, no sound hardware).
#include "ui/clipboard_info.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "edit/clipboard.h"
#include "platform/file_failure.h"
#include "platform/files.h"
#include "platform/kit/kit_headless.h"
#include "platform/sound/kpl.h"
#include "support/kit_edit_fixture.h"
#include "support/test_document.h"

namespace {

// Row by row as the box shows them, from row 5, column 20 on.
const std::vector<std::string> kDogInfo = {
    " Clipboard Info          ",
    "                         ",
    " From:  DOG.WAV          ",
    " Sample Range: 1000-12025",
    " # Samples:  11025       ",
    " Duration:  1.00         ",
    " Sample Rate:  11025     ",
    " 8 bit   Mono            ",
    "                         ",
    " Play Clipboard?         ",
    "      yes                ",
    "      no                 ",
};

const std::vector<std::string> kPlayBox = {" Playing Clipboard        ",
                                           " Press any key to stop... "};

class ClipboardInfoTest : public KitEditTest {
 protected:
  void SetUp() override {
    KitEditTest::SetUp();
    UseSamples(Format(FileKindWav, 22050, 16, 1), Words({1, 2, 3, 4, 5, 6, 7, 8}));
    Select(1, 3);
    Session.PlayPosition = 1;
  }
  // The clipboard of the examples: frames 1000 to 12025 of an 11025 Hz 8-bit mono DOG.WAV.
  void PutDogClipboard(size_t frames = 11025) {
    PutClipboard(ClipboardFile("DOG.WAV", 1000, int32_t(1000 + frames), 1, 0, 11025, 8, 0, 1, Audible(frames)));
  }
  static Bytes Audible(size_t count) {
    Bytes data(count);
    for (size_t i = 0; i < count; ++i) data[i] = uint8_t(1 + i % 120);  // never silence
    return data;
  }
  void ExpectNothingElseChanged(const Bytes& clipboard, const Bytes& working) {
    EXPECT_EQ(Clipboard(), clipboard);
    EXPECT_EQ(Working(), working);
    EXPECT_EQ(Session.SelectionRange.start, 1);
    EXPECT_EQ(Session.SelectionRange.end, 3);
    EXPECT_EQ(Session.PlayPosition, 1);
    EXPECT_EQ(TestDocument().Modified, 0);
  }
  // Opens the sound driver on one of SDL's back ends without a device.
  void OpenDriver(const char* backend) {
    for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE"}) {
      const char* value = std::getenv(name);
      savedEnvironment.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("SDL_AUDIODRIVER", backend, 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "device.raw").c_str(), 1);
    ASSERT_EQ(KplOpen(0), KplOk);
    Session.DriverPresent = 1;
  }
  void CloseDriver() {
    if (Session.DriverPresent) KplClose();
    Session.DriverPresent = 0;
    for (const auto& [name, value] : savedEnvironment) {
      if (value.has_value()) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    savedEnvironment.clear();
  }
  void TearDown() override {
    CloseDriver();
    KitEditTest::TearDown();
  }
  void ExpectBlankScreen() {
    for (int row = 0; row < kKitScreenRows; ++row) {
      EXPECT_EQ(KitHeadlessRowText(row), std::string(80, ' ')) << "row " << row;
    }
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment;
  static uint8_t DriverActivity() {
    DriverStatus status;
    KplGetStatus(status);
    return status.activity();
  }
};

TEST_F(ClipboardInfoTest, BoxShowsTheHeaderAndAsksWhetherToPlay) {
  PutDogClipboard();
  EXPECT_TRUE(ClipboardInfoCommand());
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_TRUE(SawAt(5, 20, kDogInfo));
  ExpectBlankScreen();
}

TEST_F(ClipboardInfoTest, TheFirstChoiceIsHighlightedAtTheStart) {
  PutDogClipboard();
  uint8_t yes = 0, no = 0, text = 0;
  KitHeadlessSetOutOfKeys([&] {
    yes = KitHeadlessAttr(15, 26);
    no = KitHeadlessAttr(16, 26);
    text = KitHeadlessAttr(8, 26);
    return kKeyEscape;
  });
  ClipboardInfoCommand();
  EXPECT_EQ(yes, 0x07);
  EXPECT_EQ(no, 0x70);
  EXPECT_EQ(text, 0x70);
}

TEST_F(ClipboardInfoTest, TheClipboardsOwnNameAndFormatAreShown) {
  struct Case {
    const char* name;
    int bits, stereo;
    std::vector<std::string> rows;  // from the From row on, at column 20
  } cases[] = {
      {"", 8, 0, {" From:                   "}},
      {"TAKE2.VOC", 16, 1, {" From:  TAKE2.VOC", " Sample Range: 1000-12025"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screens.clear();
    // A working file of the other format: the clipboard's own format is what counts.
    SoundFormat other =
        c.bits == 8 ? Format(FileKindWav, 22050, 16, 1) : Format(FileKindWav, 8000, 8, 0);
    UseSamples(other, Bytes(16, 0x80));
    size_t frameBytes = size_t(c.bits / 8 * (c.stereo + 1));
    PutClipboard(ClipboardFile(c.name, 1000, 12025, 1, 0, 11025, c.bits, c.stereo, 1, Audible(11025 * frameBytes)));
    EXPECT_TRUE(ClipboardInfoCommand());
    EXPECT_TRUE(SawAt(7, 20, c.rows));
    EXPECT_TRUE(SawAt(12, 20, {c.bits == 8 ? " 8 bit   Mono" : " 16 bit   Stereo"}));
  }
}

TEST_F(ClipboardInfoTest, AControlCharacterInTheStoredNameCannotSplitTheBox) {
  PutClipboard(ClipboardFile("A\nB", 0, 10, 0, 0, 11025, 8, 0, 1, Audible(10)));
  EXPECT_TRUE(ClipboardInfoCommand());
  EXPECT_TRUE(SawAt(7, 20, {" From:  A␊B", " Sample Range: 0-10"}));
}

TEST_F(ClipboardInfoTest, WithoutAClipboardTheBoxSaysItIsEmpty) {
  for (bool shortFile : {false, true}) {
    SCOPED_TRACE(shortFile ? "shorter than its header" : "no clipboard file");
    screens.clear();
    if (shortFile) PutClipboard(Bytes(41, 0));
    EXPECT_FALSE(ClipboardInfoCommand());
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(SawAt(5, 20, {" The Clipboard is empty. ",  //
                              "                         ",  //
                              "           Ok            "}));
  }
}

// What another user may leave at the clipboard's name in a shared temp directory: none of it
// is a clipboard, and none of it makes the program wait.
TEST_F(ClipboardInfoTest, WhatTheProgramNeverWritesIsNoClipboard) {
  std::string path = dir / "~STKCLIP.TMP";
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"12 bits, stereo, kind 5, rate 0", ClipboardFile("X", 0, 10, 0, 0, 0, 12, 1, 5, Audible(30))},
      {"12 bits", ClipboardFile("X", 0, 10, 0, 0, 11025, 12, 0, 1, Audible(15))},
      {"three channels", ClipboardFile("X", 0, 10, 0, 0, 11025, 8, 2, 1, Audible(30))},
      {"kind 5", ClipboardFile("X", 0, 10, 0, 0, 11025, 8, 0, 5, Audible(10))},
      {"rate 0", ClipboardFile("X", 0, 10, 0, 0, 0, 8, 0, 1, Audible(10))},
      {"rate 1", ClipboardFile("X", 0, 10, 0, 0, 1, 8, 0, 1, Audible(10))},
      {"VOC at 96000 Hz", ClipboardFile("X", 0, 10, 0, 0, 96000, 8, 0, 0, Audible(10))},
      {"compressed", [] {
         Bytes b = ClipboardFile("X", 0, 10, 0, 0, 11025, 8, 0, 1, Audible(10));
         b[34] = 1;
         return b;
       }()},
      {"a range longer than the data", ClipboardFile("X", 0, 1000, 0, 0, 11025, 8, 0, 1, Audible(10))},
      {"a range shorter than the data", ClipboardFile("X", 0, 5, 0, 0, 11025, 16, 1, 1, Audible(40))},
      {"an end before the start", ClipboardFile("X", 20, 10, 0, 0, 11025, 8, 0, 1, Audible(10))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screens.clear();
    PutClipboard(c.file);
    EXPECT_FALSE(ClipboardInfoCommand());
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(SawAt(5, 20, {" The Clipboard is empty. "}));
    EXPECT_EQ(ClipboardFrameCount(), -1);
  }
  // A pipe (a reader would wait for a writer for ever) and a link to a good clipboard.
  std::remove(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  screens.clear();
  EXPECT_FALSE(ClipboardInfoCommand());
  EXPECT_TRUE(SawAt(5, 20, {" The Clipboard is empty. "}));
  std::remove(path.c_str());
  WriteFileBytes(dir / "elsewhere", ClipboardFile("X", 0, 10, 0, 0, 11025, 8, 0, 1, Audible(10)));
  ASSERT_EQ(symlink((dir / "elsewhere").c_str(), path.c_str()), 0);
  screens.clear();
  EXPECT_FALSE(ClipboardInfoCommand());
  EXPECT_TRUE(SawAt(5, 20, {" The Clipboard is empty. "}));
}

TEST_F(ClipboardInfoTest, NoOrEscapeLeavesEverythingAsItWas) {
  PutDogClipboard();
  Bytes clipboard = Clipboard(), working = Working();
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "no");
    Session.TransportState = TransportPlaying;  // the yes answer would stop it
    if (!escape) KitHeadlessPushKeys({kKeyDown, kKeyEnter});
    EXPECT_TRUE(ClipboardInfoCommand());
    EXPECT_EQ(Session.TransportState, TransportPlaying);
    EXPECT_FALSE(Shown("Playing Clipboard"));
    ExpectNothingElseChanged(clipboard, working);
  }
}

TEST_F(ClipboardInfoTest, WithoutADriverThePlayBoxClosesAtOnce) {
  PutDogClipboard();
  Bytes clipboard = Clipboard(), working = Working();
  Session.TransportState = TransportPlaying;
  KitHeadlessPushKey(kKeyEnter);
  EXPECT_TRUE(ClipboardInfoCommand());
  EXPECT_EQ(Session.TransportState, TransportStopped) << "the transport is stopped before the play";
  EXPECT_EQ(KitHeadlessPausedHundredths(), 0) << "no wait for a play";
  // The script's next key was waiting when the box came up: it was taken, and nothing else.
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_TRUE(Saw(kPlayBox));
  ExpectBlankScreen();
  ExpectNothingElseChanged(clipboard, working);
}

TEST_F(ClipboardInfoTest, AKeyStopsThePlayAtOnceAndIsTaken) {
  PutDogClipboard(110250);  // ten seconds
  OpenDriver("dummy");
  Bytes clipboard = Clipboard(), working = Working();
  KitHeadlessPushKey(kKeyEnter);
  KitHeadlessPushIdle(3);  // three looks at the driver find it playing and no key waiting
  EXPECT_TRUE(ClipboardInfoCommand());
  EXPECT_EQ(KitHeadlessPausedHundredths(), 3) << "the key ended the wait, not the play";
  ASSERT_EQ(screens.size(), 1u) << "one key was read, while the box was up";
  EXPECT_TRUE(Saw(kPlayBox));
  EXPECT_LT(DriverActivity(), kDriverActive) << "the play was stopped";
  EXPECT_EQ(Session.TransportState, TransportStopped);
  ExpectBlankScreen();
  ExpectNothingElseChanged(clipboard, working);
}

TEST_F(ClipboardInfoTest, APlayToTheEndDeliversTheClipboardSamples) {
  Bytes samples = Audible(441);  // 40 ms
  PutClipboard(ClipboardFile("DOG.WAV", 0, 441, 0, 4, 11025, 8, 0, 1, samples));
  OpenDriver("disk");
  KitHeadlessPushKey(kKeyEnter);
  KitHeadlessPushIdle(1000000000);  // no key while it plays
  EXPECT_TRUE(ClipboardInfoCommand());
  EXPECT_LT(DriverActivity(), kDriverActive);
  EXPECT_GT(KitHeadlessPausedHundredths(), 0) << "it waited for the play to end";
  EXPECT_TRUE(screens.empty());
  CloseDriver();
  // The device got the samples after the 42-byte header, as 8-bit mono, between silence.
  Bytes device = ReadFileBytes(dir / "device.raw");
  size_t lead = 0;
  while (lead < device.size() && device[lead] == 0x80) ++lead;
  ASSERT_GE(device.size(), lead + samples.size());
  Bytes sound(device.begin() + long(lead), device.begin() + long(lead + samples.size()));
  EXPECT_EQ(sound, samples);
  for (size_t i = lead + samples.size(); i < device.size(); ++i) ASSERT_EQ(device[i], 0x80) << i;
}

TEST_F(ClipboardInfoTest, ADriverRefusalIsReportedAndThePlayBoxClosesAtOnce) {
  // The driver cannot open the clipboard file: the info box and PlayClipboard read its header
  // first, the driver's open is the third.
  PutClipboard(ClipboardFile("ODD.WAV", 0, 100, 0, 1, 11025, 8, 0, 1, Audible(100)));
  OpenDriver("dummy");
  KitHeadlessPushKey(kKeyEnter);
  InjectFileFailure(EACCES, FileCallKind::Open, 2);
  EXPECT_TRUE(ClipboardInfoCommand());
  ClearFileFailure();
  EXPECT_EQ(Session.LastDriverResult, KplDiskFileError);
  ASSERT_EQ(screens.size(), 2u) << "the driver's message, then the box";
  EXPECT_NE(screens[0].find("Error accessing disk file"), std::string::npos);
  EXPECT_EQ(screens[1].find("Error accessing"), std::string::npos);
  EXPECT_EQ(KitHeadlessPausedHundredths(), 0);
  ExpectBlankScreen();
}

}  // namespace
