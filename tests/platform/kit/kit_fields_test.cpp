// Data-entry fields of every kind editing their variables.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/kit/kit_key_decoder.h"
#include "support/headless_kit.h"
#include "support/key_steps.h"

namespace {

// The tests bind local variables to the fields of a small form, queue keys in the headless
// terminal, run the form's loop with KitRun and then compare the variables, the result and the
// screen. Keys go into the queue before the loop starts. Where the screen matters,
// LookWhenKeysRunOut reads it once the queue is empty and then supplies the key that ends the
// loop, while KeySteps takes a shot before every key. The fields write through pointers, so a
// variable has to outlive the runs that use it.
class KitFieldsTest : public HeadlessKitTest {
 protected:
  // A form at screen row 3, column 10: text at column 10 + the field's column.
  KitWindow* Form() { return KitCreateWindow(3, 10, 3, 40, 0x70, 0x07, KitBorder::Single); }
};

// The cursor starts on the first position, so the first character clears "old.wav" before it goes
// in. Plain insertion would leave "newold.wav".
TEST_F(KitFieldsTest, TypingAtTheFirstPositionReplacesTheOldText) {
  std::string name = "old.wav";
  KitWindow* w = Form();
  KitPrint(w, "File name: @f[##########]", {KitTextField(&name)});
  KitHeadlessPushText("new");
  KitHeadlessPushKey(kKeyEnter);
  EXPECT_EQ(KitRun(w), 1);  // Enter on the only field confirms the form
  EXPECT_EQ(name, "new");
  EXPECT_EQ(KitChosenWindow(), w);
}

// One row of the table below. The keys act on "abcdef" in a ten-position field, so nothing
// scrolls, and the test itself adds the confirming Enter. The name becomes part of the test's name
// and must stay unique and free of blanks or punctuation.
struct EditCase {
  const char* name;
  std::vector<int> keys;
  const char* expected;
};

class KitTextEditTest : public KitFieldsTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(KitTextEditTest, EditingKeysWorkWithinTheField) {
  std::string value = "abcdef";
  KitWindow* w = Form();
  KitPrint(w, "@f[##########]", {KitTextField(&value)});
  // The keys are only queued here; they take effect in order once KitRun reads them. In
  // LeftFromEnd, End puts the cursor after position 6, two Lefts bring it to 4, and X goes in
  // between "abcd" and "ef".
  for (int key : GetParam().keys) KitHeadlessPushKey(key);
  KitHeadlessPushKey(kKeyEnter);
  KitRun(w);
  EXPECT_EQ(value, GetParam().expected);
}

// A typed character becomes a key code of the same int type as the kKey constants, so both can
// stand in one key list.
const int kX = KitCharKey(U'X');
// Replacing the old text on the first character applies only until the text has been edited.
// DeleteThenTypeInserts and HomeAfterEdit both type X at the first position after an edit, and
// there it is inserted: "bcdef" becomes "Xbcdef", not "X".
INSTANTIATE_TEST_SUITE_P(
    Keys, KitTextEditTest,
    ::testing::Values(EditCase{"EndThenType", {kKeyEnd, kX}, "abcdefX"},
                      EditCase{"RightKeepsOldText", {kKeyRight, kX}, "aXbcdef"},
                      EditCase{"DeleteAtStart", {kKeyDelete}, "bcdef"},
                      EditCase{"DeleteThenTypeInserts", {kKeyDelete, kX}, "Xbcdef"},
                      EditCase{"BackspaceAtEnd", {kKeyEnd, kKeyBackspace, kKeyBackspace}, "abcd"},
                      EditCase{"BackspaceAtStartDoesNothing", {kKeyBackspace}, "abcdef"},
                      EditCase{"LeftFromEnd", {kKeyEnd, kKeyLeft, kKeyLeft, kX}, "abcdXef"},
                      EditCase{"HomeAfterEdit", {kKeyEnd, kX, kKeyHome, kX}, "XabcdefX"}),
    [](const auto& info) { return std::string(info.param.name); });

// The label takes 11 cells from column 10, so the 27 positions of the field are screen columns 21
// to 47. The cursor needs a cell of its own after the text, which leaves 26 for characters: 37 -
// 26 = 11 is the first one in view.
TEST_F(KitFieldsTest, LongTextScrollsWithinItsPictureAndShowsTheCursor) {
  std::string path;
  KitWindow* w = Form();
  KitPrint(w, "File name: @f[###########################]", {KitTextField(&path)});
  const std::string typed = "/home/someone/recordings/take-two.wav";  // 37 characters
  KitHeadlessPushText(typed);
  std::string shown;
  int cursorCol = -1;
  // The screen and the cursor are read while the loop still waits in the field; the Enter handed
  // over afterwards stores the path and ends the run.
  LookWhenKeysRunOut(
      [&] {
        shown = Text(3, 21, 27);
        cursorCol = KitHeadlessCursorCol();
      },
      kKeyEnter);
  KitRun(w);
  // After 37 characters the cursor stands after the last one, in the last position; the
  // field shows characters 11..36 and the blank under the cursor.
  EXPECT_EQ(shown, typed.substr(11) + " ");
  EXPECT_EQ(cursorCol, 21 + 26);
  EXPECT_EQ(path, typed);
}

// On entry, view and cursor disagree on purpose: the view shows the end of the value while the
// cursor stands on the field's first cell. The first key decides what follows: a character
// replaces everything, End keeps the view, and Home scrolls to the start.
TEST_F(KitFieldsTest, ALongValueShowsItsEndWhenTheFieldGetsTheCursor) {
  const std::string old = "/home/someone/recordings/take-two.wav";  // 37 characters
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string shownAfter;  // the 27 cells after the keys
    int cursorAfter;         // its screen column (the field starts at 21)
    std::string stored;
  };
  const int kX = KitCharKey(U'X');
  // In EndBackspace the length goes from 37 to 36 and back to 37, and the view keeps starting at
  // character 11. It therefore shows 25 old characters, the X and the blank under the cursor.
  for (const Case& c : std::vector<Case>{
           // typing at once still replaces the whole value
           {"Type", {kX}, "X" + std::string(26, ' '), 22, "X"},
           // End: the cursor after the value, the view unchanged
           {"End", {kKeyEnd}, old.substr(11) + " ", 21 + 26, old},
           {"EndBackspace", {kKeyEnd, kKeyBackspace, kX}, old.substr(11, 25) + "X ", 21 + 26,
            old.substr(0, 36) + "X"},
           // Home: the view follows the cursor to the start
           {"Home", {kKeyHome}, old.substr(0, 27), 21, old},
       }) {
    // A fresh copy for each case, because the run writes its result back into the bound string.
    std::string value = old;
    KitWindow* w = Form();
    KitPrint(w, "File name: @f[###########################]", {KitTextField(&value)});
    KeySteps steps(c.keys + std::vector<int>{kKeyEnter});
    KitRun(w);
    // One shot per key, counting the added Enter. The first shows the field on entry and the last
    // the state just before Enter. A wrong count stops the test here, before front() could be
    // called on an empty list.
    ASSERT_EQ(steps.shots().size(), c.keys.size() + 1) << c.name;
    const ScreenShot& first = steps.shots().front();
    // On entry: the last 26 characters and the blank after them; the cursor on the first
    // position, where typing replaces the value.
    EXPECT_EQ(first.Text(3, 21, 27), old.substr(11) + " ") << c.name;
    EXPECT_EQ(first.cursor.col, 21) << c.name;
    const ScreenShot& after = steps.Last();
    EXPECT_EQ(after.Text(3, 21, 27), c.shownAfter) << c.name;
    EXPECT_EQ(after.cursor.col, c.cursorAfter) << c.name;
    EXPECT_TRUE(after.cursor.shown) << c.name;
    EXPECT_EQ(value, c.stored) << c.name;
    // All cases put their form at the same place, so each window is removed before the next one is
    // created.
    KitDestroyWindow(w);
  }
}

