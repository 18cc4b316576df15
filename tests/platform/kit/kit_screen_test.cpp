// Partial redraws: a change to one window composes only that window's part of the screen, and
// the screen is then what composing every window from scratch makes, with the windows that lie
// above the changed one, the prompt row and the open pull-downs in their places.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/headless_kit.h"
#include "support/whole_composition.h"

namespace {

class KitScreenTest : public HeadlessKitTest {
 protected:
  // Four windows in stacking order: a framed base, a small frameless window on it, a framed
  // window above both that covers part of each, and one on the base that is never shown.
  void SetUp() override {
    HeadlessKitTest::SetUp();
    base = KitCreateWindow(1, 1, 20, 70, 0x17, 0x70, KitBorder::Single);
    KitSetTitle(base, " Base ");
    for (int row = 0; row < 20; ++row) KitPrint(base, "@[70,░]\n");
    small = KitCreateWindow(8, 5, 1, 8, 0x1F, 0x70, KitBorder::Prompt);
    KitPrint(small, "12.34   ");
    over = KitCreateWindow(5, 10, 6, 30, 0x4E, 0x70, KitBorder::Double);
    KitPrint(over, "@p[2,2]Above");
    hidden = KitCreateWindow(12, 4, 3, 20, 0x2F, 0x70, KitBorder::Single);
    KitPaint(base);
    KitPaint(small);
    KitPaint(over);
  }

  KitWindow* base = nullptr;
  KitWindow* small = nullptr;
  KitWindow* over = nullptr;
  KitWindow* hidden = nullptr;
};

TEST_F(KitScreenTest, EachChangeLeavesTheScreenAsAWholeCompositionMakesIt) {
  ASSERT_EQ(DifferenceFromWholeComposition(), "");
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"text on the base that runs under the window above",
       [&] { KitPrint(base, "@p[6,3]@a[0x1E]a line that passes under the window above it"); }},
      {"the small window, partly covered", [&] { KitPrint(small, "@p[0,0]98.76 ab"); }},
      {"a window never shown", [&] { KitPrint(hidden, "@p[1,1]not to be seen"); }},
      {"the small window painted again", [&] { KitPaint(small); }},
      {"the window above, in colours", [&] { KitPrint(over, "@p[0,0]@a[0x70]one@a[0x1A]two"); }},
      {"text past the base's right edge", [&] { KitPrint(base, "@p[2,60]@[30,x]"); }},
      {"text on the base's bottom row", [&] { KitPrint(base, "@p[19,0]bottom"); }},
      {"the window above hidden", [&] { KitHide(over); }},
      {"the base where that window was", [&] { KitPrint(base, "@p[5,10]@a[0x71]uncovered"); }},
      {"the window above shown again", [&] { KitPaint(over); }},
      {"the small window moved under the frame of the window above",
       [&] { KitMoveWindow(small, 4, 30); KitPrint(small, "@p[0,0]moved"); }},
      {"the base cleared and printed", [&] { KitClear(base); KitPrint(base, "@p[3,3]fresh"); }},
      {"the title of the base", [&] { KitSetTitle(base, " Renamed "); }},
      {"the small window destroyed", [&] { KitDestroyWindow(small); small = nullptr; }},
      {"the hidden window shown", [&] { KitPaint(hidden); }},
      {"text on the window shown last", [&] { KitPrint(hidden, "@p[0,0]now seen"); }},
  };
  for (const Step& step : steps) {
    step.change();
    KitPause(1);  // the screen is brought up to date
    EXPECT_EQ(DifferenceFromWholeComposition(), "") << "after " << step.what;
  }
  EXPECT_EQ(Text(7, 12, 5), "Above") << "the window above is shown at the end";
  EXPECT_EQ(Text(12, 4, 8), "now seen");
}

// Inside a running loop: a reprinted field brings its new prompt to the prompt row, and text
// printed under an open pull-down stays covered by it.
TEST_F(KitScreenTest, PromptRowAndOpenPullDownsStayInPlace) {
  std::string first = "abc", second = "xyz";
  KitWindow* form = KitCreateWindow(14, 20, 2, 30, 0x1F, 0x70, KitBorder::Single);
  KitPrint(form, "@p[0,0]@f[#####]@p[1,0]@f[#####]",
           {KitWithPrompt(KitTextField(&first), "The first prompt"),
            KitWithPrompt(KitTextField(&second), "The second prompt")});
  KitWindow* pullDown = KitCreateWindow(0, 0, 4, 12, 0x70, 0x07, KitBorder::Single);
  KitPrint(pullDown, "@fb[ One ]\n@fb[ Two ]", {KitAction([](int) { return 0; }, 1),
                                                KitAction([](int) { return 0; }, 2)});
  KitWindow* bar = KitCreateWindow(0, 0, 1, 80, 0x70, 0x07, KitBorder::None);
  KitPrint(bar, "@p[0,8]@fb[ Menu ]", {KitPullDown(pullDown)});
  KitPaint(form);
  KitPaint(bar);

  std::vector<std::string> differences;
  auto check = [&](const char* what) {
    std::string d = DifferenceFromWholeComposition();
    if (!d.empty()) differences.push_back(std::string(what) + ": " + d);
  };
  std::string promptRow, underPullDown;
  KitSetKeyHandler(form, [&](KitWindow*, int key) {
    if (key == KitCharKey(U'a')) {
      KitPrint(form, "@p[0,0]@f[#####]", {KitWithPrompt(KitTextField(&first), "A prompt printed anew")});
      return 1;
    }
    if (key == KitCharKey(U'b')) {
      check("the field printed anew");
      promptRow = KitHeadlessRowText(kKitPromptRow);
      KitMoveTo(bar);
      return 1;
    }
    return 0;
  });
  KitSetKeyHandler(bar, [&](KitWindow*, int key) {
    if (key == KitCharKey(U'c')) {  // the pull-down is open: its bar's handler takes the key
      KitPrint(base, "@p[1,5]@a[0x1C]under the pull-down and beside it");
      return 1;
    }
    if (key == KitCharKey(U'd')) {
      check("text under the open pull-down");
      underPullDown = KitHeadlessText(2, 6, 40);
      return 1;
    }
    return 0;
  });
  KitHeadlessPushKeys({KitCharKey(U'a'), KitCharKey(U'b'), kKeyEnter, KitCharKey(U'c'),
                       KitCharKey(U'd'), kKeyEscape, kKeyEscape});
  KitRun(form);
  EXPECT_TRUE(differences.empty()) << differences.front();
  EXPECT_EQ(promptRow.substr(0, 21), "A prompt printed anew");
  EXPECT_NE(underPullDown.find("beside it"), std::string::npos);
  EXPECT_EQ(underPullDown.find("under"), std::string::npos) << "covered by the pull-down";
}

}  // namespace
