// The pop-ups: message box, choice box, the box that takes no keys, and ReportError.
#include "ui/messages.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "session/session_state.h"
#include "support/error_code_print.h"
#include "support/headless_kit.h"

namespace {

// Message and choice boxes hold the caller until a key answers them, so their tests queue the
// keys, or register a look at the screen with its closing key, before opening the box. The look
// copies text and attributes into locals while the box is up, and the expectations run once the
// call has returned and the box is gone. The please-wait box returns at once, so its screen is
// read directly.
class MessagesTest : public HeadlessKitTest {
 protected:
  void SetUp() override {
    HeadlessKitTest::SetUp();
    // Session is shared by the tests, and one of them sets DriverPresent and LastDriverResult, so
    // each test starts from a reset state.
    ResetSessionState();
  }
};

TEST_F(MessagesTest, MessageBoxIsCentredWithAnOkButtonUnderTheText) {
  // 18 cells of text, an empty row and the button row: the frame is 20 x 5, centred.
  std::vector<std::string> rows(6);
  std::vector<uint8_t> attrs;
  LookWhenKeysRunOut(
      [&] {
        for (int r = 0; r < 6; ++r) rows[r] = Text(10 + r, 30, 20);
        // The button " Ok " covers columns 38 to 41. Columns 37 and 42 are its neighbours, which
        // show that the highlight 0x07 stops at the button's edges.
        attrs = {Attr(10, 30), Attr(11, 31), Attr(13, 37), Attr(13, 38), Attr(13, 42)};
      },
      kKeyEnter);
  ShowMessage(" Nothing to undo. ");
  EXPECT_EQ(rows[0], "╔══════════════════╗");
  EXPECT_EQ(rows[1], "║ Nothing to undo. ║");
  EXPECT_EQ(rows[2], "║                  ║");
  EXPECT_EQ(rows[3], "║        Ok        ║");
  EXPECT_EQ(rows[4], "╚══════════════════╝");
  // The row below the frame must stay blank: this box draws nothing under itself.
  EXPECT_EQ(rows[5], std::string(20, ' '));
  EXPECT_EQ(attrs, (std::vector<uint8_t>{0x70, 0x70, 0x70, 0x07, 0x70}));
  EXPECT_EQ(KitHeadlessKeysLeft(), 0);
  EXPECT_EQ(Text(11, 31, 18), std::string(18, ' '));  // gone after the answer
}

TEST_F(MessagesTest, MessageBoxWithAPlaceAndSeveralRows) {
  std::string first, second, button;
  char32_t corner = 0;
  LookWhenKeysRunOut(
      [&] {
        corner = KitHeadlessChar(2, 2);
        first = Text(3, 3, 20);
        second = Text(4, 3, 20);
        button = Text(6, 3, 20);
      },
      kKeyEnter);
  // The place given is that of the first text cell, not of the frame, so 3, 3 puts the corner at
  // 2, 2. Two text rows (3 and 4) and an empty one put the button in row 6.
  ShowMessage("Unable to save file.\n two", 3, 3);
  EXPECT_EQ(first, "Unable to save file.");
  EXPECT_EQ(second, " two                ");
  EXPECT_EQ(button, "         Ok         ");
  EXPECT_EQ(corner, U'╔');
}

// Text such as a path may hold what looks like markup, a printf format or a terminal sequence. All
// of it must appear as typed, with the escape byte drawn as a visible symbol. The whole row is
// read, so the check does not depend on where centring puts the text.
TEST_F(MessagesTest, MessageBoxTextFromOutsideIsShownLiterally) {
  std::string row;
  LookWhenKeysRunOut([&] { row = Text(11, 0, 80); }, kKeyEnter);
  ShowMessage(" Cannot find /tmp/@p[0,0]%s\x1b[2J ");
  EXPECT_NE(row.find(" Cannot find /tmp/@p[0,0]%s␛[2J "), std::string::npos);
}

// A choice box has no button row: a title and two choices of 18 cells make a frame of 20 x 5, at
// row 10, column 30 of the 80 x 25 screen. The highlight 0x07 lies on the first choice when no
// initial one is given.
TEST_F(MessagesTest, ChoiceBoxLooksAsAskedAndStartsOnTheInitialChoice) {
  std::vector<std::string> rows(5);
  std::vector<uint8_t> attrs;
  LookWhenKeysRunOut(
      [&] {
        for (int r = 0; r < 5; ++r) rows[r] = Text(10 + r, 30, 20);
        attrs = {Attr(11, 31), Attr(12, 31), Attr(13, 31), Attr(10, 30)};
      },
      kKeyEnter);
  int answer = AskChoice("Save changes?", {"    yes           ", "    no            "});
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(rows[0], "┌──────────────────╖");
  EXPECT_EQ(rows[1], "│Save changes?     ║");
  EXPECT_EQ(rows[2], "│    yes           ║");
  EXPECT_EQ(rows[3], "│    no            ║");
  EXPECT_EQ(rows[4], "╘══════════════════╝");
  EXPECT_EQ(attrs, (std::vector<uint8_t>{0x70, 0x07, 0x70, 0x70}));
}

struct ChoiceCase {
  // Becomes the test's name suffix, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::vector<int> keys;
  // Counted from zero, unlike the answer: initial 1 with a plain Enter gives answer 2.
  int initial;
  // Counted from one, because 0 is kept for a box left without a choice.
  int answer;
};

class ChoiceAnswerTest : public MessagesTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceAnswerTest, AnswersAreOneBasedAndEscapeIsZero) {
  for (int key : GetParam().keys) KitHeadlessPushKey(key);
  int answer = AskChoice("Overwrite existing file?",
                         {"    yes               ", "    no        ", "    later"}, 3, 3,
                         PopupBorder::SingleDoubleShadow, GetParam().initial);
  EXPECT_EQ(answer, GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChoiceAnswerTest,
    ::testing::Values(ChoiceCase{"Enter", {kKeyEnter}, 0, 1},
                      ChoiceCase{"DownEnter", {kKeyDown, kKeyEnter}, 0, 2},
                      ChoiceCase{"EndEnter", {kKeyEnd, kKeyEnter}, 0, 3},
                      ChoiceCase{"InitialSecond", {kKeyEnter}, 1, 2},
                      ChoiceCase{"Escape", {kKeyEscape}, 0, 0},
                      ChoiceCase{"DownEscape", {kKeyDown, kKeyEscape}, 0, 0},
                      // Ctrl+C answers as Escape does (the Enter after it is never read)
                      ChoiceCase{"CtrlC", {KitCharKey(0x03), kKeyEnter}, 0, 0},
                      ChoiceCase{"DownCtrlC", {kKeyDown, KitCharKey(0x03), kKeyEnter}, 0, 0},
                      // the first letter of a choice answers at once, in either case
                      ChoiceCase{"LetterY", {KitCharKey(U'y')}, 0, 1},
                      ChoiceCase{"CapitalN", {KitCharKey(U'N')}, 0, 2},
                      ChoiceCase{"LetterL", {KitCharKey(U'l')}, 1, 3},
                      ChoiceCase{"OtherLetterDoesNothing", {KitCharKey(U'q'), kKeyEnter}, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessagesTest, ALetterThatStartsTwoChoicesAnswersNeither) {
  // "n" starts two choices: it chooses nothing and Enter takes the highlighted one; "c" is
  // unique.
  const std::vector<std::string> choices = {" no (load this file) ", " new copy ", " cancel "};
  KitHeadlessPushKeys({KitCharKey(U'n'), kKeyEnter});
  EXPECT_EQ(AskChoice("Multi?", choices), 1);
  // No Enter is queued here: the ambiguous "n" must leave the box open for "C", which alone gives
  // answer 3. The blank in front of "cancel" does not count as its first letter.
  KitHeadlessPushKeys({KitCharKey(U'n'), KitCharKey(U'C')});
  EXPECT_EQ(AskChoice("Multi?", choices), 3);
}

// With the text at row 5, column 20, the title takes rows 5 and 6 and the choices rows 7 and 8.
// The empty entry ends the list, so row 9 holds the bottom frame, starting at column 19, instead
// of "never".
TEST_F(MessagesTest, ChoiceListEndsAtItsEmptyEntryAndTitleRowsSplit) {
  std::string name, lastChoice, below;
  LookWhenKeysRunOut(
      [&] {
        name = Text(6, 20, 12);
        lastChoice = Text(8, 20, 12);
        below = Text(9, 19, 12);
      },
      kKeyEscape);
  int answer = AskChoice("Are you sure you want to delete\nTAKE1.WAV? ",
                         {"    yes", "    no", "", "    never"}, 5, 20,
                         PopupBorder::Double);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(name, "TAKE1.WAV?  ");
  EXPECT_EQ(lastChoice, "    no      ");
  EXPECT_EQ(below, "╚═══════════");
}

TEST_F(MessagesTest, PleaseWaitBoxStaysWithoutKeysAndIsReplaced) {
  // Queued before the box opens, so that a box that read keys would be noticed by the count below.
  KitHeadlessPushKey(kKeyEnter);
  ShowPleaseWait(true);
  EXPECT_EQ(Text(11, 31, 18), "┌────────────────┐");
  EXPECT_EQ(Text(12, 31, 18), "│ Please wait... │");
  EXPECT_EQ(Attr(12, 32), 0x70);
  EXPECT_EQ(KitHeadlessKeysLeft(), 1);  // it took no key

  // The longer text needs a frame of 28 cells, centred at column 26, and its second line falls in
  // row 12.
  ShowPleaseWait(true, " Playing Clipboard\n Press any key to stop... ");
  KitPause(1);
  EXPECT_EQ(Text(12, 26, 28), "│ Press any key to stop... │");
  EXPECT_EQ(Text(11, 31, 18).find("Please"), std::string::npos);

  ShowPleaseWait(false);
  KitPause(1);
  EXPECT_EQ(Text(12, 0, 80), std::string(80, ' '));
  ShowPleaseWait(false);  // without a box: nothing
}

// Reopening the display while the box is up leaves its remembered window out of date. Taking the
// box down afterwards must not close a window created since, so the new window must still have a
// nonzero serial.
TEST_F(MessagesTest, PleaseWaitSurvivesTheDisplayBeingReopened) {
  ShowPleaseWait(true);
  KitOpenHeadless();
  KitWindow* mine = KitCreateWindow(0, 0, 1, 5, 0x17, 0x70, KitBorder::None);
  ShowPleaseWait(false);
  EXPECT_NE(KitWindowSerial(mine), 0U);
}

TEST_F(MessagesTest, ReportErrorShowsNothingForCodesWithoutText) {
  // This key would be used up by a box if one appeared; it must still be queued after all three
  // codes.
  KitHeadlessPushKey(kKeyEnter);
  for (int code : {0, 30, -5}) ReportError(ErrorCode(code));
  EXPECT_EQ(KitHeadlessKeysLeft(), 1);
  EXPECT_EQ(Text(12, 0, 80), std::string(80, ' '));
}

TEST_F(MessagesTest, ReportErrorShowsTheTextOfTheCode) {
  struct Case {
    int code;
    const char* text;
  };
  Session.DriverPresent = 1;
  Session.LastDriverResult = -304;  // a driver text of one line
  for (const Case& c : {Case{18, "Cannot edit a  multi-chunk VOC file"},
                        Case{2, "Unsupported audio file format"},
                        Case{19, "Invalid sample rate - using default"}}) {
    std::string row;
    // Registered again on each pass, since the look writes into this pass's own row. A box with
    // one line of text has that line in row 11, whatever its width.
    LookWhenKeysRunOut([&] { row = KitHeadlessRowText(11); }, kKeyEnter);
    ReportError(ErrorCode(c.code));
    EXPECT_NE(row.find(c.text), std::string::npos) << c.code;
  }
}

TEST_F(MessagesTest, ReportErrorOneUsesErrnoAndClearsIt) {
  // Set before the report, which must also reset it to 0 so that a later report does not pick up
  // an old failure.
  errno = ENOENT;
  std::string row;
  LookWhenKeysRunOut([&] { row = KitHeadlessRowText(11); }, kKeyEnter);
  ReportError(ErrorCode::System);
  EXPECT_NE(row.find("║Disk error║"), std::string::npos);
  EXPECT_EQ(errno, 0);
}

// A code whose text is empty still opens a box and waits for a key, unlike the codes without text,
// which show nothing. With no text or empty row, only the button's 4 cells remain: a frame of 6 x
// 3 at row 11, column 37.
TEST_F(MessagesTest, EmptyTextShowsOnlyTheOkButton) {
  std::vector<std::string> rows(3);
  LookWhenKeysRunOut(
      [&] {
        for (int r = 0; r < 3; ++r) rows[r] = Text(11 + r, 37, 6);
      },
      kKeyEnter);
  ReportError(ErrorCode::NormalizeSilence);
  EXPECT_EQ(rows[0], "╔════╗");
  EXPECT_EQ(rows[1], "║ Ok ║");
  EXPECT_EQ(rows[2], "╚════╝");
}

TEST_F(MessagesTest, WaitHookKeepsRunningWhileAMessageIsUp) {
  int calls = 0;
  KitSetWaitHook([&](int, int) {
    ++calls;
    // Returning no key keeps the hook from answering the box; only the queued Enter closes it.
    return kKeyNone;
  });
  KitHeadlessPushIdle(5);
  KitHeadlessPushKey(kKeyEnter);
  ShowMessage(" Nothing to paste. ");
  // A lower bound, because the wait may call the hook more often than the queued idle turns
  // require.
  EXPECT_GE(calls, 1 + 6);
}

}  // namespace