// Entering a field, and End, around the length where a value stops fitting: a value of at most
// as many characters as the field has positions is shown whole from its first character; only
// a longer one scrolls to its end.
TEST_F(KitFieldsTest, AValueThatFitsItsFieldIsShownFromItsFirstCharacter) {
  const std::string shorter = "/home/someone/rec/take.wav";  // 26 characters
  const std::string exact = "/home/someone/rec/take2.wav";   // 27, the field's length
  const std::string longer = "/home/someone/rec/take22.wav"; // 28
  // The expected views are right only for these exact lengths. Should someone edit a path, these
  // checks fail first instead of letting a case test the wrong side of the limit.
  ASSERT_EQ(shorter.size(), 26u);
  ASSERT_EQ(exact.size(), 27u);
  ASSERT_EQ(longer.size(), 28u);
  struct Case {
    const char* name;
    std::string value;
    std::vector<int> keys;
    std::string shownOnEntry, shownAfter;  // the field's 27 cells
    // Column 48, one cell past the field, is a valid place: a value of exactly 27 characters
    // leaves no blank for the cursor, and it steps outside rather than scrolling the first
    // character away.
    int cursorAfter;                       // its screen column (the field is at 21..47)
  };
  for (const Case& c : std::vector<Case>{
           {"ShorterEnd", shorter, {kKeyEnd}, shorter + " ", shorter + " ", 21 + 26},
           {"ExactEnd", exact, {kKeyEnd}, exact, exact, 21 + 27},
           {"ExactRight", exact, {kKeyRight}, exact, exact, 22},
           {"ExactHome", exact, {kKeyHome}, exact, exact, 21},
           // one character more: the last 26 and the blank End puts the cursor on
           {"LongerEnd", longer, {kKeyEnd}, longer.substr(2) + " ", longer.substr(2) + " ", 21 + 26},
       }) {
    std::string value = c.value;
    KitWindow* w = Form();
    KitPrint(w, "File name: @f[###########################]", {KitTextField(&value)});
    KeySteps steps(c.keys + std::vector<int>{kKeyEnter});
    KitRun(w);
    ASSERT_EQ(steps.shots().size(), c.keys.size() + 1) << c.name;
    const ScreenShot& first = steps.shots().front();
    EXPECT_EQ(first.Text(3, 21, 27), c.shownOnEntry) << c.name;
    EXPECT_EQ(first.cursor.col, 21) << c.name;
    EXPECT_EQ(steps.Last().Text(3, 21, 27), c.shownAfter) << c.name;
    EXPECT_EQ(steps.Last().cursor.col, c.cursorAfter) << c.name;
    // These keys only move the cursor, so confirming has to store the value unchanged.
    EXPECT_EQ(value, c.value) << c.name;
    KitDestroyWindow(w);
  }
}

