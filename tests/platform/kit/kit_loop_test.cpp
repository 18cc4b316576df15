// The modal loop: buttons, a menu bar with pull-downs, key handlers, lists, clicks, the
// keyboard-wait hook and the raw keyboard.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "support/headless_kit.h"

namespace {

// Each test scripts its input up front with the KitHeadlessPush calls, then calls KitRun, which
// uses up the script in order and returns a result. What the screen shows in mid-loop can only be
// read from a callback, so tests that need it pass one to LookWhenKeysRunOut. Once the script is
// empty the loop gets a closing key, so a test that pushes too few keys ends instead of hanging.
class KitLoopTest : public HeadlessKitTest {
 protected:
  // A menu bar at row 3, column 4 with File (New 25, Exit 5) and Edit (Undo 12, Cut 13).
  void BuildMenus() {
    // Every menu item shares this action. Its non-zero return ends the loop and becomes KitRun's
    // result, while the copy in chosen proves separately that the action itself ran.
    auto choose = [this](int value) {
      chosen = value;
      return value;
    };
    // The pull-downs' columns, 6 and 22, are those of their titles in the bar. With the bar at
    // column 4, File's items therefore appear at screen column 4 + 6 = 10; keep the two in step
    // when moving a title.
    file = KitCreateWindow(1, 6, 2, 12, 0x07, 0x70, KitBorder::Double);
    KitSetBorderAttr(file, 0x08);
    // The digit after h is the cell of the hot key within the label, counted from 0: in " New"
    // cell 1 is N, in " Exit" cell 2 is x, and in " Cut" cell 3 is t.
    KitPrint(file, "@p[0,0]@fbh1[ New       ]", {KitAction(choose, 25)});
    KitPrint(file, "@p[1,0]@fbh2[ Exit      ]", {KitAction(choose, 5)});
    edit = KitCreateWindow(1, 22, 2, 10, 0x07, 0x70, KitBorder::Double);
    KitPrint(edit, "@p[0,0]@fbh1[ Undo     ]", {KitAction(choose, 12)});
    KitPrint(edit, "@p[1,0]@fbh3[ Cut      ]", {KitAction(choose, 13)});
    bar = KitCreateWindow(3, 4, 1, 71, 0x17, 0x70, KitBorder::Double);
    KitPrint(bar, "@p[0,6]@f{c1}b[ File ]@p[0,22]@f{c2}b[ Edit ]",
             {KitPullDown(file), KitPullDown(edit)});
  }

