// The file browser dialog on the headless kit, in a fresh directory per test.
#include "ui/file_browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_failure.h"
#include "session/session_state.h"
#include "support/fake_driver.h"
#include "support/headless_kit.h"
#include "support/key_steps.h"
#include "support/test_files.h"

namespace {

// Screen places of the dialog (0-based): the frame's text starts at row 1, column 1.
constexpr int kDirectoryLineRow = 5, kDirectoryLineCol = 19;
constexpr int kNameRow = 2, kNameLabelCol = 3, kNameFieldCol = 14, kNameFieldCells = 27;
constexpr int kListTopRow = 8, kListRows = 12, kListCells = 15;
constexpr int kFilesCol = 4, kDirectoriesCol = 59;
constexpr int kFormatRow = 8, kFormatLabelCol = 23, kFormatFieldCol = 36;
constexpr uint8_t kHighlight = 0x07;

class FileBrowserTest : public HeadlessKitTest {
 protected:
  void SetUp() override {
    HeadlessKitTest::SetUp();
    ResetSessionState();
    Session.CurrentFormat.fileKind = FileKindWav;
    Session.DefaultFormat.fileKind = FileKindWav;
    Session.StartDir = dir.path();
    ChangeDirectory(dir.path());
  }
  void TearDown() override {
    SetCriticalErrorPrompt(nullptr);
    ClearFileFailure();
    ResetSessionState();
    HeadlessKitTest::TearDown();
  }

  // Names ending in "/" become directories, the others one-byte files.
  void Make(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      if (name.ends_with("/")) ASSERT_TRUE(MakeDirectories(dir / name));
      else WriteFileBytes(dir / name, {1});
    }
  }

  // The lines of a list pane from the top, blanks at the end cut, up to the first empty line.
  static std::vector<std::string> PaneLines(const ScreenShot& shot, int col) {
    std::vector<std::string> lines;
    for (int row = kListTopRow; row < kListTopRow + kListRows; ++row) {
      std::string line = shot.Text(row, col, kListCells);
      line.erase(line.find_last_not_of(' ') + 1);
      if (line.empty()) break;
      lines.push_back(line);
    }
    return lines;
  }
  static std::vector<std::string> Files(const ScreenShot& shot) {
    return PaneLines(shot, kFilesCol);
  }
  static std::vector<std::string> Directories(const ScreenShot& shot) {
    return PaneLines(shot, kDirectoriesCol);
  }
  static std::string NameField(const ScreenShot& shot) {
    return shot.Text(kNameRow, kNameFieldCol, kNameFieldCells);
  }
  // What the name field shows of a pattern (the fixture's paths are longer than the field):
  // with the cursor its last 26 characters and the blank where End puts the cursor, without
  // the cursor "…" and its last 26 characters.
  static std::string Shown(const std::string& pattern, bool focused = true) {
    if (pattern.size() <= size_t(kNameFieldCells)) {
      return pattern + std::string(kNameFieldCells - pattern.size(), ' ');
    }
    std::string end = pattern.substr(pattern.size() - (kNameFieldCells - 1));
    return focused ? end + " " : "…" + end;
  }
  // The pane whose item under the cursor is highlighted: "name", "files", "format" or
  // "directories" (the first item of each, where a pass starts).
  static std::string ActivePane(const ScreenShot& shot) {
    std::string active;
    if (shot.Attr(kNameRow, kNameFieldCol) == kHighlight) active += "name";
    if (shot.Attr(kListTopRow, kFilesCol) == kHighlight) active += "files";
    if (shot.Attr(kFormatRow, kFormatFieldCol) == kHighlight) active += "format";
    if (shot.Attr(kListTopRow, kDirectoriesCol) == kHighlight) active += "directories";
    return active;
  }

  ScopedCurrentDirectory cwd;
  ScopedTempDir dir;
};

constexpr int kTab = kKeyTab, kBackTab = kKeyShiftTab, kEnter = kKeyEnter, kDown = kKeyDown;