// A number already as long as its field, entered and walked with End and Home.
TEST_F(KitFieldsTest, ANumberAsLongAsItsFieldShowsAllItsDigitsWhenEntered) {
  int32_t rate = 192000;
  KitWindow* w = Form();
  KitPrint(w, "Sample rate: @f[######] Hz", {KitLongField(&rate, 100, 192000, "Out of range")});
  // No digit is typed, so this covers the way in and the cursor moves alone. The field is at
  // columns 23 to 28; End puts the cursor at 23 + 6 = 29 without scrolling.
  KeySteps steps({kKeyEnd, kKeyHome, kKeyEnter});
  KitRun(w);
  const std::vector<ScreenShot>& shots = steps.shots();
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0].Text(3, 23, 6), "192000");  // on entry
  EXPECT_EQ(shots[0].cursor.col, 23);
  EXPECT_EQ(shots[1].Text(3, 23, 6), "192000");  // End: after the last digit
  EXPECT_EQ(shots[1].cursor.col, 29);
  EXPECT_EQ(shots[2].Text(3, 23, 6), "192000");  // Home
  EXPECT_EQ(shots[2].cursor.col, 23);
  EXPECT_EQ(rate, 192000);
}

// The loop starts in the first field, so the second is drawn without the cursor. Its ten cells
// hold the ellipsis, which takes one, and the last nine characters, "sessions/".
TEST_F(KitFieldsTest, ALongValueWithoutTheCursorShowsItsEndBehindAnEllipsis) {
  std::string a = "x", dir = "/var/tmp/sonitrek/work/sessions/";  // 32 characters
  KitWindow* w = Form();
  KitPrint(w, "@p[0,0]A: @f[###]@p[1,0]B: @f[##########]", {KitTextField(&a), KitTextField(&dir)});
  std::string shown;
  LookWhenKeysRunOut([&] { shown = Text(4, 13, 10); }, kKeyEnter);
  KitRun(w);
  EXPECT_EQ(shown, "…sessions/");
}