  // These are null until BuildMenus runs. After KitDestroyAllWindows they point at destroyed
  // windows and must not be used before BuildMenus sets them again.
  KitWindow* file = nullptr;
  KitWindow* edit = nullptr;
  KitWindow* bar = nullptr;
  // BuildMenus does not reset this, so a 0 after a run means that no menu item was chosen since
  // the test began.
  int chosen = 0;
};

TEST_F(KitLoopTest, PullDownOpensUnderItsTitle) {
  BuildMenus();
  KitHeadlessPushKey(kKeyEnter);
  std::string firstRow, secondRow, topFrame;
  uint8_t firstAttr = 0, secondAttr = 0, frameAttr = 0, titleAttr = 0;
  // Enter has opened File by the time the script is empty, so the callback sees the open
  // pull-down. The x given afterwards is Exit's hot key, which ends the loop with 5.
  LookWhenKeysRunOut(
      [&] {
        // The frame is one cell larger than the items on each side: 12 item columns starting at
        // column 10 make 14 frame columns starting at 9.
        topFrame = Text(4, 9, 14);
        firstRow = Text(5, 10, 12);
        secondRow = Text(6, 10, 12);
        firstAttr = Attr(5, 10);
        secondAttr = Attr(6, 10);
        frameAttr = Attr(4, 9);
        titleAttr = Attr(3, 10);
      },
      KitCharKey(U'x'));
  EXPECT_EQ(KitRun(bar), 5);
  EXPECT_EQ(KitChosenWindow(), file);
  // The frame hangs from the bar's lower edge; the items start under the title's first cell.
  EXPECT_EQ(topFrame, "╔════════════╗");
  EXPECT_EQ(firstRow, " New        ");
  EXPECT_EQ(secondRow, " Exit       ");
  // The first item has the window's highlight attribute and the second its normal one. The frame
  // shows the 0x08 set by KitSetBorderAttr, and the title in the bar stays highlighted while its
  // pull-down is open.
  EXPECT_EQ(firstAttr, 0x70);
  EXPECT_EQ(secondAttr, 0x07);
  EXPECT_EQ(frameAttr, 0x08);
  EXPECT_EQ(titleAttr, 0x70);
}

struct MenuCase {
  const char* name;
  std::vector<int> keys;
  int result;
};

// The parameter comes in through WithParamInterface because KitLoopTest is already a test fixture;
// TestWithParam would bring in a second ::testing::Test base.
class KitMenuKeysTest : public KitLoopTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(KitMenuKeysTest, KeysChooseTheRightItem) {
  BuildMenus();
  for (int key : GetParam().keys) KitHeadlessPushKey(key);
  EXPECT_EQ(KitRun(bar), GetParam().result);
  // In the case that ends with nothing both values are 0, since chosen keeps its initial value
  // when no action runs.
  EXPECT_EQ(chosen, GetParam().result);
}

// The letters n and X have the opposite case to their labels, "New" and "Exit", so the two hot key
// cases show that case does not matter.
const int kN = KitCharKey(U'n'), kBigX = KitCharKey(U'X'), kT = KitCharKey(U't'),
          kU = KitCharKey(U'u');
// The first Enter or Down opens File, and later keys act inside the pull-down. For
// EscapeClosesOnlyThePullDown: Enter opens File, Escape closes it, Right moves to the Edit title,
// Down opens Edit and u chooses Undo, giving 12. Had Escape ended the bar's loop as well, the
// result would be 0.
INSTANTIATE_TEST_SUITE_P(
    Menus, KitMenuKeysTest,
    ::testing::Values(
        MenuCase{"EnterOnFirstItem", {kKeyEnter, kKeyEnter}, 25},
        MenuCase{"DownThenEnter", {kKeyEnter, kKeyDown, kKeyEnter}, 5},
        MenuCase{"UpWrapsToLast", {kKeyEnter, kKeyUp, kKeyEnter}, 5},
        MenuCase{"HotKeyLowerCase", {kKeyEnter, kN}, 25},
        MenuCase{"HotKeyUpperCase", {kKeyEnter, kBigX}, 5},
        MenuCase{"RightOpensTheNextPullDown", {kKeyEnter, kKeyRight, kT}, 13},
        MenuCase{"LeftWrapsToTheLastPullDown", {kKeyEnter, kKeyLeft, kKeyDown, kKeyEnter}, 13},
        MenuCase{"EscapeClosesOnlyThePullDown",
                 {kKeyEnter, kKeyEscape, kKeyRight, kKeyDown, kU}, 12},
        MenuCase{"DownOnATitleOpensIt", {kKeyDown, kKeyDown, kKeyEnter}, 5},
        MenuCase{"EscapeTwiceEndsWithNothing", {kKeyEnter, kKeyEscape, kKeyEscape}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KitLoopTest, ClosedPullDownLeavesTheScreenAsBefore) {
  BuildMenus();
  KitHeadlessPushKeys({kKeyEnter, kKeyEscape});
  std::string row5;
  // Row 5 is where File's first item was shown. The callback runs while the bar still waits, so it
  // checks what closing the pull-down restored, not what is left after the loop.
  LookWhenKeysRunOut([&] { row5 = Text(5, 0, 80); });
  KitRun(bar);
  EXPECT_EQ(row5, std::string(80, ' '));
}

// Ctrl+C is taken as Escape: in a window with a text field it ends the loop with 0, and in an
// open pull-down it closes the pull-down and the bar's loop goes on. A key handler sees it
// first and may give it a meaning of its own.
TEST_F(KitLoopTest, CtrlCIsTakenAsEscapeUnlessAKeyHandlerTakesIt) {
  const int ctrlC = KitCharKey(0x03);
  for (int key : {kKeyEscape, ctrlC}) {
    SCOPED_TRACE(key == ctrlC ? "Ctrl+C" : "Escape");
    int pressed = 0;
    std::string typed;
    KitWindow* dialog = KitCreateWindow(11, 4, 2, 40, 0x70, 0x07, KitBorder::Single);
    KitPrint(dialog, "Name: @f[##########]@p[1,2]@fb[ OK ]",
             {KitTextField(&typed), KitAction([&](int) { return ++pressed; }, 1)});
    // The letter goes into the text field first, so the key under test arrives while the field is
    // being edited.
    KitHeadlessPushKeys({KitCharKey(U'a'), key});
    // The key must end the loop by itself. Without this check the closing key sent for an empty
    // script could end it with 0 too, and the test would pass for the wrong reason.
    LookWhenKeysRunOut([] { ADD_FAILURE() << "the loop waited for another key"; });
    EXPECT_EQ(KitRun(dialog), 0);
    EXPECT_EQ(KitChosenWindow(), dialog);
    EXPECT_EQ(pressed, 0);
    KitDestroyWindow(dialog);

    BuildMenus();
    KitHeadlessPushKeys({kKeyEnter, key});
    // The placeholder makes the comparison below fail if the callback never runs, which would mean
    // that the key had ended the bar's loop too.
    std::string row5 = "not looked at";
    LookWhenKeysRunOut([&] { row5 = Text(5, 0, 80); });
    EXPECT_EQ(KitRun(bar), 0);
    EXPECT_EQ(row5, std::string(80, ' ')) << "the pull-down is closed while the bar still waits";
    EXPECT_EQ(chosen, 0);
    // The next round builds the same menus again, so this round's windows have to go first.
    KitDestroyAllWindows();
  }
  KitWindow* w = KitCreateWindow(11, 4, 1, 40, 0x70, 0x07, KitBorder::Single);
  KitPrint(w, "@fb[ OK ]", {KitAction([](int) { return 0; }, 1)});
  int handled = 0;
  // A non-zero return tells the loop that the key has been dealt with, and 0 passes it on. The
  // incremented count serves as both the tally and the non-zero answer.
  KitSetKeyHandler(w, [&](KitWindow*, int key) { return key == ctrlC ? ++handled : 0; });
  KitHeadlessPushKeys({ctrlC, ctrlC});
  bool waited = false;
  // The result is 0 whichever key ends the loop, so this flag is what shows that both Ctrl+C were
  // used up and the loop went on to wait for more.
  LookWhenKeysRunOut([&] { waited = true; });
  EXPECT_EQ(KitRun(w), 0);
  EXPECT_EQ(handled, 2);
  EXPECT_TRUE(waited) << "the handler's Ctrl+C did not end the loop";
}

TEST_F(KitLoopTest, ButtonsCallTheirActionAndZeroKeepsTheLoopGoing) {
  std::vector<int> calls;
  KitWindow* w = KitCreateWindow(11, 4, 4, 71, 0x17, 0x70, KitBorder::Single);
  auto record = [&](int value) {
    calls.push_back(value);
    return 0;
  };
  KitPrint(w, "@p[1,2]@fb[ << ]@p[1,16]@fb{c2}[ >> ]@p[1,29]@fb[ > ]",
           {KitAction(record, 3), KitAction(record, 4), KitAction(record, 5)});
  // Traced: Enter calls 3; Right and Enter call 4; End and Enter call 5; Home, then Left, wraps
  // from the first button to the last, so Enter calls 5 again. Escape ends the loop.
  KitHeadlessPushKeys({kKeyEnter, kKeyRight, kKeyEnter, kKeyEnd, kKeyEnter, kKeyHome,
                       kKeyLeft, kKeyEnter, kKeyEscape});
  EXPECT_EQ(KitRun(w), 0);
  EXPECT_EQ(calls, (std::vector<int>{3, 4, 5, 5}));
}

TEST_F(KitLoopTest, WindowPrintedAgainByItsOwnActionKeepsTheCursor) {
  KitWindow* w = KitCreateWindow(11, 4, 4, 71, 0x17, 0x70, KitBorder::Single);
  int armed = 0;
  // Declared before it is assigned because the button's action calls it again from inside. The
  // lambdas hold it by reference, so it has to outlive the loop.
  std::function<void()> print;
  print = [&] {
    KitClear(w);
    KitPrint(w, "@p[1,2]@fb[ << ]@p[1,40]@fb[ O ]@p[2,40]@a[%d]Record",
             {KitAction([](int) { return 0; }, 3), KitAction([&](int) {
                // The window is cleared and printed anew while this action is still running, and
                // the loop must find its place again afterwards. The changed attribute of "Record"
                // makes the second printing visible.
                armed = !armed;
                print();
                KitPaint(w);
                return 0;
              }, 3),
              armed ? 0x70 : 0x17});
  };
  print();
  KitHeadlessPushKeys({kKeyRight, kKeyEnter});
  uint8_t label = 0, button = 0;
  LookWhenKeysRunOut([&] {
    // Window cell (2,40) is screen cell (13,44), so column 45 lies inside "Record". The button
    // starts at (12,44), which puts its O at column 45 too.
    label = Attr(13, 45);
    button = Attr(12, 45);
  });
  KitRun(w);
  EXPECT_EQ(armed, 1);
  EXPECT_EQ(label, 0x70);
  EXPECT_EQ(button, 0x70);  // the cursor is still on the Record button
  EXPECT_EQ(KitCurrentItem(w), 1);
}

TEST_F(KitLoopTest, KeyHandlerSeesKeysFirstAndMovesBetweenWindows) {
  BuildMenus();
  int pressed = 0;
  KitWindow* transport = KitCreateWindow(11, 4, 4, 71, 0x17, 0x70, KitBorder::Single);
  KitPrint(transport, "@p[1,2]@fb[ << ]", {KitAction([&](int) { ++pressed; return 0; }, 3)});
  // Alt+F: go to the menu bar, put its cursor on the File title and feed Enter.
  auto hook = [&](KitWindow* w, int key) {
    if (key == kKeyTab) {
      KitMoveTo(w == bar ? transport : bar);
      return 1;
    }
    if (key == kKeyAltF || key == kKeyAltE) {
      // The move must come before the fed Enter, so that Enter acts on the bar's title and not on
      // the transport's button.
      if (w != bar) KitMoveTo(bar);
      KitSetCurrentItem(bar, key == kKeyAltF ? 0 : 1);
      // A fed key is taken before the rest of the script: this Enter opens the menu, and only then
      // does the scripted Down move inside it.
      KitFeedKey(kKeyEnter);
      return 0;
    }
    return 0;
  };
  KitSetKeyHandler(transport, hook);
  KitSetKeyHandler(bar, hook);
  // Enter presses once, two Tabs go to the bar and back, and Enter presses again, so pressed is 2.
  // Alt+E then opens Edit, Down reaches Cut and Enter returns 13.
  KitHeadlessPushKeys({kKeyEnter, kKeyTab, kKeyTab, kKeyEnter, kKeyAltE, kKeyDown, kKeyEnter});
  // The loop starts at transport, so the bar is painted here by hand.
  KitPaint(bar);
  EXPECT_EQ(KitRun(transport), 13);
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(KitChosenWindow(), edit);
}

TEST_F(KitLoopTest, AltKeyInsideAnOpenPullDownSwitchesToAnotherMenu) {
  BuildMenus();
  // The handler belongs to the bar, yet it gets Alt+E while File's pull-down is open. Moving the
  // bar's cursor to item 1 and feeding Enter replaces File with Edit, where the scripted Enter
  // chooses Undo, 12.
  KitSetKeyHandler(bar, [&](KitWindow*, int key) {
    if (key != kKeyAltE) return 0;
    KitSetCurrentItem(bar, 1);
    KitFeedKey(kKeyEnter);
    return 1;
  });
  KitHeadlessPushKeys({kKeyEnter, kKeyAltE, kKeyEnter});
  EXPECT_EQ(KitRun(bar), 12);
}

TEST_F(KitLoopTest, ListScrollsAndReportsTheChosenEntry) {
  const char* names[] = {"A.WAV", "B.WAV", "C.WAV", "D.WAV", "E.WAV", "F.WAV"};
  KitWindow* list = KitCreateWindow(8, 4, 3, 15, 0x70, 0x07, KitBorder::Single);
  KitSetTitle(list, "Files");
  for (const char* n : names) KitPrint(list, "@f[ %s ]\n", {KitEntry(), n});
  std::vector<int> highlighted;
  KitSetHighlightHook(list, [&](KitWindow*, int entry) { highlighted.push_back(entry); });
  // Four Downs go from A.WAV to E.WAV. The window has three rows, so the list scrolls just far
  // enough to put E on the last row, with C and D above it.
  KitHeadlessPushKeys({kKeyDown, kKeyDown, kKeyDown, kKeyDown});
  std::string rows[3];
  uint8_t highlight = 0;
  LookWhenKeysRunOut(
      [&] {
        for (int r = 0; r < 3; ++r) rows[r] = Text(8 + r, 4, 7);
        highlight = Attr(10, 4);
      },
      kKeyEnter);
  // A list returns the entry's number counted from 1, and the highlight hook counts the same way.
  // The hook's first call, with 1, is for the entry highlighted at the start.
  EXPECT_EQ(KitRun(list), 5);
  EXPECT_EQ(KitChosenWindow(), list);
  EXPECT_EQ(rows[0], " C.WAV ");
  EXPECT_EQ(rows[1], " D.WAV ");
  EXPECT_EQ(rows[2], " E.WAV ");
  EXPECT_EQ(highlight, 0x07);
  EXPECT_EQ(highlighted, (std::vector<int>{1, 2, 3, 4, 5}));

  // Removes the callback with its closing Enter, so that the runs below depend on their scripted
  // keys alone.
  KitHeadlessSetOutOfKeys(nullptr);
  KitHeadlessPushKeys({kKeyEnd, kKeyDown, kKeyEnter});
  EXPECT_EQ(KitRun(list), 6);  // the list does not wrap
  KitHeadlessPushKeys({kKeyHome, kKeyUp, kKeyEnter});
  EXPECT_EQ(KitRun(list), 1);
}

TEST_F(KitLoopTest, ClickSelectsTheItemUnderItInLaterWindowsOnly) {
  int earlierPressed = 0;
  KitWindow* earlier = KitCreateWindow(0, 0, 1, 10, 0x17, 0x70, KitBorder::None);
  KitPrint(earlier, "@fb[ early ]", {KitAction([&](int) { return ++earlierPressed; }, 1)});
  KitWindow* list = KitCreateWindow(8, 4, 3, 15, 0x70, 0x07, KitBorder::Single);
  for (const char* n : {"ONE", "TWO", "SIX"}) KitPrint(list, "@f[ %s ]\n", {KitEntry(), n});
  KitWindow* buttons = KitCreateWindow(15, 4, 1, 20, 0x17, 0x70, KitBorder::None);
  int pressed = 0;
  KitPrint(buttons, "@fb[ a ]@p[0,6]@fb[ b ]",
           {KitAction([&](int) { return 0; }, 1), KitAction([&](int v) {
              pressed = v;
              return 0;
            }, 2)});
  KitPaint(earlier);
  KitPaint(buttons);
  KitHeadlessPushClick(0, 2);   // a window from before the loop's start: nothing
  // Button b starts at column 4 + 6 = 10, so column 11 is its letter. Its action returns 0, which
  // keeps the list's loop going for the next click.
  KitHeadlessPushClick(15, 11);  // the second button
  KitHeadlessPushClick(9, 6);   // the list's second entry
  EXPECT_EQ(KitRun(list), 2);
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(earlierPressed, 0);
}

// The start window's mouse handler gets presses no item takes and their releases (also far
// from the press: a drag); a press on a button still selects the button, and a nested loop
// keeps the mouse to itself.
TEST_F(KitLoopTest, MouseHandlerOfTheStartWindowGetsPressesNoItemTakes) {
  KitWindow* below = KitCreateWindow(1, 1, 10, 60, 0x17, 0x70, KitBorder::None);
  KitWindow* bar = KitCreateWindow(15, 4, 1, 20, 0x17, 0x70, KitBorder::None);
  int pressed = 0;
  KitPrint(bar, "@fb[ a ]", {KitAction([&](int v) {
             pressed += v;
             // Only the first press opens the nested loop. Its box has no mouse handler, and the
             // mouse events scripted up to the Enter are used up there.
             if (pressed == 1) {  // a loop of its own, whose window has no handler
               KitWindow* box = KitCreateWindow(20, 4, 1, 10, 0x70, 0x07, KitBorder::None);
               KitPrint(box, "@fb[ ok ]", {KitAction([](int) { return 1; }, 1)});
               KitRun(box);
               KitDestroyWindow(box);
             }
             return 0;
           }, 1)});
  std::vector<std::string> events;
  KitSetMouseHandler(bar, [&](KitMouse event, int row, int col) {
    events.push_back((event == KitMouse::Press ? "press " : "release ") + std::to_string(row) + "," +
                     std::to_string(col));
  });
  KitPaint(below);
  KitHeadlessPushRelease(3, 3);   // no press before it: not given
  KitHeadlessPushClick(3, 10);    // on the window below: no item there
  KitHeadlessPushRelease(7, 40);  // a drag
  KitHeadlessPushClick(15, 6);    // the button: selected, not given; it runs the nested loop
  KitHeadlessPushRelease(15, 6);  // the nested loop's: none of these reach the handler
  KitHeadlessPushClick(5, 30);
  KitHeadlessPushRelease(5, 30);
  KitHeadlessPushKey(kKeyEnter);  // ends the nested loop
  // The button covers columns 4 to 6 of a bar that reaches column 23, so column 12 is on the
  // window but on no item. The handler receives events again because the nested loop has ended.
  KitHeadlessPushClick(15, 12);   // the bar, beside its button
  KitHeadlessPushRelease(15, 12);
  KitHeadlessPushKey(kKeyEscape);
  KitRun(bar);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"press 3,10", "release 7,40", "press 15,12", "release 15,12"}));
}