TEST_F(FileBrowserTest, ShowsTheDirectoryTheMatchingFilesAndTheSortedDirectories) {
  Make({"alpha/", "Beta/", "gamma/", ".secret/", "dir.wav/", "b.wav", "a.WAV", "c.voc", "note.txt",
        ".hidden.wav"});
  std::string pattern = dir / "*.WAV";
  KeySteps steps({});
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
  EXPECT_EQ(pattern, dir / "*.WAV");
  const ScreenShot& shot = steps.Last();

  EXPECT_TRUE(shot.Text(0, 0, 78).find(" Open a File") != std::string::npos);
  EXPECT_EQ(shot.Text(kDirectoryLineRow, kDirectoryLineCol, 22 + int(dir.path().size())),
            "   Current Directory: " + dir.path());
  EXPECT_EQ(shot.Text(kNameRow, kNameLabelCol, 11), "File name: ");
  EXPECT_EQ(NameField(shot), Shown(dir / "*.WAV"));
  EXPECT_EQ(Files(shot), (std::vector<std::string>{" a.WAV", " b.wav"}));
  EXPECT_EQ(Directories(shot), (std::vector<std::string>{"  [ . ]", "  [ .. ]", "  [ Beta ]",
                                                         "  [ alpha ]", "  [ dir.wav ]",
                                                         "  [ gamma ]"}));
  EXPECT_EQ(shot.Text(kFormatRow, kFormatLabelCol, 24), "File format: WAV        ");
  EXPECT_TRUE(shot.Text(7, 0, 80).find("Files") != std::string::npos);
  EXPECT_TRUE(shot.Text(7, 0, 80).find("Directories") != std::string::npos);
  // The frame in the panel colour, the panes in black on grey; the pass starts in the name.
  EXPECT_EQ(shot.Attr(12, 30), 0x17);
  EXPECT_EQ(shot.Attr(kNameRow, kNameLabelCol), 0x70);
  EXPECT_EQ(shot.Attr(kListTopRow + 1, kFilesCol), 0x70);
  EXPECT_EQ(ActivePane(shot), "name");
  EXPECT_EQ(shot.Text(24, 0, 80).find("Enter the file format"), std::string::npos);

  KeySteps again({});
  FileBrowser(pattern, BrowseFor::Delete);
  EXPECT_TRUE(again.Last().Text(0, 0, 78).find(" Delete a File") != std::string::npos);
}

TEST_F(FileBrowserTest, TabAndShiftTabVisitThePanesInTurn) {
  Make({"a.wav"});
  std::string pattern = dir / "*.WAV";
  KeySteps steps({kTab, kTab, kTab, kTab, kBackTab, kBackTab, kBackTab, kBackTab});
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
  std::vector<std::string> seen;
  for (const ScreenShot& shot : steps.shots()) seen.push_back(ActivePane(shot));
  EXPECT_EQ(seen, (std::vector<std::string>{"name", "files", "format", "directories", "name",
                                            "directories", "format", "files", "name"}));
  EXPECT_TRUE(steps.shots()[2].Text(24, 0, 80).find("Enter the file format") != std::string::npos);
}

TEST_F(FileBrowserTest, APatternMatchingNothingShowsNoFilesAndChoosingItDoesNothing) {
  Make({"x.voc"});
  std::string pattern = dir / "*.WAV";
  KeySteps steps({kTab, kEnter});
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
  ASSERT_EQ(steps.shots().size(), 3u);
  // The entry text " (no files) " inside the line "@f[ %s ]".
  EXPECT_EQ(Files(steps.shots()[1]), (std::vector<std::string>{"  (no files)"}));
  const ScreenShot& after = steps.Last();  // still the dialog, still in the Files list
  EXPECT_EQ(Files(after), (std::vector<std::string>{"  (no files)"}));
  EXPECT_EQ(ActivePane(after), "files");
  EXPECT_EQ(pattern, dir / "*.WAV");
}

TEST_F(FileBrowserTest, ADirectoryTooLongForTheFrameIsShownFromItsEnd) {
  const std::string deep = "recordings-of-the-spring-concert/second-half/";
  Make({deep});
  std::string pattern = dir / deep + "*.WAV";
  KeySteps steps({});
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
  // The frame's 76 cells leave 36 after "   Current Directory: " at column 18 of the frame.
  std::string full = dir / deep;
  ASSERT_GT(full.size(), 36u);
  EXPECT_EQ(steps.Last().Text(kDirectoryLineRow, kDirectoryLineCol, 22 + 36),
            "   Current Directory: …" + full.substr(full.size() - 35));
}