// The first digit replaces 11025. After the sixth, the cursor goes just behind the field;
// scrolling to make room for it would push the leading 1 out of view and make the number read as
// 92000.
TEST_F(KitFieldsTest, ANumberThatFillsItsFieldKeepsItsFirstDigitInView) {
  int32_t rate = 11025;
  KitWindow* w = Form();
  KitPrint(w, "Sample rate: @f[######] Hz", {KitLongField(&rate, 100, 192000, "Out of range")});
  // "Sample rate: " takes 13 cells: the field is at columns 23..28.
  KeySteps steps(TypedKeys("192000") + std::vector<int>{kKeyLeft, kKeyEnter});
  KitRun(w);
  const std::vector<ScreenShot>& shots = steps.shots();
  // Six digits, Left and Enter make eight keys. A shot precedes its key, so shots[6] shows the
  // field after the sixth digit and shots[7] after Left.
  ASSERT_EQ(shots.size(), 8u);
  EXPECT_EQ(shots[6].Text(3, 23, 6), "192000");  // after the sixth digit
  EXPECT_EQ(shots[6].cursor.col, 29);            // after the field
  EXPECT_EQ(shots[7].Text(3, 23, 6), "192000");  // Left: no scrolling
  EXPECT_EQ(shots[7].cursor.col, 28);
  EXPECT_EQ(rate, 192000);
}

// The form is created with 0x70 as its normal and 0x07 as its selected attribute. Only the field
// with the cursor takes the second; the other keeps the window's own colour.
TEST_F(KitFieldsTest, FieldUnderTheCursorUsesTheSelectedColour) {
  std::string a = "one", b = "two";
  KitWindow* w = Form();
  KitPrint(w, "@p[0,0]A @f[#####]@p[1,0]B @f[#####]", {KitTextField(&a), KitTextField(&b)});
  uint8_t first = 0, second = 0;
  LookWhenKeysRunOut([&] {
    first = Attr(3, 12);
    second = Attr(4, 12);
  });
  KitRun(w);
  EXPECT_EQ(first, 0x07);
  EXPECT_EQ(second, 0x70);
}

// The result is the one-based number of the field that was confirmed, so Enter on the second gives
// 2. The first Enter stores "x" and moves on without ending the loop.
TEST_F(KitFieldsTest, EnterMovesToTheNextFieldAndConfirmsOnTheLast) {
  std::string a = "a", b = "b";
  KitWindow* w = Form();
  KitPrint(w, "@p[0,0]@f[###]@p[1,0]@f[###]", {KitTextField(&a), KitTextField(&b)});
  KitHeadlessPushText("x");
  KitHeadlessPushKey(kKeyEnter);
  KitHeadlessPushText("y");
  KitHeadlessPushKey(kKeyEnter);
  EXPECT_EQ(KitRun(w), 2);
  EXPECT_EQ(a, "x");
  EXPECT_EQ(b, "y");
}

// A result of 0 means the form was left with Escape, not that its variables are unchanged. A
// caller that wants to discard input has to keep its own copy.
TEST_F(KitFieldsTest, EscapeStillStoresTheTypedValue) {
  std::string a = "a";
  KitWindow* w = Form();
  KitPrint(w, "@f[###]", {KitTextField(&a)});
  KitHeadlessPushText("zz");
  KitHeadlessPushKey(kKeyEscape);
  EXPECT_EQ(KitRun(w), 0);
  EXPECT_EQ(a, "zz");
}

// Enter on 99 does not end the loop; the field's message appears on the prompt row with the limits
// appended. An out-of-range value is not stored on Escape either, unlike valid text.
TEST_F(KitFieldsTest, LongFieldRefusesValuesOutsideItsRange) {
  int32_t rate = 11025;
  KitWindow* w = Form();
  KitPrint(w, "Sample rate: @f[#####]",
           {KitLongField(&rate, 100, 60000, "Out of range; sample rate:")});
  KitHeadlessPushText("99");
  KitHeadlessPushKey(kKeyEnter);
  std::string prompt;
  LookWhenKeysRunOut([&] { prompt = KitHeadlessRowText(kKitPromptRow); });
  EXPECT_EQ(KitRun(w), 0);  // Enter was refused; Escape then left the old value
  EXPECT_EQ(prompt.substr(0, 38), "Out of range; sample rate: (100,60000)");
  EXPECT_EQ(rate, 11025);

  // Both limits belong to the range: 60000 is accepted although it equals the maximum.
  KitHeadlessPushText("60000");
  KitHeadlessPushKey(kKeyEnter);
  // Drops the callback of the first run, so the queued Enter alone has to end this one.
  KitHeadlessSetOutOfKeys(nullptr);
  EXPECT_EQ(KitRun(w), 1);
  EXPECT_EQ(rate, 60000);
}