TEST_F(KitLoopTest, ClickDeliversTheSelectingKeyToTheHandlerFirst) {
  float value = 0;
  KitWindow* w = KitCreateWindow(18, 23, 2, 30, 0x17, 0x70, KitBorder::Double);
  KitPrint(w, "@p[0,1]  Start range: @f[######]@p[1,1]  End range:   @f[######]",
           {KitFloatField(&value), KitFloatField(&value)});
  std::vector<int> seen;
  KitSetKeyHandler(w, [&](KitWindow* win, int key) {
    // Packs the key and the current item into one number; with two items the last digit is the
    // item's index. The expected 1 beside kKeySelect shows that the cursor has already moved when
    // the handler is asked.
    seen.push_back(key * 10 + KitCurrentItem(win));
    return 0;
  });
  // The second field starts at column 23 + 1 + 15 = 39, after the 15 characters of its label, and
  // is on row 18 + 1 = 19.
  KitHeadlessPushClick(19, 40);
  KitHeadlessPushKey(kKeyEscape);
  KitRun(w);
  EXPECT_EQ(seen, (std::vector<int>{kKeySelect * 10 + 1, kKeyEscape * 10 + 1}));
}

TEST_F(KitLoopTest, ClicksReachAnOpenPullDownAndOtherTitles) {
  BuildMenus();
  KitHeadlessPushClick(3, 11);  // the File title opens its pull-down
  KitHeadlessPushClick(6, 12);  // its second item, Exit
  EXPECT_EQ(KitRun(bar), 5);
  // The second run uses the same windows, which shows that choosing an item leaves the menus
  // usable. Edit's title starts at column 4 + 22 = 26.
  KitHeadlessPushClick(3, 27);  // the Edit title
  KitHeadlessPushClick(3, 11);  // File instead: Edit closes, File opens
  KitHeadlessPushClick(5, 12);  // New
  EXPECT_EQ(KitRun(bar), 25);
}

