// F1 on the headless kit: the help box of where the user is (the main screen's three windows, a
// pull-down, Setup, the file browser, a message), made from the command table and the key
// tables; F10; the marked hot letters; the key hints on the prompt row.
#include "ui/help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "session/session_state.h"
#include "support/shell_fixture.h"
#include "ui/commands.h"
#include "ui/file_browser.h"
#include "ui/main_screen.h"
#include "ui/main_screen_windows.h"
#include "ui/messages.h"
#include "ui/save.h"
#include "ui/setup_dialog.h"
#include "ui/value_entry.h"

namespace {

// The help box: at most 18 text rows of 72 cells from screen column 4, centred.
constexpr int kBoxRows = 18, kBoxLeft = 4, kBoxCells = 72;

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class HelpTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    InstallHelp();
    UseWorkingFile(44 + 22050);
  }
  void Show() {
    BuildMainScreen();
    PaintMainScreen();
  }

  // The rows of the help box as shown (from the row under its titled frame to its bottom
  // edge), blanks at their ends cut; empty when no box is up.
  static std::vector<std::string> BoxRows() {
    std::vector<std::string> rows;
    int top = 0;
    while (top < kKitScreenRows && KitHeadlessText(top, kBoxLeft + 32, 8) != "═ Help ═") ++top;
    for (int r = top + 1; r < kKitScreenRows && KitHeadlessText(r, kBoxLeft - 1, 1) == "║"; ++r) {
      rows.push_back(Trimmed(KitHeadlessText(r, kBoxLeft, kBoxCells)));
    }
    return rows;
  }
  static bool Has(const std::vector<std::string>& rows, const std::string& text) {
    return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.find(text) != std::string::npos; });
  }
};

// F1 from each of the main screen's three windows: a box that names the window, with the main
// screen's keys on its first page; Escape closes it and the window has the cursor again.
TEST_F(HelpTest, F1OnTheMainScreenNamesTheWindowAndItsKeys) {
  struct Case {
    std::vector<int> to;  // from the transport bar
    const char* place;
    const char* firstSection;
  } cases[] = {
      {{}, " Main screen: the transport bar", "The transport bar's buttons"},
      {{kKeyShiftTab}, " Main screen: the menu bar", "Menus: F10 or Alt"},
      {{kKeyTab}, " Main screen: the range form", "The range form: the selection's start and end"},
  };
  for (const Case& c : cases) {
    Show();
    std::vector<std::string> help, after;
    std::vector<int> keys = c.to;
    keys.insert(keys.end(), {kKeyF1, kKeyEscape, kKeyEscape});
    StepWhenKeysRunOut(keys, [&](size_t step) {
      if (step == c.to.size() + 1) help = BoxRows();
      if (step == c.to.size() + 2) after = BoxRows();
    });
    RunMainScreen();
    ASSERT_FALSE(help.empty()) << c.place;
    EXPECT_EQ(help[0], c.place);
    EXPECT_TRUE(Has(help, "Keys of the main screen")) << c.place;
    EXPECT_TRUE(Has(help, "F10                open the menu bar on the File menu")) << c.place;
    EXPECT_TRUE(Has(help, c.firstSection)) << c.place;
    EXPECT_TRUE(after.empty()) << "Escape closes the help: " << c.place;
    CloseMainScreen();
  }
}