TEST_F(FileBrowserTest, ChoosingDirectoriesGoesDownAndBackUp) {
  Make({"sub/", "top.wav", "sub/inner.wav"});
  std::string pattern = dir / "*.WAV";
  // Shift+Tab to the Directories, down past "." and ".." to "sub"; then ".." in "sub".
  KeySteps steps({kBackTab, kDown, kDown, kEnter, kDown, kEnter});
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
  ASSERT_EQ(steps.shots().size(), 7u);

  const ScreenShot& inSub = steps.shots()[4];
  EXPECT_EQ(inSub.Text(kDirectoryLineRow, kDirectoryLineCol + 22, int(dir.path().size()) + 4),
            dir / "sub/");
  EXPECT_EQ(Files(inSub), (std::vector<std::string>{" inner.wav"}));
  EXPECT_EQ(Directories(inSub), (std::vector<std::string>{"  [ . ]", "  [ .. ]"}));
  EXPECT_EQ(NameField(inSub), Shown(dir / "sub/*.WAV", false));
  EXPECT_EQ(ActivePane(inSub), "directories");

  const ScreenShot& backUp = steps.Last();
  EXPECT_EQ(Files(backUp), (std::vector<std::string>{" top.wav"}));
  EXPECT_EQ(Directories(backUp), (std::vector<std::string>{"  [ . ]", "  [ .. ]", "  [ sub ]"}));
  // Walking the directories accepts no pattern; the directory stays where the user left it.
  EXPECT_EQ(pattern, dir / "*.WAV");
  EXPECT_EQ(CurrentDirectory(), dir.path());
}

TEST_F(FileBrowserTest, ATypedPatternIsListedAndKept) {
  Make({"a.wav", "b.voc", "c.VOC", "sub/", "sub/s.voc"});
  std::string pattern = dir / "*.WAV";
  KeySteps steps(TypedKeys("*.VOC") + std::vector<int>{kEnter} + TypedKeys(dir / "sub/*.voc") +
                 std::vector<int>{kEnter});
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
  const ScreenShot& vocHere = steps.shots()[6];  // after "*.VOC" and Enter
  EXPECT_EQ(Files(vocHere), (std::vector<std::string>{" b.voc", " c.VOC"}));
  EXPECT_EQ(NameField(vocHere), Shown(dir / "*.VOC"));
  EXPECT_EQ(ActivePane(vocHere), "name");
  EXPECT_EQ(Files(steps.Last()), (std::vector<std::string>{" s.voc"}));
  EXPECT_EQ(pattern, dir / "sub/*.voc");  // Escape leaves the last accepted pattern
  EXPECT_EQ(CurrentDirectory(), dir / "sub/");
}

TEST_F(FileBrowserTest, AMissingFileIsReportedWithItsFullPathAndThePatternComesBack) {
  Make({"a.wav"});
  std::string pattern = dir / "*.WAV";
  std::vector<int> keys = TypedKeys("gone.wav") + std::vector<int>{kEnter};
  size_t message = keys.size();
  keys = keys + std::vector<int>{kEnter};  // Ok
  size_t restored = keys.size();
  keys = keys + TypedKeys("nodir/x.wav") + std::vector<int>{kEnter};
  KeySteps steps(keys);
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
  ASSERT_EQ(steps.shots().size(), keys.size() + 1);

  EXPECT_TRUE(steps.shots()[message].Shows(" Cannot find " + dir / "gone.wav "));
  EXPECT_EQ(NameField(steps.shots()[restored]), Shown(dir / "*.WAV"));
  EXPECT_EQ(Files(steps.shots()[restored]), (std::vector<std::string>{" a.wav"}));
  // A name in a directory that does not exist is dropped without a word.
  EXPECT_FALSE(steps.Last().Shows("Cannot find"));
  EXPECT_EQ(NameField(steps.Last()), Shown(dir / "*.WAV"));
  EXPECT_EQ(pattern, dir / "*.WAV");
}

TEST_F(FileBrowserTest, ATypedRelativeNameIsChosenInTheCurrentDirectory) {
  Make({"sub/", "sub/take2.voc", "take2.voc"});
  std::string pattern = dir / "*.WAV";
  // Into "sub", Tab from the Directories to the name entry, then the name.
  KeySteps steps(std::vector<int>{kBackTab, kDown, kDown, kEnter, kTab} + TypedKeys("take2.voc") +
                 std::vector<int>{kEnter});
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 1);
  EXPECT_EQ(pattern, dir / "sub/take2.voc");
  EXPECT_EQ(CurrentDirectory(), dir / "sub/");
}

