// A terminal window fills the terminal whatever its size; windows made after it lie over it in
// the places of the centred 80 x 25 screen, windows made before it are hidden beneath it; its
// mouse handler gets terminal cells, and Shift+arrows reach its key handler with their own codes
// while every other window takes them as the plain arrows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_kit.h"

namespace {

class KitTerminalWindowTest : public HeadlessKitTest {};

TEST_F(KitTerminalWindowTest, FillsTheTerminalWithLaterWindowsCentredOverIt) {
  KitHeadlessResize(40, 120);
  KitWindow* before = KitCreateWindow(2, 2, 1, 10, 0x17, 0x70, KitBorder::None);
  KitPrint(before, "BENEATH");
  KitPaint(before);
  KitWindow* view = KitCreateTerminalWindow(0x07, 0x70);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(KitTerminalRows(), 40);
  EXPECT_EQ(KitTerminalCols(), 120);
  KitPutCells(view, 0, 0, U"top-left", 0x07);
  KitPutCells(view, 39, 112, U"corner!!", 0x70);
  KitPaint(view);
  // The 80 x 25 screen lies from terminal row (40 - 25) / 2 = 7 and column (120 - 80) / 2 = 20.
  KitWindow* box = KitCreateWindow(10, 30, 1, 5, 0x4F, 0x70, KitBorder::None);
  KitPrint(box, "BOX");
  KitPaint(box);
  LookWhenKeysRunOut([] {
    EXPECT_EQ(KitHeadlessRowText(0).size(), 120u);
    EXPECT_EQ(Text(0, 0, 8), "top-left");
    EXPECT_EQ(Text(39, 112, 8), "corner!!");
    EXPECT_EQ(Attr(39, 112), 0x70);
    EXPECT_EQ(Text(17, 50, 3), "BOX");
    EXPECT_EQ(Attr(17, 50), 0x4F);
    // The window made before the view does not show through, at its screen place nor at 0, 0.
    EXPECT_EQ(Text(9, 22, 7), "       ");
    EXPECT_EQ(Text(2, 2, 7), "       ");
  });
  int keys = 0;
  KitSetKeyHandler(view, [&](KitWindow*, int key) {
    ++keys;
    return key == kKeyEscape ? 0 : 1;
  });
  EXPECT_EQ(KitRun(view), 0);  // runs although it has no items, until Escape
  EXPECT_EQ(keys, 1);
  KitDestroyWindow(box);
  KitDestroyWindow(view);
  KitDestroyWindow(before);
}

TEST_F(KitTerminalWindowTest, AnEightyByTwentyFourTerminalGetsEveryRowAndTheBoxesTheirShortPlaces) {
  KitHeadlessResize(24, 80);
  KitWindow* view = KitCreateTerminalWindow(0x07, 0x70);
  KitPutCells(view, 23, 0, U"last row", 0x07);
  KitPaint(view);
  KitWindow* box = KitCreateWindow(5, 5, 1, 3, 0x70, 0x70, KitBorder::None);
  KitPrint(box, "abc");
  KitPaint(box);
  LookWhenKeysRunOut([] {
    EXPECT_EQ(Text(23, 0, 8), "last row");
    EXPECT_EQ(Text(5, 5, 3), "abc");  // rows 0-22 keep their places on 24 rows
  });
  KitRun(view);
  KitDestroyWindow(box);
  KitDestroyWindow(view);
}

TEST_F(KitTerminalWindowTest, ItsMouseHandlerGetsTerminalCellsAndTheWheel) {
  KitHeadlessResize(40, 120);
  KitWindow* view = KitCreateTerminalWindow(0x07, 0x70);
  KitPaint(view);
  std::vector<std::string> events;
  KitSetMouseHandler(view, [&](KitMouse event, int row, int col) {
    const char* names[] = {"press", "release", "up", "down"};
    events.push_back(std::string(names[int(event)]) + " " + std::to_string(row) + "," + std::to_string(col));
  });
  KitSetKeyHandler(view, [](KitWindow*, int key) { return key == kKeyEscape ? 0 : 1; });
  // Beside the 80 x 25 screen (column 5) and on it (row 20, column 100).
  KitHeadlessPushClick(3, 5);
  KitHeadlessPushRelease(20, 100);
  KitHeadlessPushWheel(39, 119, true);
  KitHeadlessPushWheel(0, 0, false);
  KitHeadlessPushKey(kKeyEscape);
  KitRun(view);
  EXPECT_EQ(events, (std::vector<std::string>{"press 3,5", "release 20,100", "up 39,119", "down 0,0"}));
  KitDestroyWindow(view);
}

TEST_F(KitTerminalWindowTest, ACursorPlacedByTheViewStandsOnTheTerminal) {
  KitHeadlessResize(30, 100);
  KitWindow* view = KitCreateTerminalWindow(0x07, 0x70);
  KitPaint(view);
  KitSetWindowCursor(view, 12, 97);
  KitSetKeyHandler(view, [](KitWindow*, int key) { return key == kKeyEscape ? 0 : 1; });
  LookWhenKeysRunOut([] {
    EXPECT_EQ(KitHeadlessPlacedCursorRow(), 12);
    EXPECT_EQ(KitHeadlessPlacedCursorCol(), 97);
    EXPECT_EQ(KitHeadlessCursorRow(), -1);  // hidden
  });
  KitRun(view);
  // A box over the view takes the cursor to its item, in its terminal place.
  KitWindow* box = KitCreateWindow(4, 10, 1, 10, 0x70, 0x07, KitBorder::None);
  KitPrint(box, "@fb[ OK ]", {KitAction([](int) { return 1; }, 1)});
  LookWhenKeysRunOut([] {
    EXPECT_EQ(KitHeadlessPlacedCursorRow(), 4 + (30 - 25) / 2);
    EXPECT_EQ(KitHeadlessPlacedCursorCol(), 10 + 1 + (100 - 80) / 2);
  });
  KitRun(box);
  KitDestroyWindow(box);
  KitDestroyWindow(view);
}

TEST_F(KitTerminalWindowTest, ShiftArrowsReachAHandlerAndMoveAsArrowsElsewhere) {
  KitWindow* list = KitCreateWindow(2, 2, 3, 10, 0x07, 0x70, KitBorder::None);
  KitPrint(list, "@p[0,0]@f[one]@p[1,0]@f[two]@p[2,0]@f[three]", {KitEntry(), KitEntry(), KitEntry()});
  KitHeadlessPushKeys({kKeyShiftDown, kKeyShiftDown, kKeyEnter});
  EXPECT_EQ(KitRun(list), 3);
  std::vector<int> seen;
  KitSetKeyHandler(list, [&](KitWindow*, int key) {
    seen.push_back(key);
    return key == kKeyShiftLeft || key == kKeyCtrlRight ? 1 : 0;
  });
  KitSetCurrentItem(list, 0);
  KitHeadlessPushKeys({kKeyShiftLeft, kKeyCtrlRight, kKeyShiftDown, kKeyEnter});
  EXPECT_EQ(KitRun(list), 2);
  EXPECT_EQ(seen, (std::vector<int>{kKeyShiftLeft, kKeyCtrlRight, kKeyShiftDown, kKeyEnter}));
  EXPECT_EQ(KitKeyName(kKeyShiftRight), "Shift+Right");
  EXPECT_EQ(KitKeyName(kKeyCtrlLeft), "Ctrl+Left");
  KitDestroyWindow(list);
}

}  // namespace