// In a pull-down the help lists that menu's items with their hot letters, from the command
// table; the pull-down is open again when the help closes.
TEST_F(HelpTest, F1InAPullDownListsItsItemsAndLetters) {
  Show();
  std::vector<std::string> help, after;
  std::string itemAfter;
  StepWhenKeysRunOut({kKeyAltE, kKeyF1, kKeyEscape, kKeyEscape, kKeyEscape}, [&](size_t step) {
    if (step == 2) help = BoxRows();
    if (step == 3) {
      after = BoxRows();
      itemAfter = KitHeadlessText(5, 26, 6);
    }
  });
  RunMainScreen();
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help[0], " The Edit menu");
  EXPECT_EQ(help[2], " The items of the Edit menu (the underlined letter chooses one at once)");
  EXPECT_EQ(help[3], "   U                  Undo");
  EXPECT_EQ(help[4], "   t                  Cut");
  EXPECT_EQ(help[11], "   r                  Trim");
  EXPECT_EQ(help[13], "   l                  Clipboard Info");
  EXPECT_TRUE(after.empty());
  EXPECT_EQ(itemAfter, " Undo ") << "the pull-down is open again";
}

// The help's lists of menu items come from the command table: a row added to the table is in
// the help with its hot letter, and a checked item shows as it stands.
TEST_F(HelpTest, ARowAddedToTheCommandTableIsInTheHelp) {
  std::vector<CommandEntry> table(CommandTable().begin(), CommandTable().end());
  CommandEntry reverse;
  reverse.code = CmdNone;
  reverse.menu = PullDown::Transforms;
  reverse.label = " Reverse     ";
  reverse.hotKey = 3;
  table.push_back(reverse);
  EXPECT_EQ(MenuItemsHelp(table, PullDown::Transforms), "Find Peak (F), Normalize (N), Scale (S), Reverse (v)");
  EXPECT_EQ(MenuItemsHelp(CommandTable(), PullDown::Transforms), "Find Peak (F), Normalize (N), Scale (S)");
  HelpSection menus = MenusHelp(table);
  ASSERT_EQ(menus.lines.size(), 4u);
  EXPECT_EQ(menus.lines[2].keys, "Transforms (Alt+T)");
  EXPECT_EQ(menus.lines[2].what, "Find Peak (F), Normalize (N), Scale (S), Reverse (v)");

  Session.Audition = 1;
  Session.AutoRewind = 0;
  EXPECT_EQ(MenuItemsHelp(CommandTable(), PullDown::Options), "√ Audition (A), Auto Rewind (R), Set up (S)");
  EXPECT_EQ(MenuItemsHelp(CommandTable(), PullDown::File),
            "New (N), Open (O), Save (S), Save As (A), Delete (D), Exit (x)");
}

// Setup: its own keys, Enter and Escape as Setup takes them, and the keys of the field under
// the cursor (the kit's, for a text field); the form goes on afterwards.
TEST_F(HelpTest, F1InSetupTellsSetupsKeys) {
  Session.TempDir = Session.WorkDir = dir.path();
  std::vector<std::string> help;
  StepWhenKeysRunOut({kKeyTab, kKeyTab, kKeyF1, kKeyEscape, kKeyEscape}, [&](size_t step) {
    if (step == 3) help = BoxRows();
  });
  SetupDialog();
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help[0], " Setup");
  EXPECT_EQ(help[2], " Keys of Setup");
  EXPECT_EQ(help[3], "   Tab / Down         next field");
  EXPECT_EQ(help[4], "   Shift+Tab / Up     previous field");
  EXPECT_TRUE(Has(help, "   Escape             leave Setup with nothing changed"));
  EXPECT_TRUE(Has(help, "   typed characters   the text (the first key typed replaces the whole"));
  EXPECT_TRUE(Has(help, "   Backspace          delete the character before the cursor"));
  EXPECT_TRUE(Has(help, "   a mouse click      go to the field under it"));
  // Setup's Enter and Escape, not the kit's own words for them.
  EXPECT_FALSE(Has(help, "   Enter              confirm"));
  EXPECT_FALSE(Has(help, "leave without choosing"));
}