// A pipe (or a link to one) typed by name is there but is no file: it is never opened, so never
// waited on, and the user is told what it is rather than that it cannot be found.
TEST_F(FileBrowserTest, APipeTypedByNameIsNamedForWhatItIs) {
  Make({"a.wav"});
  ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
  ASSERT_EQ(symlink((dir / "pipe.wav").c_str(), (dir / "link.wav").c_str()), 0);
  for (const char* name : {"pipe.wav", "link.wav"}) {
    SCOPED_TRACE(name);
    std::string pattern = dir / "*.WAV";
    std::vector<int> keys = TypedKeys(name) + std::vector<int>{kEnter};
    size_t message = keys.size();
    keys = keys + std::vector<int>{kEnter};  // Ok
    size_t restored = keys.size();
    KeySteps steps(keys);
    EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
    ASSERT_EQ(steps.shots().size(), keys.size() + 1);
    EXPECT_TRUE(steps.shots()[message].Shows("Not a regular file (a link, pipe or device)"));
    EXPECT_FALSE(steps.shots()[message].Shows("Cannot find"));
    EXPECT_EQ(NameField(steps.shots()[restored]), Shown(dir / "*.WAV"));
    EXPECT_EQ(Files(steps.shots()[restored]), (std::vector<std::string>{" a.wav"}));
  }
}

TEST_F(FileBrowserTest, ATypedDirectoryIsGoneIntoWithTheSamePattern) {
  Make({"sub/", "sub/inner.wav", "top.wav"});
  std::string pattern = dir / "*.WAV";
  KeySteps steps(TypedKeys("sub") + std::vector<int>{kEnter});
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
  EXPECT_EQ(Files(steps.Last()), (std::vector<std::string>{" inner.wav"}));
  EXPECT_FALSE(steps.Last().Shows("Cannot find"));
  EXPECT_EQ(pattern, dir / "sub/*.WAV");
  EXPECT_EQ(CurrentDirectory(), dir / "sub/");
}

TEST_F(FileBrowserTest, BlanksAroundATypedNameAreDropped) {
  Make({"take.wav", "b.voc", "sub/", "sub/inner.wav"});
  struct Case {
    std::string typed;
    int chosen;                   // what FileBrowser returns
    std::string pattern;          // the pattern it leaves (the chosen file's path when chosen)
    std::string directory;        // the current directory afterwards
    std::vector<std::string> files;  // the Files list the last pass showed
  } cases[] = {
      {"  take.wav  ", 1, dir / "take.wav", dir.path(), {}},
      {" " + dir / "take.wav" + " ", 1, dir / "take.wav", dir.path(), {}},
      {"  sub ", 0, dir / "sub/*.WAV", dir / "sub/", {" inner.wav"}},
      {"   *.VOC  ", 0, dir / "*.VOC", dir.path(), {" b.voc"}},
  };
  for (const Case& c : cases) {
    ChangeDirectory(dir.path());
    std::string pattern = dir / "*.WAV";
    KeySteps steps(TypedKeys(c.typed) + std::vector<int>{kEnter});
    EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), c.chosen) << c.typed;
    EXPECT_EQ(pattern, c.pattern) << c.typed;
    EXPECT_EQ(CurrentDirectory(), c.directory) << c.typed;
    for (const ScreenShot& shot : steps.shots()) EXPECT_FALSE(shot.Shows("Cannot find")) << c.typed;
    if (c.chosen == 0) {
      EXPECT_EQ(Files(steps.Last()), c.files) << c.typed;
      EXPECT_EQ(NameField(steps.Last()), Shown(c.pattern)) << c.typed;
    }
  }
}

TEST_F(FileBrowserTest, AListedFileIsChosenWithTheDirectoryItWasListedFrom) {
  Make({"sub/", "sub/inner.wav", "top.wav", "zed.wav"});
  struct Case {
    std::vector<int> keys;
    std::string chosen;
  } cases[] = {
      {{kTab, kDown, kEnter}, dir / "zed.wav"},
      // Into "sub", a name that is not there brings the first pattern back: the Files list
      // shows the first directory again while the current directory is still "sub".
      {std::vector<int>{kBackTab, kDown, kDown, kEnter, kTab} + TypedKeys("gone.wav") +
           std::vector<int>{kEnter, kEnter, kTab, kEnter},
       dir / "top.wav"},
  };
  for (const Case& c : cases) {
    ChangeDirectory(dir.path());
    std::string pattern = dir / "*.WAV";
    KeySteps steps(c.keys);
    EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 1);
    EXPECT_EQ(pattern, c.chosen);
    EXPECT_EQ(steps.shots().size(), c.keys.size()) << "the last key ends the dialog";
  }
}

