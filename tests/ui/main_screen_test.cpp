// The main screen on the headless kit: its windows' texts and places, the menus, the keys that
// move between the windows, and the redraws of the counter, the Record label and the title.
#include "ui/main_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "app/main_loop.h"
#include "session/session_state.h"
#include "support/shell_fixture.h"
#include "support/fake_driver.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "ui/transport_bar.h"

namespace {

class MainScreenTest : public ShellTest {
 protected:
  void Show() {
    BuildMainScreen();
    PaintMainScreen();
  }
};

// Which of the three windows has its cursor item highlighted.
std::string HighlightedWindow() {
  bool transport = KitHeadlessAttr(12, 6) == 0x70;  // the Rewind button
  bool range = KitHeadlessAttr(18, 39) == 0x70;     // the Start range field
  bool menu = KitHeadlessAttr(3, 10) == 0x70;       // the File title
  if (transport + range + menu != 1) return "?";
  return transport ? "transport" : range ? "range" : "menu";
}

TEST_F(MainScreenTest, WindowsShowTheirTextsAtTheirPlaces) {
  UseWorkingFile(44 + 22050);  // two seconds of 8-bit mono at 11025 Hz
  Show();
  // Status panel: frame on the screen's edges, title centred in the top edge.
  EXPECT_EQ(Chars(0, 0, 1), U"┌");
  EXPECT_EQ(Chars(0, 77, 1), U"╖");
  EXPECT_EQ(Chars(22, 0, 1), U"╘");
  EXPECT_EQ(Chars(22, 77, 1), U"╝");
  EXPECT_EQ(Text(0, 30, 17), " Korvane Sonitrek");
  std::string shade;
  for (int i = 0; i < 76; ++i) shade += "░";
  EXPECT_EQ(Text(1, 1, 76), shade);
  EXPECT_EQ(Text(5, 5, 62), " Duration: 2.00  sec    # Samples: 22050    File Size: 22094 ░");
  EXPECT_EQ(Text(7, 5, 19), " Position: 0.00    ");
  EXPECT_EQ(Text(7, 31, 43), " Sample Rate: 11025 Hz Mono  8 bit░░░░░░░░░");
  EXPECT_EQ(Attr(5, 5), 0x17);
  // Menu bar.
  EXPECT_EQ(Chars(2, 3, 1), U"╔");
  EXPECT_EQ(Chars(4, 75, 1), U"╝");
  EXPECT_EQ(Text(3, 10, 6), " File ");
  EXPECT_EQ(Text(3, 26, 6), " Edit ");
  EXPECT_EQ(Text(3, 41, 12), " Transforms ");
  EXPECT_EQ(Text(3, 58, 9), " Options ");
  // Transport bar.
  EXPECT_EQ(Chars(10, 3, 1), U"┌");
  EXPECT_EQ(Chars(15, 75, 1), U"┘");
  EXPECT_EQ(Text(12, 6, 4), " << ");
  EXPECT_EQ(Text(12, 20, 4), " >> ");
  EXPECT_EQ(Text(12, 33, 3), " > ");
  EXPECT_EQ(Text(12, 44, 3), " O ");
  EXPECT_EQ(Text(12, 54, 4), " ▓▓ ");
  EXPECT_EQ(Text(12, 66, 3), " > ");
  EXPECT_EQ(Text(13, 5, 70), std::string(" Rewind    Fast Forward    Play       Record     Stop     Play Range") + "  ");
  // Range form.
  EXPECT_EQ(Chars(17, 22, 1), U"╔");
  EXPECT_EQ(Chars(20, 53, 1), U"╝");
  EXPECT_EQ(Text(18, 24, 21), "  Start range: 0.00  ");
  EXPECT_EQ(Text(19, 24, 21), "  End range:   0.00  ");
}

// A WAV file of more frames than a 32-bit count describes (sparse: nothing of it is written):
// the panel shows every frame and the duration of them all, 2147488058 frames at 11025 Hz,
// with narrower gaps so that the whole line fits inside the panel.
TEST_F(MainScreenTest, AFileTooLongToEditShowsItsRealLengthAndDuration) {
  SetFormat(FileKindWav, 11025, 8, 0);
  std::string path = UseWorkingFile(0);
  WriteFileBytes(path, PcmWav(1, 11025, 8, {}));
  ASSERT_EQ(truncate(path.c_str(), 44 + int64_t(INT32_MAX) + 4411), 0);
  Show();
  EXPECT_EQ(Text(5, 5, 71), " Duration: 194783.50 sec  # Samples: 2147488058  File Size: 2147488102 ");
}

TEST_F(MainScreenTest, EmptyWorkingFileShowsTheBareHeaderSizeOfItsKind) {
  struct Case {
    int16_t kind;
    const char* size;
  };
  for (Case c : {Case{FileKindWav, "44 "}, Case{FileKindVoc, "32 "}}) {
    SetFormat(c.kind, 22050, 16, 1);
    UseWorkingFile(0);
    Show();
    EXPECT_EQ(Text(5, 5, 51), " Duration: 0.00  sec    # Samples: 0    File Size: ");
    EXPECT_EQ(Text(5, 56, 3), c.size);
    EXPECT_EQ(Text(7, 31, 36), " Sample Rate: 22050 Hz Stereo  16 bi");
    CloseMainScreen();
  }
}

TEST_F(MainScreenTest, TitleNamesTheFileUnlessItIsAPattern) {
  UseWorkingFile(44);
  TestDocument().DisplayName = home / "my.songs/take.wav";
  Show();
  EXPECT_EQ(Text(0, 25, 28), " Korvane Sonitrek - take.wav");
  TestDocument().DisplayName = home / "*.WAV";
  UpdateStatusPanel();
  PaintMainScreen();
  EXPECT_EQ(Text(0, 30, 17), " Korvane Sonitrek");
  EXPECT_FALSE(OnScreen("WAV"));
}

// While recording the Duration line shows the take as it has reached the disk, and follows it
// as it grows (looked at a few times a second, from the counter's updates).
TEST_F(MainScreenTest, RecordingShowsTheTakeAsItGrows) {
  FakeClock clock;
  std::string take = UseWorkingFile(44 + 22050);  // 8-bit mono at 11025 Hz: 2.00 s so far
  Session.TransportState = TransportRecording;
  Show();
  EXPECT_EQ(Text(5, 5, 62), " Duration: 2.00  sec    # Samples: 22050    File Size: 22094 ░");
  Bytes grown = ReadFileBytes(take);
  grown.resize(grown.size() + 11025, 0x80);
  WriteFileBytes(take, grown);
  clock.Advance(250);
  UpdateCounter();
  EXPECT_EQ(Text(5, 5, 62), " Duration: 3.00  sec    # Samples: 33075    File Size: 33119 ░");
  grown.resize(grown.size() + 11025, 0x80);
  WriteFileBytes(take, grown);
  clock.Advance(10);  // too soon to look again
  UpdateCounter();
  EXPECT_EQ(Text(5, 5, 62), " Duration: 3.00  sec    # Samples: 33075    File Size: 33119 ░");
  clock.Advance(250);
  UpdateCounter();
  EXPECT_EQ(Text(5, 5, 62), " Duration: 4.00  sec    # Samples: 44100    File Size: 44144 ░");
}

// The transport's state in a word on the transport bar's top row (screen row 11), as text in
// the bar's colours: it reads the same on a monochrome display and to a screen reader.
TEST_F(MainScreenTest, TheTransportBarNamesTheTransportsState) {
  struct Case {
    uint8_t state;
    bool clipboard;
    const char* word;
  } cases[] = {
      {TransportStopped, false, "Stopped          "},   {TransportPlaying, false, "Playing          "},
      {TransportRecordArmed, false, "Armed            "}, {TransportRecording, false, "Recording        "},
      {TransportStopped, true, "Playing clipboard"},
  };
  UseWorkingFile(44 + 22050);
  for (bool mono : {false, true}) {
    Session.PanelAttr = Session.MenuAttr = mono ? 0x07 : 0x17;
    Show();
    for (const Case& c : cases) {
      Session.TransportState = c.state;
      NoteClipboardPlaying(c.clipboard);
      RedrawTransportBar();
      EXPECT_EQ(Text(11, 6, 17), c.word) << mono;
      EXPECT_EQ(Attr(11, 6), mono ? 0x07 : 0x17) << c.word;
    }
    NoteClipboardPlaying(false);
    Session.TransportState = TransportStopped;
    CloseMainScreen();
  }
}

// Play from its button and the end of the play (the driver stops by itself): the word follows
// in the key wait, with nothing else to tell the bar.
TEST_F(MainScreenTest, TheStateWordFollowsPlayAndTheEndOfThePlay) {
  FakeClock clock;
  FakeDriver driver;
  Session.DriverPresent = 1;
  UseWorkingFile(44 + 22050);
  Show();
  KitSetWaitHook([&](int a, int b) {
    clock.Advance(40);
    return TransportWaitHook(a, b);
  });
  std::vector<std::string> words;
  StepWhenKeysRunOut({kKeyNone, kKeyNone, kKeyNone, kKeyEscape}, [&](size_t step) {
    words.push_back(Text(11, 6, 7));
    if (step == 1) driver.activity = 0;  // the play has reached its end
  });
  KitHeadlessPushKeys({kKeyRight, kKeyRight, kKeyEnter});  // Play
  RunMainScreen();
  KitSetWaitHook({});
  ASSERT_GE(words.size(), 3u);
  EXPECT_EQ(words[0], "Playing");
  EXPECT_EQ(words[2], "Stopped");
}

// The main loop stops the transport before a command: the bar says so while the command runs,
// and after a command that only repaints the screen.
TEST_F(MainScreenTest, TheStateWordFollowsTheStopBeforeACommand) {
  UseWorkingFile(44 + 22050);
  Show();
  Session.TransportState = TransportPlaying;
  RedrawTransportBar();
  ASSERT_EQ(Text(11, 6, 7), "Playing");
  KitHeadlessPushKey(kKeyEscape);  // the main screen's loop ends, no command; the stop follows
  ASSERT_TRUE(MainLoopPass());
  EXPECT_EQ(Session.TransportState, TransportStopped);
  EXPECT_EQ(Text(11, 6, 7), "Stopped");
}

TEST_F(MainScreenTest, CounterRoundsToTheNearestHundredthBesidePositionLabel) {
  UseWorkingFile(44 + 30000);
  Show();
  struct Case {
    int32_t position;
    const char* shown;
  };
  // At 11025 Hz half a hundredth is 55 frames.
  for (Case c : {Case{11080, "1.00    "}, Case{11081, "1.01    "}, Case{0, "0.00    "}, Case{22049, "2.00    "}}) {
    Session.PlayPosition = c.position;
    UpdateCounter();
    EXPECT_EQ(Text(7, 16, 8), c.shown) << c.position;
  }
  Session.PlayPosition = 11081;
  Session.MainScreenUp = 0;  // a light redraw paints with the screen marked down: no update
  UpdateCounter();
  EXPECT_EQ(Text(7, 16, 8), "2.00    ");
}

TEST_F(MainScreenTest, RecordLabelIsHighlightedWhileArmed) {
  UseWorkingFile(44);
  Show();
  EXPECT_EQ(Text(13, 43, 6), "Record");
  EXPECT_EQ(Attr(13, 43), 0x17);
  Session.TransportState = TransportRecordArmed;
  RedrawTransportBar();
  EXPECT_EQ(Attr(13, 42), 0x17);
  EXPECT_EQ(Attr(13, 43), 0x70);
  EXPECT_EQ(Attr(13, 48), 0x70);
  EXPECT_EQ(Attr(13, 49), 0x17);  // the blanks after it are in the bar's colour again
  Session.TransportState = TransportStopped;
  RedrawTransportBar();
  EXPECT_EQ(Attr(13, 43), 0x17);
}

TEST_F(MainScreenTest, RangeFormShowsTheSelectionInSeconds) {
  UseWorkingFile(44 + 44100);
  Session.SelectionRange = {16537, 33075};  // 1.5 s and 3.0 s at 11025 Hz
  Show();
  EXPECT_EQ(Text(18, 39, 4), "1.50");
  EXPECT_EQ(Text(19, 39, 4), "3.00");
  CloseMainScreen();
  TestDocument().WorkingMultiChunk = 1;  // an unconverted multi-chunk file keeps no selection
  Show();
  EXPECT_EQ(Session.SelectionRange.start, 0);
  EXPECT_EQ(Session.SelectionRange.end, 0);
  EXPECT_EQ(Text(18, 39, 4), "0.00");
  EXPECT_EQ(Text(19, 39, 4), "0.00");
}

TEST_F(MainScreenTest, MonochromeDisplayUsesGreyOnBlack) {
  UseWorkingFile(44);
  Session.PanelAttr = Session.MenuAttr = 0x07;
  Show();
  EXPECT_EQ(Attr(5, 5), 0x07);
  EXPECT_EQ(Attr(3, 10), 0x07);
  EXPECT_EQ(Attr(13, 5), 0x07);
}

TEST_F(MainScreenTest, TabAndShiftTabCycleThroughTheThreeWindows) {
  UseWorkingFile(44);
  Show();
  std::vector<std::string> seen;
  StepWhenKeysRunOut({kKeyTab, kKeyTab, kKeyTab, kKeyShiftTab, kKeyShiftTab, kKeyShiftTab, kKeyEscape},
                     [&](size_t) { seen.push_back(HighlightedWindow()); });
  EXPECT_EQ(RunMainScreen(), kNoMenuCommand);  // Escape in the transport bar: no command
  EXPECT_EQ(seen, (std::vector<std::string>{"transport", "range", "menu", "transport", "menu", "range",
                                            "transport"}));
}

TEST_F(MainScreenTest, AltKeysOpenTheirPullDownFromEveryWindow) {
  UseWorkingFile(44);
  Show();
  struct PullDownRows {
    std::string transforms, file, edit;  // the first row under each title
  };
  std::vector<PullDownRows> seen;
  auto look = [&](size_t) { seen.push_back({Text(5, 41, 13), Text(5, 10, 12), Text(5, 26, 18)}); };
  const std::string findPeak = " Find Peak   ";
  // Alt+T from the transport bar; Escape closes it; Tab, Tab to the range form; Alt+T; Alt+F
  // from the open pull-down; Alt+E; Escape; Escape ends the loop from the menu bar.
  StepWhenKeysRunOut({kKeyAltT, kKeyEscape, kKeyTab, kKeyTab, kKeyAltT, kKeyAltF, kKeyAltE, kKeyEscape, kKeyEscape},
                     look);
  RunMainScreen();
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen[1].transforms, findPeak);  // opened from the transport bar
  EXPECT_NE(seen[2].transforms, findPeak);  // closed by Escape
  EXPECT_EQ(seen[5].transforms, findPeak);  // opened from the range form
  EXPECT_NE(seen[6].transforms, findPeak);  // File replaces it
  EXPECT_EQ(seen[6].file, std::string(" New       ") + " ");
  EXPECT_EQ(seen[7].edit, std::string(" Undo            ") + " ");  // then Edit
  EXPECT_NE(seen[7].file, seen[6].file);
}