// The letter is ignored without ending the input: "-1a2" leaves "-12" in the field. The range
// reaches below zero so that the minus can lead to a valid value.
TEST_F(KitFieldsTest, LongFieldTakesOnlyDigitsAndAMinus) {
  int32_t value = 5;
  KitWindow* w = Form();
  KitPrint(w, "@f[######]", {KitLongField(&value, -1000, 1000, "No:")});
  KitHeadlessPushText("-1a2");
  KitHeadlessPushKey(kKeyEnter);
  KitRun(w);
  EXPECT_EQ(value, -12);
}

// The stored 1.5 is shown as "1.50", padded with blanks to the six cells. The second run types
// over that text, and 12.25 has an exact float value, so no rounding enters the comparison.
TEST_F(KitFieldsTest, FloatFieldShowsTwoDecimalsAndStoresWhatIsTyped) {
  float seconds = 1.5f;
  KitWindow* w = Form();
  KitPrint(w, "@p[0,1]  Start range: @f[######]", {KitFloatField(&seconds)});
  std::string shown;
  LookWhenKeysRunOut([&] { shown = Text(3, 26, 6); }, kKeyEscape);
  KitRun(w);
  EXPECT_EQ(shown, "1.50  ");
  KitHeadlessSetOutOfKeys(nullptr);
  KitHeadlessPushText("12.25");
  KitHeadlessPushKey(kKeyEnter);
  KitRun(w);
  EXPECT_FLOAT_EQ(seconds, 12.25f);
}

TEST_F(KitFieldsTest, ChoiceListCyclesAndTypingPicksAnEntry) {
  std::string format = "WAV", bits = "16";
  KitWindow* w = Form();
  KitPrint(w, "@p[0,0]File format: @fd2[###########]@p[1,0] Bits: @fd2[##]",
           {KitChoiceField(&format, "WAV,VOC"), KitChoiceField(&bits, " 8,16")});
  // Space steps through the list and wraps at its end: WAV, VOC, WAV, VOC. The 8 then finds the
  // entry " 8" although that begins with a blank, and the blank is stored with it.
  KitHeadlessPushKeys({kKeySpace, kKeySpace, kKeySpace, kKeyDown});
  KitHeadlessPushText("8");
  std::string shownFormat, shownBits;
  LookWhenKeysRunOut(
      [&] {
        shownFormat = Text(3, 23, 11);
        shownBits = Text(4, 17, 2);
      },
      kKeyEnter);
  KitRun(w);
  EXPECT_EQ(shownFormat, "VOC        ");
  EXPECT_EQ(shownBits, " 8");
  EXPECT_EQ(format, "VOC");
  EXPECT_EQ(bits, " 8");

  KitHeadlessSetOutOfKeys(nullptr);
  KitSetCurrentItem(w, 0);  // a loop starts where the last one left the cursor
  // Typing ignores case, so "w" picks WAV, and one character is enough: "1" selects 16.
  KitHeadlessPushText("w");
  KitHeadlessPushKeys({kKeyDown});
  KitHeadlessPushText("1");
  KitHeadlessPushKey(kKeyEnter);
  KitRun(w);
  EXPECT_EQ(format, "WAV");
  EXPECT_EQ(bits, "16");
}

// Space flips the value, while a letter sets it directly. The variable holds 0 or 1 and the field
// shows the word for it.
TEST_F(KitFieldsTest, YesNoToggleFollowsSpaceAndLetters) {
  int16_t stereo = 0;
  KitWindow* w = Form();
  KitPrint(w, " Stereo? @fd2[###]", {KitYesNoField(&stereo)});
  KitHeadlessPushKey(kKeySpace);
  std::string shown;
  LookWhenKeysRunOut([&] { shown = Text(3, 19, 3); }, kKeyEnter);
  KitRun(w);
  EXPECT_EQ(shown, "Yes");
  EXPECT_EQ(stereo, 1);
  KitHeadlessSetOutOfKeys(nullptr);
  KitHeadlessPushText("n");
  KitHeadlessPushKey(kKeyEnter);
  KitRun(w);
  EXPECT_EQ(stereo, 0);
}