TEST_F(FileBrowserTest, SwitchingTheFormatAndLeavingWithTabListsTheOtherKindAtOnce) {
  Make({"a.wav", "b.voc"});
  std::string pattern = dir / "*.WAV";
  KeySteps steps({kTab, kTab, kKeySpace, kTab});
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
  const ScreenShot& shot = steps.Last();
  EXPECT_EQ(Files(shot), (std::vector<std::string>{" b.voc"}));
  EXPECT_EQ(shot.Text(kFormatRow, kFormatFieldCol, 11), "VOC        ");
  EXPECT_EQ(NameField(shot), Shown(dir / "*.VOC", false));
  EXPECT_EQ(ActivePane(shot), "directories");  // where the Tab was going
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
  EXPECT_EQ(Session.DefaultFormat.fileKind, FileKindVoc);
  EXPECT_EQ(pattern, dir / "*.WAV");  // a format switch is not a typed pattern
}

TEST_F(FileBrowserTest, TheFormatReplacesOnlyTheExtensionOfTheLastPart) {
  Make({"my.songs/", "my.songs/x.voc", "my.songs/y.wav"});
  // The format entry steps from WAV to VOC; from All formats (a pattern without an extension)
  // to WAV.
  struct Case {
    std::string start, expected, listed;
    int16_t kind;
  } cases[] = {
      {"my.songs/*.WAV", "my.songs/*.VOC", " x.voc", FileKindVoc},
      {"my.songs/*", "my.songs/*.WAV", " y.wav", FileKindWav},
  };
  for (const Case& c : cases) {
    Session.CurrentFormat.fileKind = FileKindWav;
    Session.DefaultFormat.fileKind = FileKindVoc + FileKindWav - c.kind;
    std::string pattern = dir / c.start;
    // Switch with Enter in the format entry, then Shift+Tab twice to the name entry and End,
    // which shows the end of the pattern.
    KeySteps steps({kTab, kTab, kKeySpace, kEnter, kBackTab, kBackTab, kKeyEnd});
    EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
    std::string expected = dir / c.expected;
    EXPECT_EQ(Files(steps.Last()), (std::vector<std::string>{c.listed})) << c.start;
    EXPECT_EQ(steps.Last().Text(kNameRow, kNameFieldCol, 26), expected.substr(expected.size() - 26))
        << c.start;
    EXPECT_EQ(Session.DefaultFormat.fileKind, c.kind);
  }
}

TEST_F(FileBrowserTest, AnAbortedDiskPromptEndsTheDialogInTheStartDirectory) {
  Make({"sub/"});
  Session.StartDir = dir / "sub/";
  SetCriticalErrorPrompt([](int) {
    Session.CriticalAbort = kCriticalAbortValue;
    return false;
  });
  std::string pattern = dir / "*.WAV";
  // The next directory read after the first choice fails as a missing disk would.
  KeySteps steps({kBackTab, kEnter});
  bool injected = false;
  KitSetWaitHook([&](int, int) {
    if (!injected && steps.shots().size() == 1) {  // the wait before Enter
      InjectFileFailure(EIO, FileCallKind::Open);
      injected = true;
    }
    return kKeyNone;
  });
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
  KitSetWaitHook(nullptr);
  EXPECT_TRUE(injected);
  EXPECT_EQ(steps.shots().size(), 2u) << "no pass after the abort";
  EXPECT_EQ(Session.CriticalAbort, 0);
  EXPECT_EQ(CurrentDirectory(), dir / "sub/");
  EXPECT_EQ(pattern, dir / "*.WAV");

  // Already aborted on entry: no dialog at all.
  Session.CriticalAbort = kCriticalAbortValue;
  ChangeDirectory(dir.path());
  KeySteps none({});
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
  EXPECT_TRUE(none.shots().empty());
  EXPECT_EQ(Session.CriticalAbort, 0);
  EXPECT_EQ(CurrentDirectory(), dir / "sub/");
}