TEST_F(MainScreenTest, MenuItemsChooseTheirCommandsAndEndTheLoop) {
  UseWorkingFile(44);
  struct Case {
    std::vector<int> keys;
    int16_t command;
  };
  std::vector<Case> cases = {
      {{kKeyAltF, 'n'}, 25},         {{kKeyAltF, 'o'}, 1},  {{kKeyAltF, 'd'}, 28},         {{kKeyAltF, 'x'}, 5},
      {{kKeyAltE, 'u'}, 12},         {{kKeyAltE, 't'}, 13}, {{kKeyAltE, 'c'}, 14},         {{kKeyAltE, 'p'}, 15},
      {{kKeyAltE, 'm'}, 16},         {{kKeyAltE, 's'}, 17}, {{kKeyAltE, 'd'}, 18},         {{kKeyAltE, 'e'}, 19},
      {{kKeyAltE, 'r'}, 20},         {{kKeyAltE, 'i'}, 21}, {{kKeyAltE, 'l'}, 27},         {{kKeyAltT, 'f'}, 23},
      {{kKeyAltT, 'n'}, 22},         {{kKeyAltT, 's'}, 26}, {{kKeyAltO, 'a'}, 6},          {{kKeyAltO, 'r'}, 7},
      {{kKeyAltO, 's'}, 2},          {{kKeyAltF, kKeyDown, kKeyEnter}, 1},
  };
  for (const Case& c : cases) {
    Show();
    for (int key : c.keys) KitHeadlessPushKey(key < 0x100 ? KitCharKey(char32_t(key)) : key);
    EXPECT_EQ(RunMainScreen(), c.command) << c.command;
    EXPECT_EQ(KitHeadlessKeysLeft(), 0);
    CloseMainScreen();
  }
}