// Each hook reads its variable, not the field's text, so it would record 0 if it ran before the
// store. Leaving with Down and leaving with Escape both call it, and its result 0 lets the loop
// carry on.
TEST_F(KitFieldsTest, LeaveHookRunsAfterTheValueIsStored) {
  float start = 0, end = 0;
  std::vector<float> seen;
  KitWindow* w = Form();
  KitPrint(w, "@p[0,0]@f[######]@p[1,0]@f[######]",
           {KitWithLeaveHook(KitFloatField(&start), [&] { seen.push_back(start); return 0; }),
            KitWithLeaveHook(KitFloatField(&end), [&] { seen.push_back(end); return 0; })});
  KitHeadlessPushText("2.5");
  KitHeadlessPushKey(kKeyDown);
  KitHeadlessPushText("4");
  KitHeadlessPushKey(kKeyEscape);
  KitRun(w);
  EXPECT_EQ(seen, (std::vector<float>{2.5f, 4.0f}));
}

// Space wraps from VOC to WAV, and Tab then leaves the field, which stores WAV and runs the hook.
// The nonzero 7 becomes the result of KitRun; the button, which would give 1, is never pressed.
TEST_F(KitFieldsTest, LeaveHookResultEndsTheLoopInItsWindow) {
  std::string format = "VOC";
  KitWindow* w = Form();
  KitPrint(w, "@p[0,0]@fd2[###]@p[1,0]@fb[ ok ]",
           {KitWithLeaveHook(KitChoiceField(&format, "WAV,VOC"),
                             [&] { return format == "WAV" ? 7 : 0; }),
            KitAction([](int) { return 1; }, 1)});
  KitHeadlessPushKeys({kKeySpace, kKeyTab});
  EXPECT_EQ(KitRun(w), 7);
  EXPECT_EQ(KitChosenWindow(), w);
}

TEST_F(KitFieldsTest, PromptOfTheFieldShowsOnThePromptRow) {
  std::string format = "WAV";
  std::string other;
  KitWindow* w = Form();
  KitPrint(w, "@p[0,0]@fd2[###]@p[1,0]@f[###]",
           {KitWithPrompt(KitChoiceField(&format, "WAV,VOC"), "Enter the file format"),
            KitTextField(&other)});
  std::string onFirst, onSecond;
  KitHeadlessPushIdle(1);
  KitHeadlessPushKey(kKeyDown);
  int looks = 0;
  // Counting the calls picks one moment while the first field has the cursor and one after Down
  // has moved it. Returning kKeyNone means the hook adds no key of its own.
  KitSetWaitHook([&](int, int) {
    if (looks == 1) onFirst = KitHeadlessRowText(kKitPromptRow);
    if (looks == 3) onSecond = KitHeadlessRowText(kKitPromptRow);
    ++looks;
    return kKeyNone;
  });
  KitRun(w);
  // The prompt has 21 characters, and the rest of the 80-column row must be blank. The second
  // field has no prompt, so moving there has to clear the row instead of leaving the old text.
  EXPECT_EQ(onFirst, "Enter the file format" + std::string(80 - 21, ' '));
  EXPECT_EQ(onSecond, std::string(80, ' '));
  EXPECT_EQ(Attr(kKitPromptRow, 0), 0x07);
}

TEST_F(KitFieldsTest, RepaintShowsAValueTheProgramChanged) {
  float value = 1.0f;
  KitWindow* w = Form();
  KitPrint(w, "@f[######]", {KitFloatField(&value)});
  // The handler gets the key before the field does. Returning 0 passes other keys on, and 1 marks
  // the plus as used, so it is not typed into the number.
  KitSetKeyHandler(w, [&](KitWindow* win, int key) {
    if (KitKeyChar(key) != U'+') return 0;
    value += 0.01f;
    // Changing the variable alone does not alter the screen; painting reads it again, even for the
    // field that has the cursor.
    KitPaint(win);
    return 1;
  });
  KitHeadlessPushText("+");
  std::string shown;
  LookWhenKeysRunOut([&] { shown = Text(3, 10, 6); });
  KitRun(w);
  EXPECT_EQ(shown, "1.01  ");
}