TEST_F(KitLoopTest, ClickInATextFieldPutsTheCursorThere) {
  std::string name = "abcdef";
  KitWindow* w = KitCreateWindow(3, 10, 1, 30, 0x70, 0x07, KitBorder::Single);
  KitPrint(w, "Name: @f[##########]", {KitTextField(&name)});
  // The field starts at column 10 + 6 = 16, so column 19 is index 3 of the text. X is inserted
  // there, before the d.
  KitHeadlessPushClick(3, 19);  // on the "d"
  KitHeadlessPushText("X");
  KitHeadlessPushKey(kKeyEnter);
  EXPECT_EQ(KitRun(w), 1);
  EXPECT_EQ(name, "abcXdef");
}

TEST_F(KitLoopTest, WaitHookRunsWhileKeysAreAwaitedAndCanGiveAKey) {
  int calls = 0;
  KitSetWaitHook([&](int, int) {
    ++calls;
    // Installation is call 1, so the loop makes calls 2 to 8, and the eighth supplies the Enter
    // that presses the button.
    return calls == 8 ? kKeyEnter : kKeyNone;
  });
  EXPECT_EQ(calls, 1);  // once at installation
  KitWindow* w = KitCreateWindow(5, 5, 1, 10, 0x17, 0x70, KitBorder::None);
  KitPrint(w, "@fb[ go ]", {KitAction([](int v) { return v; }, 9)});
  KitHeadlessPushIdle(20);
  EXPECT_EQ(KitRun(w), 9);
  EXPECT_EQ(calls, 8);
  // A push of several idle rounds counts as one script entry until all its rounds are used.
  EXPECT_EQ(KitHeadlessKeysLeft(), 1);  // the idle rounds not yet used
}