// The browser: the order of its panes and what Enter does in the pane under the cursor.
TEST_F(HelpTest, F1InTheBrowserTellsWhatEnterDoesInThePane) {
  std::string pattern = dir / "*";
  std::vector<std::string> inName, inFormat;
  StepWhenKeysRunOut({kKeyF1, kKeyEscape, kKeyTab, kKeyTab, kKeyF1, kKeyEscape, kKeyEscape}, [&](size_t step) {
    if (step == 1) inName = BoxRows();
    if (step == 5) inFormat = BoxRows();
  });
  EXPECT_EQ(FileBrowser(pattern, BrowseFor::Open), 0);
  ASSERT_FALSE(inName.empty());
  ASSERT_FALSE(inFormat.empty());
  EXPECT_EQ(inName[0], " Open a File");
  EXPECT_EQ(inName[3], "   Tab / Shift+Tab    next / previous of File name, Files, File format");
  EXPECT_TRUE(Has(inName, "   Enter              list the typed pattern (such as *.flac), go into a"));
  EXPECT_TRUE(Has(inFormat, "   Enter              list that kind's files; All formats lists every"));
  EXPECT_TRUE(Has(inFormat, "   Space / Right      the next choice"));
}

// A box of no place of its own is helped with the kit's keys; a message box names itself.
TEST_F(HelpTest, F1InAMessageBox) {
  std::vector<std::string> help;
  StepWhenKeysRunOut({kKeyF1, kKeyEscape, kKeyEnter}, [&](size_t step) {
    if (step == 1) help = BoxRows();
  });
  ShowMessage(" Something happened. ");
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help[0], " A message");
  EXPECT_TRUE(Has(help, "   Enter              press the button"));
}

// The help box scrolls a line at a time: End shows the last line (the kit's F1 line), Home the
// first; the prompt row says how.
TEST_F(HelpTest, TheHelpBoxScrolls) {
  Show();
  std::vector<std::string> top, bottom;
  std::string prompt;
  StepWhenKeysRunOut({kKeyF1, kKeyEnd, kKeyHome, kKeyEscape, kKeyEscape}, [&](size_t step) {
    if (step == 1) prompt = Trimmed(KitHeadlessRowText(kKitPromptRow));
    if (step == 2) bottom = BoxRows();
    if (step == 3) top = BoxRows();
  });
  RunMainScreen();
  ASSERT_EQ(bottom.size(), size_t(kBoxRows));
  EXPECT_EQ(bottom.back(), "   F1 / ?             this help (? where it types nothing)");
  EXPECT_EQ(top[0], " Main screen: the transport bar");
  EXPECT_EQ(prompt, "Up / Down / PgUp / PgDn scroll   Enter or Escape closes the help");
}

// "?" opens the help where it types nothing (a button); in a field it is a typed character
// (the range form's fields take no "?": nothing happens).
TEST_F(HelpTest, AQuestionMarkOpensTheHelpWhereItTypesNothing) {
  Show();
  std::vector<std::string> onButton, inField;
  StepWhenKeysRunOut({KitCharKey(U'?'), kKeyEscape, kKeyTab, KitCharKey(U'?'), kKeyEscape}, [&](size_t step) {
    if (step == 1) onButton = BoxRows();
    if (step == 4) inField = BoxRows();
  });
  RunMainScreen();
  EXPECT_FALSE(onButton.empty());
  EXPECT_TRUE(inField.empty());
}

// F10 opens the File menu from every window of the main screen; F10 in the menu closes it.
TEST_F(HelpTest, F10OpensTheMenuBarAndClosesIt) {
  Show();
  std::vector<std::string> file;
  StepWhenKeysRunOut({kKeyF10, kKeyF10, kKeyTab, kKeyTab, kKeyF10, kKeyEscape, kKeyEscape, kKeyEscape},
                     [&](size_t) { file.push_back(KitHeadlessText(5, 10, 6)); });
  RunMainScreen();
  ASSERT_GE(file.size(), 6u);
  EXPECT_EQ(file[1], " New  ") << "F10 from the transport bar";
  EXPECT_NE(file[2], " New  ") << "F10 in the menu closes it";
  EXPECT_EQ(file[5], " New  ") << "F10 from the range form";
}