// --- The lists ----------------------------------------------------------------------------

std::vector<std::string> Names(const FileList& list) {
  std::vector<std::string> names;
  for (const FileListEntry& e : list) names.push_back(e.name);
  return names;
}

TEST_F(FileBrowserTest, BuildFileListCases) {
  Make({"b/", "A/", ".git/", "x.wav", "Y.WAV", ".x.wav", "x.voc", "t.wave", "U.WAVE", "v.waves"});
  FileList list;
  EXPECT_EQ(BuildFileList(dir / "*", list, kListedDirectory), 0);
  EXPECT_EQ(Names(list), (std::vector<std::string>{".", "..", "A", "b"}));
  for (const FileListEntry& e : list) EXPECT_EQ(e.attributes, kListedDirectory);

  EXPECT_EQ(BuildFileList(dir / "*.wav", list, kListedFile), 0);
  // ".wave" names a WAV file too.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"U.WAVE", "Y.WAV", "t.wave", "x.wav"}));
  EXPECT_EQ(list[0].attributes, kListedFile);
  EXPECT_EQ(BuildFileList(dir / "*.voc", list, kListedFile), 0);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"x.voc"}));

  EXPECT_EQ(BuildFileList(dir / "*.mp3", list, kListedFile), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, " (no files) ");
  EXPECT_EQ(list[0].attributes, kListedNothing);

  EXPECT_EQ(BuildFileList(dir / "gone/*", list, kListedDirectory), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, ".       ");
  EXPECT_EQ(list[0].attributes, kListedDirectory);

  // The root starts with "." and has no "..".
  EXPECT_EQ(BuildFileList("/*", list, kListedDirectory), 0);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].name, ".");
  for (const FileListEntry& e : list) EXPECT_NE(e.name, "..");

  Session.CriticalAbort = kCriticalAbortValue;
  EXPECT_EQ(BuildFileList(dir / "*", list, kListedDirectory), 1);
}

// A pattern whose last part has no extension (such as "*") lists the files Sonitrek opens:
// its own kinds and those the import reads; a pattern with an extension lists what it names.
TEST_F(FileBrowserTest, APatternWithoutAnExtensionListsEveryFileSonitrekOpens) {
  Make({"a.wav", "b.flac", "c.OGG", "d.txt", "e.mp3", "f", "g.voc", "h.aiff.txt", "i.aiff", "sub.flac/"});
  struct Case {
    const char* pattern;
    std::vector<std::string> listed;
  } cases[] = {
      {"*", {"a.wav", "b.flac", "c.OGG", "e.mp3", "g.voc", "i.aiff"}},
      {"?", {" (no files) "}},  // matches "f", which Sonitrek does not open
      {"*.txt", {"d.txt", "h.aiff.txt"}},
      {"*.flac", {"b.flac"}},
      {"?.*", {"a.wav", "b.flac", "c.OGG", "d.txt", "e.mp3", "g.voc", "h.aiff.txt", "i.aiff"}},
  };
  for (const Case& c : cases) {
    FileList list;
    EXPECT_EQ(BuildFileList(dir / c.pattern, list, kListedFile), 0);
    EXPECT_EQ(Names(list), c.listed) << c.pattern;
  }
}

// The format entry starts at "All formats" for a pattern without an extension; a kind lists
// that kind's files, and "All formats" brings every file Sonitrek opens back.
TEST_F(FileBrowserTest, TheFormatEntrySwitchesBetweenAllFormatsAndOneKind) {
  Make({"a.wav", "b.flac", "c.voc", "d.txt"});
  std::string pattern = dir / "*";
  // To the format entry; WAV, leaving with Tab; back; VOC; All formats, leaving with Tab.
  KeySteps steps({kTab, kTab, kKeySpace, kTab, kBackTab, kKeySpace, kKeySpace, kTab});
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
  const std::vector<ScreenShot>& shots = steps.shots();
  ASSERT_EQ(shots.size(), 9u);
  EXPECT_EQ(shots[0].Text(kFormatRow, kFormatFieldCol, 11), "All formats");
  EXPECT_EQ(Files(shots[0]), (std::vector<std::string>{" a.wav", " b.flac", " c.voc"}));
  EXPECT_EQ(shots[4].Text(kFormatRow, kFormatFieldCol, 11), "WAV        ");
  EXPECT_EQ(Files(shots[4]), (std::vector<std::string>{" a.wav"}));
  EXPECT_EQ(NameField(shots[4]), Shown(dir / "*.WAV", false));
  EXPECT_EQ(shots[8].Text(kFormatRow, kFormatFieldCol, 11), "All formats");
  EXPECT_EQ(Files(shots[8]), (std::vector<std::string>{" a.wav", " b.flac", " c.voc"}));
  EXPECT_EQ(NameField(shots[8]), Shown(dir / "*", false));
  EXPECT_EQ(Session.DefaultFormat.fileKind, FileKindWav);  // the last kind chosen
}