TEST_F(MainScreenTest, OptionsCheckMarksFollowTheTogglesAfterTheRedraw) {
  UseWorkingFile(44);
  Session.Audition = 0;
  Session.AutoRewind = 1;
  Show();
  auto optionsRows = [] { return Text(5, 58, 17) + "|" + Text(6, 58, 17); };
  std::vector<std::string> seen;
  auto look = [&](size_t) { seen.push_back(optionsRows()); };

  StepWhenKeysRunOut({kKeyAltO, KitCharKey('a')}, look);
  ASSERT_EQ(RunMainScreen(), 6);
  ApplyRedraw(DispatchCommand(6));
  StepWhenKeysRunOut({kKeyAltO, KitCharKey('r')}, look);
  ASSERT_EQ(RunMainScreen(), 7);
  ApplyRedraw(DispatchCommand(7));
  StepWhenKeysRunOut({kKeyAltO, kKeyEscape, kKeyEscape}, look);
  RunMainScreen();

  ASSERT_EQ(seen.size(), 7u);
  // Each item is 15 cells in a pull-down of 16 columns, then the frame.
  EXPECT_EQ(seen[1], std::string(" Audition      ") + " ║|" + " √ Auto Rewind " + " ║");
  EXPECT_EQ(seen[3], std::string(" √ Audition    ") + " ║|" + " √ Auto Rewind " + " ║");
  EXPECT_EQ(seen[5], std::string(" √ Audition    ") + " ║|" + " Auto Rewind   " + " ║");
  EXPECT_EQ(Session.Audition, 1);
  EXPECT_EQ(Session.AutoRewind, 0);
}

