// ScreenMarkup placement, colours, repetition, conversions and the window frames.
#include <gtest/gtest.h>

#include <vector>

#include "support/headless_kit.h"

namespace {

using KitMarkupTest = HeadlessKitTest;

// Markup is printed into a window, the window is painted, and the headless screen is then read
// back with Text and Attr. Places in markup count from the window's text corner, while Text and
// Attr count from the screen's corner, so expected positions are the sum of both: @p[1,2] in a
// window at 2,3 lands on screen row 3, column 5. KitPaint has to come before the checks, because
// they look at the screen and not at the window.
TEST_F(KitMarkupTest, PlaceColourAndNewlineFollowTheCodes) {
  KitWindow* w = KitCreateWindow(2, 3, 5, 20, 0x17, 0x70, KitBorder::None);
  KitPrint(w, "@p[1,2]Hi@a[0x70]X@a[112]Y@a[x4F]W\nZ");
  KitPrint(w, "Q");  // the place goes on from the last call, the colour starts afresh
  KitPaint(w);
  EXPECT_EQ(Text(3, 5, 5), "HiXYW");
  EXPECT_EQ(Attr(3, 5), 0x17);
  EXPECT_EQ(Attr(3, 6), 0x17);
  EXPECT_EQ(Attr(3, 7), 0x70);
  EXPECT_EQ(Attr(3, 8), 0x70);
  EXPECT_EQ(Attr(3, 9), 0x4F);
  EXPECT_EQ(Text(4, 3, 2), "ZQ");
  EXPECT_EQ(Attr(4, 3), 0x4F);  // within one call the colour stays
  EXPECT_EQ(Attr(4, 4), 0x17);
  // The window's blank cells carry its colour; outside it the screen is blank 0x07.
  EXPECT_EQ(Text(2, 3, 20), std::string(20, ' '));
  EXPECT_EQ(Attr(2, 3), 0x17);
  EXPECT_EQ(Attr(2, 2), 0x07);
  EXPECT_EQ(Attr(2, 23), 0x07);
}

// The numbers of @p and @a in every form they take: decimal with or without leading zeros, a
// place without its column (column 0), hexadecimal colours, blanks before a number, and numbers
// made by conversions.
TEST_F(KitMarkupTest, PlaceAndColourCodesReadTheirNumbersInEveryForm) {
  struct Case {
    const char* markup;
    std::vector<KitArg> args;
    int row, col;
    uint8_t attr;
  };
  // A leading zero does not mean octal: 030 is thirty, the same colour as 30. Conversions are
  // filled in before the number is read, so 0x1C passed to %d arrives as the decimal text 28.
  // Where two colours follow each other, the later one holds.
  const std::vector<Case> cases = {
      {"@p[2,5]@a[30]Q", {}, 2, 5, 30},
      {"@p[02,05]@a[030]Q", {}, 2, 5, 30},
      {"@p[3]@a[0x4E]Q", {}, 3, 0, 0x4E},
      {"@p[ 1, 7]@a[ 112]Q", {}, 1, 7, 112},
      {"@p[%d,%d]@a[%d]Q", {4, 9, 0x1C}, 4, 9, 0x1C},
      {"@p[1,2]@a[x1F]Q", {}, 1, 2, 0x1F},
      {"@p[0,3]@a[26]@a[0x70]Q", {}, 0, 3, 0x70},
  };
  for (const Case& c : cases) {
    // A new window at 0,0 for each case makes window and screen places equal and starts place and
    // colour afresh; destroying it keeps its Q from lying under the next case.
    KitWindow* w = KitCreateWindow(0, 0, 5, 20, 0x17, 0x70, KitBorder::None);
    KitPrint(w, c.markup, c.args);
    KitPaint(w);
    EXPECT_EQ(Text(c.row, c.col, 1), "Q") << c.markup;
    EXPECT_EQ(Attr(c.row, c.col), c.attr) << c.markup;
    KitDestroyWindow(w);
  }
}

TEST_F(KitMarkupTest, TextPastTheRightEdgeIsCutOff) {
  KitWindow* w = KitCreateWindow(0, 0, 1, 4, 0x17, 0x70, KitBorder::None);
  KitPrint(w, "abcdefgh");
  KitPaint(w);
  EXPECT_EQ(Text(0, 0, 6), "abcd  ");
}

TEST_F(KitMarkupTest, SplashStringsDrawTheBoxWithRepeatedMultiByteText) {
  KitWindow* w = KitCreateWindow(7, 25, 10, 28, 0x17, 0x70, KitBorder::Prompt);
  // The three calls draw one picture, each going on where the last stopped: this one ends after ├
  // and the next begins with the line that follows it. A row is one blank, two edges and 25 cells
  // between, which fills the width of 28. The repeat counts characters, not bytes, since ─ takes
  // three bytes in UTF-8.
  KitPrint(w, " ┌@[25,─]┐\n │  Korvane Technologies   │\n │@[8, ]Sonitrek@[9, ]│\n ├");
  // The version text is 16 cells, the argument 3, and the next call's @[6, ] adds 6, giving the 25
  // between the edges.
  KitPrint(w, "@[25,─]┤\n │@[25, ]│\n │@[25, ]│\n │   Version 1.21 %s", {"N  "});
  KitPrint(w, "@[6, ]│\n │@[25, ]│\n │@[25, ]│\n └@[25,─]┘");
  KitPaint(w);
  EXPECT_EQ(Text(7, 25, 28), " ┌─────────────────────────┐");
  EXPECT_EQ(Text(8, 25, 28), " │  Korvane Technologies   │");
  EXPECT_EQ(Text(9, 25, 28), " │        Sonitrek         │");
  EXPECT_EQ(Text(10, 25, 28), " ├─────────────────────────┤");
  EXPECT_EQ(Text(13, 25, 28), " │   Version 1.21 N        │");
  EXPECT_EQ(Text(16, 25, 28), " └─────────────────────────┘");
  EXPECT_EQ(Text(17, 25, 28), std::string(28, ' '));
  EXPECT_EQ(Attr(16, 25), 0x17);
  // No frame: the cells around the window are untouched.
  EXPECT_EQ(Attr(6, 25), 0x07);
  EXPECT_EQ(Attr(7, 24), 0x07);
}

TEST_F(KitMarkupTest, ConversionsTakeArgumentsInTextOrderAlsoInsideCodes) {
  KitWindow* w = KitCreateWindow(0, 0, 4, 60, 0x17, 0x70, KitBorder::None);
  // The first two arguments go to the place, the rest to the text, and %% takes none. The last
  // value is too large for a signed 32-bit int, so it also shows that %u keeps it unsigned.
  KitPrint(w, "@p[%d,%d]%d|%5.2f|%s|%ld|%x|%c|%%|%-4s|%3d|%u",
           {1, 2, 42, 3.14159, "abc", 1234567890123L, 255, 'A', "ab", 7, 4000000000u});
  KitPrint(w, "@p[2,0]@[%d,░]@a[%d]%s", {3, 0x70, "x"});
  KitPaint(w);
  EXPECT_EQ(Text(1, 2, 44), "42| 3.14|abc|1234567890123|ff|A|%|ab  |  7|4");
  // The 44 cells checked above start at column 2 and end with the 4 of 4000000000; its nine zeros
  // follow from column 46.
  EXPECT_EQ(Text(1, 46, 9), "000000000");
  EXPECT_EQ(Text(2, 0, 4), "░░░x");
  EXPECT_EQ(Attr(2, 2), 0x17);
  EXPECT_EQ(Attr(2, 3), 0x70);
}

TEST_F(KitMarkupTest, ArgumentTextIsNeverMarkupAndControlCharactersShowAsSymbols) {
  KitWindow* w = KitCreateWindow(0, 0, 3, 40, 0x17, 0x70, KitBorder::None);
  // The argument holds a place code and a conversion of its own. Were it scanned again, text would
  // move to row 2, which is why that row is checked for blanks.
  KitPrint(w, "@p[0,0]%s", {"a\x1b[31mb@p[2,0]%d"});
  // The newline and tab inside the argument take one cell each as symbols and do not move the
  // place, so the | still follows on the same row.
  KitPrint(w, "@p[1,0]%s|", {std::string("x\ny\tz\x7f", 6)});
  KitPaint(w);
  EXPECT_EQ(Text(0, 0, 16), "a␛[31mb@p[2,0]%d");
  EXPECT_EQ(Text(1, 0, 7), "x␊y␉z␡|");
  EXPECT_EQ(Text(2, 0, 3), "   ");
  // The byte 0xFF cannot occur in UTF-8 and comes out as U+FFFD, written here as its three bytes.
  EXPECT_EQ(KitVisibleText("\x01ok\xff"), "␁ok\xEF\xBF\xBD");
}

TEST_F(KitMarkupTest, PicturesShowFixedCharactersAndEscapedBrackets) {
  KitWindow* w = KitCreateWindow(0, 0, 3, 40, 0x70, 0x07, KitBorder::None);
  std::string name = "ab";
  // The item argument comes before the text for %s, because @f is met first. @] draws a bracket,
  // while the plain ] at the end closes the picture and is not drawn.
  KitPrint(w, "@p[0,0]Dir: @f[  [ %s @] ]", {KitEntry(), "SOUNDS"});
  // The # cells take the field's text and the colon stays fixed: "ab" fills the first two and
  // leaves the last two blank.
  KitPrint(w, "@p[1,0]Time @f[##:##]", {KitTextField(&name)});
  KitPaint(w);
  EXPECT_EQ(Text(0, 0, 17), "Dir:   [ SOUNDS ]");
  EXPECT_EQ(Text(1, 0, 10), "Time ab:  ");
  EXPECT_EQ(KitItemCount(w), 2);
}

TEST_F(KitMarkupTest, ItemsAtTheSamePlaceReplaceEachOther) {
  KitWindow* w = KitCreateWindow(0, 0, 1, 20, 0x17, 0x70, KitBorder::None);
  auto none = [](int) { return 0; };
  KitPrint(w, "@p[0,0]@fb[ one ]@p[0,8]@fb[ two ]", {KitAction(none, 1), KitAction(none, 2)});
  // The place matches the first button's, so the count stays at two instead of rising to three,
  // and the button at column 8 is left alone.
  KitPrint(w, "@p[0,0]@fb[ six ]", {KitAction(none, 3)});
  KitPaint(w);
  EXPECT_EQ(KitItemCount(w), 2);
  EXPECT_EQ(Text(0, 0, 13), " six     two ");
}

struct FrameCase {
  KitBorder kind;
  // Char32_t elements make one index one character; in a UTF-8 string an index would pick a single
  // byte. Left and right are kept apart because they differ in the mixed frame.
  std::u32string corners;  // top-left, top, top-right, left, right, bottom-left, bottom, bottom-right
};

class KitFrameTest : public HeadlessKitTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(KitFrameTest, BorderLiesOneCellOutsideTheText) {
  const FrameCase& c = GetParam();
  // Text covers rows 5 to 6 and columns 10 to 15, so the frame lies on rows 4 and 7 and columns 9
  // and 16.
  KitWindow* w = KitCreateWindow(5, 10, 2, 6, 0x17, 0x70, c.kind);
  KitPaint(w);
  EXPECT_EQ(KitHeadlessChar(4, 9), c.corners[0]);
  EXPECT_EQ(KitHeadlessChar(4, 12), c.corners[1]);
  EXPECT_EQ(KitHeadlessChar(4, 16), c.corners[2]);
  EXPECT_EQ(KitHeadlessChar(5, 9), c.corners[3]);
  EXPECT_EQ(KitHeadlessChar(6, 16), c.corners[4]);
  EXPECT_EQ(KitHeadlessChar(7, 9), c.corners[5]);
  EXPECT_EQ(KitHeadlessChar(7, 13), c.corners[6]);
  EXPECT_EQ(KitHeadlessChar(7, 16), c.corners[7]);
  EXPECT_EQ(KitHeadlessAttr(4, 9), 0x17);
  EXPECT_EQ(KitHeadlessChar(5, 10), U' ');
}

INSTANTIATE_TEST_SUITE_P(Kinds, KitFrameTest,
                         ::testing::Values(FrameCase{KitBorder::Single, U"┌─┐││└─┘"},
                                           FrameCase{KitBorder::Double, U"╔═╗║║╚═╝"},
                                           FrameCase{KitBorder::SingleDouble, U"┌─╖│║╘═╝"}));

TEST_F(KitMarkupTest, TitleIsCentredInTheTopBorderInTheBorderColour) {
  KitWindow* w = KitCreateWindow(5, 10, 2, 6, 0x17, 0x70, KitBorder::Double);
  KitSetTitle(w, "Ab");
  KitSetBorderAttr(w, 0x08);
  KitPaint(w);
  // Six cells lie between the corners and the title takes two, leaving two line cells on either
  // side.
  EXPECT_EQ(Text(4, 9, 8), "╔══Ab══╗");
  EXPECT_EQ(Attr(4, 12), 0x08);
  EXPECT_EQ(Attr(7, 9), 0x08);
  EXPECT_EQ(Attr(5, 10), 0x17);
}

TEST_F(KitMarkupTest, FramedWindowsAreMovedInsideTheScreen) {
  // A frame around text at 0,0 would need row and column -1, so the window moves by one each way
  // and its text starts at 1,1.
  KitWindow* top = KitCreateWindow(0, 0, 3, 5, 0x17, 0x70, KitBorder::Single);
  KitPrint(top, "a");
  // Unmoved, the text would reach row 25 and column 80 and the frame one further, so the window
  // shifts by two both ways.
  KitWindow* bottom = KitCreateWindow(23, 76, 3, 5, 0x17, 0x70, KitBorder::Single);
  KitPrint(bottom, "b");
  KitPaint(top);
  KitPaint(bottom);
  EXPECT_EQ(KitHeadlessChar(0, 0), U'┌');
  EXPECT_EQ(KitHeadlessChar(1, 1), U'a');
  // Text rows 21..23 and columns 74..78 leave the frame on row 24 and column 79.
  EXPECT_EQ(KitHeadlessChar(21, 74), U'b');
  EXPECT_EQ(KitHeadlessChar(24, 79), U'┘');
}

TEST_F(KitMarkupTest, LaterWindowsLieAboveEarlierOnesWhateverThePaintOrder) {
  KitWindow* lower = KitCreateWindow(0, 0, 2, 10, 0x17, 0x70, KitBorder::None);
  KitPrint(lower, "lowerlower\nlowerlower");
  KitWindow* upper = KitCreateWindow(1, 5, 2, 3, 0x70, 0x07, KitBorder::None);
  KitPrint(upper, "UP");
  // Painted in reverse of creation order on purpose: stacking must come from creation, not from
  // who painted last.
  KitPaint(upper);
  KitPaint(lower);
  // The upper window is three cells wide but holds two letters; its blank third cell still covers
  // the text below, in its own colour.
  EXPECT_EQ(Text(1, 0, 10), "lowerUP er");
  EXPECT_EQ(Attr(1, 7), 0x70);
  KitDestroyWindow(upper);
  KitPaint(lower);
  EXPECT_EQ(Text(1, 0, 10), "lowerlower");
  KitHide(lower);
  EXPECT_EQ(Text(1, 0, 10), std::string(10, ' '));
}

TEST_F(KitMarkupTest, ExplodeDrawsTheFrameGrowingWithTwoPauses) {
  KitWindow* w = KitCreateWindow(7, 25, 10, 28, 0x17, 0x70, KitBorder::Prompt);
  KitSetExplode(w, true);
  KitPaint(w);
  // The headless pause count is a running total, so an unchanged 2 after the second paint means
  // that paint added no pause.
  EXPECT_EQ(KitHeadlessPausedHundredths(), 2);
  KitPaint(w);  // only the first paint explodes
  EXPECT_EQ(KitHeadlessPausedHundredths(), 2);
  EXPECT_EQ(Attr(7, 25), 0x17);
}

}  // namespace