TEST_F(KitLoopTest, EmptyKeyScriptEndsLoopsWithEscape) {
  KitWindow* w = KitCreateWindow(5, 5, 1, 10, 0x17, 0x70, KitBorder::None);
  KitPrint(w, "@fb[ go ]", {KitAction([](int) { return 0; }, 1)});
  // No key was pushed at all, so the Escape that stands in for an empty script is what ends this
  // loop.
  EXPECT_EQ(KitRun(w), 0);
}

TEST_F(KitLoopTest, DestroyingTheWindowFromAnActionEndsItsLoop) {
  KitWindow* w = KitCreateWindow(5, 5, 1, 10, 0x17, 0x70, KitBorder::None);
  KitPrint(w, "@fb[ go ]", {KitAction([&](int) { KitDestroyWindow(w); return 0; }, 1)});
  // The second Enter must stay in the script: after the action has destroyed the window, the loop
  // may not read another key for it.
  KitHeadlessPushKeys({kKeyEnter, kKeyEnter});
  EXPECT_EQ(KitRun(w), 0);
  EXPECT_EQ(KitHeadlessKeysLeft(), 1);
}

TEST_F(KitLoopTest, NestedLoopsKeepTheirOwnWindows) {
  KitWindow* outer = KitCreateWindow(5, 5, 1, 10, 0x17, 0x70, KitBorder::None);
  int innerResult = -1;
  KitPrint(outer, "@fb[ open ]", {KitAction([&](int) {
             KitWindow* inner = KitCreateWindow(10, 10, 1, 10, 0x70, 0x07, KitBorder::Double);
             KitPrint(inner, "@fb[ ok ]", {KitAction([](int) { return 4; }, 4)});
             innerResult = KitRun(inner);
             KitDestroyWindow(inner);
             return 0;
           }, 1)});
  // The first Enter opens the inner window, the second presses its button and ends only the inner
  // loop with 4, and Escape ends the outer one.
  KitHeadlessPushKeys({kKeyEnter, kKeyEnter, kKeyEscape});
  EXPECT_EQ(KitRun(outer), 0);
  EXPECT_EQ(innerResult, 4);
  // The inner window is destroyed by now, so the window reported must be the one whose loop ended
  // last.
  EXPECT_EQ(KitChosenWindow(), outer);
}