TEST_F(MainScreenTest, PullDownsUseTheirOwnColoursAndFrames) {
  UseWorkingFile(44);
  Show();
  std::vector<uint8_t> attrs;
  StepWhenKeysRunOut({kKeyAltF, kKeyAltT, kKeyEscape, kKeyEscape}, [&](size_t step) {
    if (step == 1) attrs.insert(attrs.end(), {Attr(4, 9), Attr(5, 10), Attr(6, 10)});  // File
    if (step == 2) attrs.insert(attrs.end(), {Attr(4, 40), Attr(6, 41)});             // Transforms
  });
  RunMainScreen();
  EXPECT_EQ(attrs, (std::vector<uint8_t>{0x08, 0x70, 0x07, 0x70, 0x07}));
}

TEST_F(MainScreenTest, SaveAsTitleStaysUntilTheNextRedraw) {
  UseWorkingFile(44);
  Show();
  RetitleStatusPanel("Sonitrek  take.WAV");
  EXPECT_TRUE(OnScreen("─Sonitrek  take.WAV─"));
  ApplyRedraw(Redraw::Light);
  EXPECT_FALSE(OnScreen("Sonitrek  take.WAV"));
  EXPECT_TRUE(OnScreen(" Korvane Sonitrek─"));
}

}  // namespace
