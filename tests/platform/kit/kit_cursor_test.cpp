// The terminal cursor follows the focus: shown where the user types, hidden but placed on the
// focused button, menu title, menu item, list entry or choice field everywhere else.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/headless_kit.h"
#include "support/key_steps.h"

namespace {

using Place = std::pair<int, int>;  // row, column on the screen

class KitCursorTest : public HeadlessKitTest {
 protected:
  // Where the cursor stood before each key and at the end, and whether it was shown.
  static std::vector<Place> Places(const KeySteps& steps) {
    std::vector<Place> places;
    for (const ScreenShot& shot : steps.shots()) {
      places.push_back({shot.cursor.row, shot.cursor.col});
    }
    return places;
  }
  static int ShownCount(const KeySteps& steps) {
    int shown = 0;
    for (const ScreenShot& shot : steps.shots()) shown += shot.cursor.shown ? 1 : 0;
    return shown;
  }
};

TEST_F(KitCursorTest, StandsOnTheFocusedButtonHidden) {
  // A bar like the transport bar: text at row 12, column 5 (the frame around it).
  KitWindow* bar = KitCreateWindow(12, 5, 2, 40, 0x17, 0x70, KitBorder::Single);
  auto none = [](int) { return 0; };
  KitPrint(bar, "@p[0,2]@fb[ << ]@p[0,16]@fb[ >> ]@p[0,29]@fb[ > ]",
           {KitAction(none, 3), KitAction(none, 3), KitAction(none, 3)});
  KeySteps steps({kKeyRight, kKeyEnd, kKeyHome, kKeyLeft, kKeyTab});
  KitRun(bar);
  // The first character that is not a blank: columns 5 + 2 + 1, 5 + 16 + 1, 5 + 29 + 1.
  EXPECT_EQ(Places(steps),
            (std::vector<Place>{{12, 8}, {12, 22}, {12, 35}, {12, 8}, {12, 35}, {12, 8}}));
  EXPECT_EQ(ShownCount(steps), 0);
}

TEST_F(KitCursorTest, StandsOnTheMenuTitleAndThenOnTheItemOfTheOpenPullDown) {
  auto choose = [](int value) { return value; };
  KitWindow* file = KitCreateWindow(1, 6, 2, 12, 0x07, 0x70, KitBorder::Double);
  KitPrint(file, "@p[0,0]@fbh1[ New       ]@p[1,0]@fbh2[ Exit      ]",
           {KitAction(choose, 25), KitAction(choose, 5)});
  KitWindow* edit = KitCreateWindow(1, 22, 2, 12, 0x07, 0x70, KitBorder::Double);
  KitPrint(edit, "@p[0,0]@fbh1[ Undo      ]@p[1,0]@fbh3[ Cut       ]",
           {KitAction(choose, 12), KitAction(choose, 13)});
  KitWindow* bar = KitCreateWindow(3, 4, 1, 71, 0x17, 0x70, KitBorder::Double);
  KitPrint(bar, "@p[0,6]@fb[ File ]@p[0,22]@fb[ Edit ]", {KitPullDown(file), KitPullDown(edit)});
  // Right to Edit, Left back, Enter opens File (its text at row 5 under the title's first
  // cell, column 10), Down to Exit, Right opens Edit (column 26), Escape closes it.
  KeySteps steps({kKeyRight, kKeyLeft, kKeyEnter, kKeyDown, kKeyRight, kKeyEscape, kKeyEscape});
  KitRun(bar);
  EXPECT_EQ(Places(steps),
            (std::vector<Place>{{3, 11}, {3, 27}, {3, 11}, {5, 11}, {6, 11}, {5, 27}, {3, 27}}));
  EXPECT_EQ(ShownCount(steps), 0);
}

TEST_F(KitCursorTest, StandsOnTheHighlightedListEntryAlsoWhenTheListScrolls) {
  KitWindow* list = KitCreateWindow(8, 4, 5, 15, 0x70, 0x07, KitBorder::Single);
  for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav", "g.wav"}) {
    KitPrint(list, "@f[  [ %s @] ]\n", {KitEntry(), name});
  }
  KeySteps steps({kKeyDown, kKeyEnd, kKeyHome});
  KitRun(list);
  // Entries start with two blanks: the "[" at column 4 + 2. End scrolls the seventh entry
  // onto the window's last row, 8 + 4.
  EXPECT_EQ(Places(steps), (std::vector<Place>{{8, 6}, {9, 6}, {12, 6}, {8, 6}}));
}

TEST_F(KitCursorTest, IsShownWhereTheUserTypesAndHiddenOnAChoiceField) {
  std::string name = "take";
  std::string kind = "WAV";
  KitWindow* form = KitCreateWindow(3, 10, 2, 40, 0x70, 0x07, KitBorder::Single);
  KitPrint(form, "@p[0,0]Name: @f[##########]@p[1,0]Kind: @f[###]",
           {KitTextField(&name), KitChoiceField(&kind, "WAV,VOC")});
  KeySteps steps({kKeyEnd, kKeyDown, kKeyEnter});
  KitRun(form);
  EXPECT_EQ(Places(steps), (std::vector<Place>{{3, 16}, {3, 20}, {4, 16}}));
  EXPECT_TRUE(steps.shots()[0].cursor.shown);
  EXPECT_TRUE(steps.shots()[1].cursor.shown);
  EXPECT_FALSE(steps.shots()[2].cursor.shown);
  EXPECT_EQ(KitCursorPlace().row, -1);  // no loop runs: nothing has the focus
}

}  // namespace