// Sent to a terminal as it is, this value would be an escape sequence that clears the screen. The
// escape character is drawn as a one-cell symbol instead, so all six characters fill the six
// cells. Painting is enough here; no loop runs.
TEST_F(KitFieldsTest, FieldValuesShowControlCharactersAsSymbols) {
  std::string name = std::string("a\x1b[2Jb");
  KitWindow* w = Form();
  KitPrint(w, "@f[######]", {KitTextField(&name)});
  KitPaint(w);
  EXPECT_EQ(Text(3, 10, 6), "a␛[2Jb");
}

// What a text field takes: the terminal's bytes decoded as the terminal backend decodes them,
// then typed between "a" and "b". Printable characters in UTF-8 (also outside ASCII, also wide
// ones) are kept; control characters of C0 and C1, characters that take no cell (bidi controls,
// combining marks, the zero-width space), noncharacters, and bytes that are no UTF-8 are not.
struct TypedBytesCase {
  const char* name;
  // Both byte strings end at their first zero byte, so a case cannot contain one.
  const char* bytes;
  const char* kept;
};

// GoogleTest finds this function through the namespace of its argument and prints the case's name
// in messages instead of a dump of the struct.
void PrintTo(const TypedBytesCase& c, std::ostream* out) { *out << c.name; }

class KitTypedBytesTest : public KitFieldsTest, public ::testing::WithParamInterface<TypedBytesCase> {};

TEST_P(KitTypedBytesTest, TextFieldsTakePrintableCharactersOnly) {
  // The "a" replaces "old", and the "b" shows that decoding picks up again after whatever the case
  // puts between them.
  std::string bytes = std::string("a") + GetParam().bytes + "b";
  std::string value = "old";
  KitWindow* w = Form();
  KitPrint(w, "@f[######################]", {KitTextField(&value)});
  for (std::string_view rest = bytes; !rest.empty();) {
    KitDecodedKey decoded = KitDecodeKey(rest, true);
    // Each pass removes the bytes just decoded, so a length of zero would repeat forever. Rejected
    // input also has a length: it yields kKeyNone, and its bytes are skipped without queuing a
    // key.
    ASSERT_GT(decoded.length, 0u);
    if (decoded.key != kKeyNone) KitHeadlessPushKey(decoded.key);
    rest.remove_prefix(decoded.length);
  }
  KitHeadlessPushKey(kKeyEnter);
  KitRun(w);
  EXPECT_EQ(value, std::string("a") + GetParam().kept + "b");
}

// Rejected bytes must not take valid neighbours with them: in NotUtf8 the "(" follows a lead byte
// that lacks its continuation, and it is kept while the broken bytes around it are dropped.
INSTANTIATE_TEST_SUITE_P(
    Bytes, KitTypedBytesTest,
    ::testing::Values(TypedBytesCase{"Latin", "\xc3\xa9\xc3\xb1", "\xc3\xa9\xc3\xb1"},              // é ñ
                      TypedBytesCase{"Wide", "\xe4\xb8\xad\xf0\x9f\x98\x80", "\xe4\xb8\xad\xf0\x9f\x98\x80"},
                      TypedBytesCase{"NoBreakSpace", "\xc2\xa0", "\xc2\xa0"},
                      TypedBytesCase{"ControlsOfC0", "\x01\x02\x1c\x1d\x1e\x1f", ""},
                      TypedBytesCase{"ControlsOfC1", "\xc2\x80\xc2\x85\xc2\x9b\xc2\x9f", ""},
                      TypedBytesCase{"NoCell", "\xe2\x80\x8b\xe2\x80\x8e\xe2\x80\xae\xcc\x81\xef\xbb\xbf", ""},
                      TypedBytesCase{"LineSeparator", "\xe2\x80\xa8", ""},
                      TypedBytesCase{"Noncharacters", "\xef\xbf\xbe\xef\xbf\xbf", ""},
                      TypedBytesCase{"NotUtf8", "\xc3\x28\xe2\x82\xff\xfe\xc0\xaf\xed\xa0\x80", "("},
                      TypedBytesCase{"LoneContinuations", "\x80\x85\xbf", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