// Every item's hot letter is underlined, and only it: the pull-downs' items and the answers of
// a question.
TEST_F(HelpTest, HotLettersAreUnderlined) {
  Show();
  std::vector<std::pair<int, int>> underlined;
  StepWhenKeysRunOut({kKeyAltE, kKeyEscape, kKeyEscape}, [&](size_t step) {
    if (step != 1) return;
    for (int r = 5; r < 16; ++r) {
      for (int c = 27; c < 45; ++c) {
        if (KitHeadlessUnderlined(r, c)) underlined.push_back({r, c});
      }
    }
  });
  RunMainScreen();
  // Undo U, Cut t, Copy C, Paste P, Mix Paste M, Select All S, Delete D, Erase E, Trim r,
  // Insert Silence I, Clipboard Info l: the item texts start at column 26 with a blank.
  std::vector<std::pair<int, int>> expected = {{5, 27},  {6, 29},  {7, 27},  {8, 27},  {9, 27}, {10, 27},
                                               {11, 27}, {12, 27}, {13, 28}, {14, 27}, {15, 28}};
  EXPECT_EQ(underlined, expected);

  std::vector<bool> answers;
  StepWhenKeysRunOut({kKeyEscape}, [&](size_t) {
    int title = 0;
    while (title < kKitScreenRows && KitHeadlessRowText(title).find("Go on?") == std::string::npos) ++title;
    for (int r = title + 1; r < title + 3 && r < kKitScreenRows; ++r) {
      for (int c = 0; c + 2 < kKitScreenCols; ++c) {
        std::string three = KitHeadlessText(r, c, 3);
        if (three != "yes" && three != "no ") continue;
        answers.push_back(KitHeadlessUnderlined(r, c));
        answers.push_back(KitHeadlessUnderlined(r, c + 1));
      }
    }
  });
  AskChoice("Go on?", {"  yes  ", "  no   "});
  EXPECT_EQ(answers, (std::vector<bool>{true, false, true, false})) << "y and n, not what follows them";
}

// The prompt row's hint when no field prompt is up: each window of the main screen, a
// pull-down, a message box, a value box and Save As.
TEST_F(HelpTest, TheKeyHintsOnThePromptRow) {
  Show();
  std::vector<std::string> hints;
  StepWhenKeysRunOut({kKeyShiftTab, kKeyEnter, kKeyEscape, kKeyTab, kKeyTab, kKeyEscape},
                     [&](size_t) { hints.push_back(Trimmed(KitHeadlessRowText(kKitPromptRow))); });
  RunMainScreen();
  ASSERT_GE(hints.size(), 6u);
  EXPECT_EQ(hints[0], kTransportBarHint);
  EXPECT_EQ(hints[1], kMenuBarHint);
  EXPECT_EQ(hints[2], kPullDownHint);
  EXPECT_EQ(hints[5], kRangeFormHint);
  // The boxes say how to confirm and how to leave: a message, a value box, Save As.
  std::string message, value, saveAs;
  StepWhenKeysRunOut({kKeyEnter}, [&](size_t) { message = Trimmed(KitHeadlessRowText(kKitPromptRow)); });
  ShowMessage(" Done. ");
  EXPECT_EQ(message, kMessageHint);
  StepWhenKeysRunOut({kKeyEscape}, [&](size_t) { value = Trimmed(KitHeadlessRowText(kKitPromptRow)); });
  ValueRequest scale;
  scale.title = "Scale";
  scale.label = "Scale factor";
  scale.max = 1000;
  EXPECT_EQ(AskValue(scale), 0);
  EXPECT_EQ(value, kValueHint);
  StepWhenKeysRunOut({kKeyEscape}, [&](size_t) { saveAs = Trimmed(KitHeadlessRowText(kKitPromptRow)); });
  SaveAsAction(3);
  EXPECT_EQ(saveAs, kSaveAsHint);
}

}  // namespace