TEST_F(KitLoopTest, RawKeyboardAndPause) {
  KitHeadlessPushIdle(2);
  KitHeadlessPushKey(KitCharKey(U'a'));
  // Each check uses up one idle round, so the third finds the key. Checking does not take the key;
  // KitReadKey still returns it, with 1Eh as the scan code and 61h as the character.
  EXPECT_FALSE(KitKeyWaiting());
  EXPECT_FALSE(KitKeyWaiting());
  EXPECT_TRUE(KitKeyWaiting());
  EXPECT_EQ(KitReadKey(), 0x1E61);
  KitPause(100);
  KitPause(5);
  // The headless kit adds up the pauses asked for: 100 + 5.
  EXPECT_EQ(KitHeadlessPausedHundredths(), 105);
}

TEST_F(KitLoopTest, DirectOutputWritesAtTheCursorOutsideEveryWindow) {
  KitWindow* w = KitCreateWindow(0, 0, 5, 80, 0x17, 0x70, KitBorder::None);
  KitPaint(w);
  // The first line break moves from row 0 to row 1, the second to row 2. The text lands on cells
  // the window has painted, but with attribute 0x07 instead of the window's 0x17.
  KitWriteDirect("\r\n Make sure\r\n Press A");
  EXPECT_EQ(Text(1, 0, 11), " Make sure ");
  EXPECT_EQ(Text(2, 0, 8), " Press A");
  EXPECT_EQ(Attr(2, 1), 0x07);
  EXPECT_EQ(KitHeadlessCursorRow(), 2);
  EXPECT_EQ(KitHeadlessCursorCol(), 8);
}