// A list shows a long name's start and end around "…"; the whole name of the entry under the
// cursor stands in the middle of the dialog, cut into rows of 33 cells.
TEST_F(FileBrowserTest, TheHighlightedEntrysWholeNameIsShown) {
  const std::string longest(100, 'x');
  Make({"interview-2024-05-01-take1.wav", "interview-2024-05-01-take2.wav", longest + ".wav",
        "a-directory-with-a-long-name/"});
  std::string pattern = dir / "*.WAV";
  // To the Files list, down twice; then to the Directories list (Shift+Tab from the name
  // entry), down to the long directory.
  KeySteps steps({kTab, kDown, kDown, kBackTab, kBackTab, kDown, kDown, kDown});
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
  const std::vector<ScreenShot>& shots = steps.shots();
  ASSERT_EQ(shots.size(), 9u);
  auto fullName = [](const ScreenShot& shot, int row) { return shot.Text(10 + row, 23, 33); };
  auto padded = [](const std::string& text) { return text + std::string(33 - text.size(), ' '); };
  EXPECT_EQ(Files(shots[1]), (std::vector<std::string>{" interv…e1.wav", " interv…e2.wav", " xxxxxx…xx.wav"}));
  EXPECT_EQ(fullName(shots[0], 0), padded("")) << "nothing highlighted yet";
  EXPECT_EQ(fullName(shots[1], 0), padded("File:"));
  EXPECT_EQ(fullName(shots[1], 1), padded("interview-2024-05-01-take1.wav"));
  EXPECT_EQ(fullName(shots[2], 1), padded("interview-2024-05-01-take2.wav"));
  EXPECT_EQ(fullName(shots[3], 1), std::string(33, 'x'));
  EXPECT_EQ(fullName(shots[3], 3), std::string(33, 'x'));
  EXPECT_EQ(fullName(shots[3], 4), padded("x.wav"));
  // The Directories list: ".", "..", then the long one.
  EXPECT_EQ(Directories(shots[8])[2], "  [ a-d…name ]");
  EXPECT_EQ(fullName(shots[8], 0), padded("Directory:"));
  EXPECT_EQ(fullName(shots[8], 1), padded("a-directory-with-a-long-name"));
}

TEST(SortFileListTest, SortsByByteValues) {
  FileList list = {{"b", 0},   {"_x", 0},    {"B", 0x10},       {"..", 0x10},
                   {"a", 0},   {".", 0x10},  {"\xc3\xa9", 0}};
  SortFileList(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{".", "..", "B", "_x", "a", "b", "\xc3\xa9"}));
  EXPECT_EQ(list[2].attributes, 0x10);  // an entry's attributes travel with its name
  EXPECT_EQ(list[3].attributes, 0);
}

TEST_F(FileBrowserTest, TheFileUnderTheCursorIsAuditionedUntilTheDialogEnds) {
  Make({"a.wav", "b.voc", "c.wav"});
  FakeDriver driver;
  Session.DriverPresent = 1;
  Session.Audition = 1;
  std::string pattern = dir / "*.WAV";
  KeySteps steps({kTab, kDown});
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
  std::vector<std::string> played;
  for (const FakeDriverCall& call : driver.CallsOf("setupPlay")) played.push_back(call.path);
  EXPECT_EQ(played, (std::vector<std::string>{dir / "a.wav", dir / "c.wav"}));
  EXPECT_EQ(driver.Ops(), (std::vector<std::string>{"setupPlay", "start", "stop", "setupPlay",
                                                    "start", "stop"}));
  EXPECT_EQ(Session.AuditionPlaying, 0);
  driver.Forget();
  pattern = dir / "*.mp3";
  KeySteps nothing({kTab});
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
  EXPECT_TRUE(driver.calls.empty());
}

}  // namespace