TEST_F(KitLoopTest, KeyCodesKeepTheirBiosValues) {
  EXPECT_EQ(KitAltKey('f'), kKeyAltF);
  EXPECT_EQ(KitAltKey('E'), kKeyAltE);
  EXPECT_EQ(KitAltKey('t'), kKeyAltT);
  EXPECT_EQ(KitAltKey('o'), kKeyAltO);
  EXPECT_EQ(KitCharKey(U'\r'), kKeyEnter);
  EXPECT_EQ(KitCharKey(U'\t'), kKeyTab);
  EXPECT_EQ(KitCharKey(U'+'), 0x0D2B);
  EXPECT_EQ(KitCharKey(U' '), kKeySpace);
  EXPECT_EQ(KitKeyChar(0x0D2B), U'+');
  // Enter is made from a character code too, but as a control key it gives no character, and
  // neither does an Alt key. Callers can therefore take 0 to mean that there is nothing to type.
  EXPECT_EQ(KitKeyChar(kKeyEnter), 0U);
  EXPECT_EQ(KitKeyChar(kKeyAltF), 0U);
  EXPECT_EQ(KitKeyChar(KitCharKey(U'é')), U'é');
}

TEST_F(KitLoopTest, MonochromeAndTooSmallAreReported) {
  EXPECT_FALSE(KitIsMonochrome());
  KitHeadlessSetMonochrome(true);
  EXPECT_TRUE(KitIsMonochrome());
  // 80 x 24 is the least: a row or a column fewer is too small.
  KitHeadlessResize(23, 80);
  EXPECT_TRUE(KitScreenTooSmall());
  KitHeadlessResize(24, 79);
  EXPECT_TRUE(KitScreenTooSmall());
  KitHeadlessResize(24, 80);
  EXPECT_FALSE(KitScreenTooSmall());
  KitHeadlessResize(30, 100);
  EXPECT_FALSE(KitScreenTooSmall());
}

TEST_F(KitLoopTest, KeysAreIgnoredWhileTheTerminalIsTooSmall) {
  KitWindow* w = KitCreateWindow(5, 5, 1, 10, 0x17, 0x70, KitBorder::None);
  KitPrint(w, "@fb[ go ]", {KitAction([](int v) { return v; }, 3)});
  int rounds = 0;
  KitSetWaitHook([&](int, int) {
    // The hook keeps running while the screen is too small, which lets it restore the size in
    // mid-loop. An Escape that got through would end the loop with 0; the result 3 shows that both
    // were dropped and that Enter, after the resize, pressed the button.
    if (++rounds == 4) KitHeadlessResize(25, 80);  // the first call was the installation
    return kKeyNone;
  });
  KitHeadlessResize(20, 60);
  KitHeadlessPushKeys({kKeyEscape, kKeyEscape, kKeyEnter});
  EXPECT_EQ(KitRun(w), 3);
}

}  // namespace

namespace {

// The user gone while a loop waits (a nested one here): the gone hook runs once, the process
// then ends by the hang-up signal, and nothing after the wait runs.
TEST(KitUserGoneTest, TheGoneHookRunsOnceAndTheProcessEndsByTheSignal) {
  // In this style the child process runs the test binary afresh up to the death test, instead of
  // going on from a fork of the current state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    // There is no fixture here, so the child opens the headless kit itself.
    KitOpenHeadless();
    KitWindow* w = KitCreateWindow(5, 5, 1, 20, 0x70, 0x07, KitBorder::Single);
    KitPrint(w, "@fb[ Go ]", {KitAction([](int) { return KitRun(KitCreateWindow(8, 5, 1, 20, 0x70, 0x07, KitBorder::Single)); }, 1)});
    int calls = 0;
    KitSetGoneHook([&calls] {
      ++calls;
      std::fprintf(stderr, "hook call %d\n", calls);
    });
    KitHeadlessPushKey(kKeyEnter);  // into the nested loop of the button's action
    KitHeadlessPushUserGone();
    KitRun(w);
    std::fprintf(stderr, "the loop returned\n");
    // Reached only if the loop returns. A normal exit does not satisfy KilledBySignal, so the test
    // then fails instead of running on.
    std::exit(0);
  };
  // The closing $ ties the match to the end of the error output: a second hook call, or the line
  // printed after the loop, would follow "hook call 1" and break it.
  EXPECT_EXIT(run(), ::testing::KilledBySignal(SIGHUP), "hook call 1\n$");
}

}  // namespace
