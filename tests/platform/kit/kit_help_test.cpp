// The kit's part of the help: the names of keys, the keys it lists for each kind of window and
// field (read from the tables it dispatches from), and the help hook F1 calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/kit_internal.h"
#include "support/headless_kit.h"

namespace {

TEST(KitKeyName, NamesAsTheHelpWritesThem) {
  struct Case {
    int key;
    const char* name;
  } cases[] = {
      {kKeyTab, "Tab"},         {kKeyShiftTab, "Shift+Tab"}, {kKeyEnter, "Enter"},  {kKeyEscape, "Escape"},
      {kKeyPageDown, "PgDn"},   {kKeyUp, "Up"},              {kKeyF1, "F1"},        {kKeyF10, "F10"},
      {kKeyAltF, "Alt+F"},      {kKeyAltO, "Alt+O"},         {KitCharKey(0x03), "Ctrl+C"},
      {KitCharKey(U'+'), "+"},  {KitCharKey(U'y'), "y"},     {kKeySpace, "Space"},  {kKeyNone, ""},
      {0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(KitKeyName(c.key), c.name) << std::hex << c.key;
}

class KitHelpTest : public HeadlessKitTest {
 protected:
  // The keys column of every line KitKeysHelp gives for w, in order.
  static std::vector<std::string> Keys(KitWindow* w) {
    std::vector<std::string> keys;
    for (const KitKeyHelp& h : KitKeysHelp(w)) keys.push_back(h.keys);
    return keys;
  }
  static std::string WhatOf(KitWindow* w, const std::string& keys) {
    for (const KitKeyHelp& h : KitKeysHelp(w)) {
      if (h.keys == keys) return h.what;
    }
    return "(none)";
  }
};

// Each kind of window lists the keys its table dispatches, with what they move to; a field's
// own keys come first, and a key the field takes (Left and Right in a text field) is not
// listed again for the window.
TEST_F(KitHelpTest, EachKindOfWindowListsItsKeys) {
  KitWindow* buttons = KitCreateWindow(10, 10, 1, 30, 0x17, 0x70, KitBorder::None);
  KitPrint(buttons, "@fb[ A ]@p[0,10]@fbh1[ Bee ]", {KitAction([](int) { return 0; }, 1), KitAction([](int) { return 0; }, 2)});
  EXPECT_EQ(Keys(buttons), (std::vector<std::string>{"Down / Right / Tab", "Up / Left / Shift+Tab", "Home", "End",
                                                     "Enter", "an underlined letter", "Escape", "a mouse click"}));
  EXPECT_EQ(WhatOf(buttons, "Down / Right / Tab"), "next button");
  EXPECT_EQ(WhatOf(buttons, "Enter"), "press the button");

  KitWindow* list = KitCreateWindow(12, 10, 3, 20, 0x70, 0x07, KitBorder::Single);
  for (int i = 0; i < 5; ++i) KitPrint(list, "@f[ entry ]\n", {KitEntry()});
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"Down / Right / Tab", "Up / Left / Shift+Tab", "Home", "End", "PgDn",
                                                  "PgUp", "Enter", "Escape", "a mouse click"}));
  EXPECT_EQ(WhatOf(list, "Enter"), "choose the entry");

  std::string name = "take", kind = "WAV";
  int16_t stereo = 0;
  KitWindow* form = KitCreateWindow(16, 10, 3, 40, 0x70, 0x07, KitBorder::None);
  KitPrint(form, "@p[0,0]Name: @f[########]", {KitTextField(&name)});
  KitPrint(form, "@p[1,0]Kind: @fd2[###]", {KitChoiceField(&kind, "WAV,VOC")});
  KitPrint(form, "@p[2,0]Stereo: @fd2[###]", {KitYesNoField(&stereo)});
  EXPECT_EQ(Keys(form), (std::vector<std::string>{"typed characters", "Left / Right", "Home / End", "Backspace",
                                                  "Delete", "Down / Tab", "Up / Shift+Tab", "Enter", "Escape",
                                                  "a mouse click"}));
  EXPECT_EQ(WhatOf(form, "Down / Tab"), "next field");
  EXPECT_EQ(WhatOf(form, "Enter"), "next field");
  EXPECT_EQ(WhatOf(form, "a mouse click"), "go to the field under it");
  KitSetCurrentItem(form, 1);
  EXPECT_EQ(Keys(form), (std::vector<std::string>{"a letter or digit", "Space / Right", "Left", "Down / Tab",
                                                  "Up / Shift+Tab", "Home", "End", "Enter", "Escape", "a mouse click"}));
  EXPECT_EQ(WhatOf(form, "a letter or digit"), "the next choice that starts with it (WAV, VOC)");
  KitSetCurrentItem(form, 2);
  EXPECT_EQ(Keys(form), (std::vector<std::string>{"Space / Left / Right", "Y / N", "Down / Tab", "Up / Shift+Tab",
                                                  "Home", "End", "Enter", "Escape", "a mouse click"}));
  EXPECT_EQ(WhatOf(form, "Enter"), "confirm") << "Enter on the last field confirms the form";
}

// Every editing key the help names for a field is one the field takes.
TEST_F(KitHelpTest, EveryFieldKeyTheHelpNamesIsTaken) {
  std::string text = "abcdef", choice = "WAV";
  int32_t number = 12345;
  float real = 1.5f;
  int16_t yes = 1;
  KitWindow* w = KitCreateWindow(5, 5, 5, 40, 0x70, 0x07, KitBorder::None);
  KitPrint(w, "@p[0,0]@f[########]", {KitTextField(&text)});
  KitPrint(w, "@p[1,0]@f[######]", {KitLongField(&number, 0, 99999, "no")});
  KitPrint(w, "@p[2,0]@f[######]", {KitFloatField(&real)});
  KitPrint(w, "@p[3,0]@fd2[###]", {KitChoiceField(&choice, "WAV,VOC")});
  KitPrint(w, "@p[4,0]@fd2[###]", {KitYesNoField(&yes)});
  ASSERT_EQ(w->items.size(), 5u);
  for (KitItem& item : w->items) {
    std::vector<KitKeyHelp> help;
    AddFieldKeysHelp(item, help);
    ASSERT_FALSE(help.empty());
    for (const KitKeyHelp& line : help) {
      for (int key : line.codes) {
        KitItem copy = item;
        EnterField(copy);
        copy.cursor = 2;  // inside the value, so that every move and deletion has room
        EXPECT_TRUE(FieldKey(copy, key)) << line.keys << " in field " << int(item.binding.kind);
      }
    }
  }
}

// F1 calls the help hook with the window that takes the keys (the pull-down while one is open)
// and the loop goes on where it was; "?" does too where it does nothing else, but not in a
// field, nor where an item has it as its hot key.
TEST_F(KitHelpTest, F1AndAQuestionMarkCallTheHelpHook) {
  KitWindow* file = KitCreateWindow(1, 6, 2, 12, 0x07, 0x70, KitBorder::Double);
  KitPrint(file, "@p[0,0]@fbh1[ New       ]", {KitAction([](int v) { return v; }, 25)});
  KitPrint(file, "@p[1,0]@fbh1[ ?Query    ]", {KitAction([](int v) { return v; }, 7)});
  KitWindow* bar = KitCreateWindow(3, 4, 1, 71, 0x17, 0x70, KitBorder::Double);
  KitPrint(bar, "@p[0,6]@f{c1}b[ File ]", {KitPullDown(file)});
  std::vector<KitWindow*> helped;
  std::vector<std::string> pullDownKeys;
  KitSetHelpHook([&](KitWindow* w) {
    helped.push_back(w);
    for (const KitKeyHelp& h : KitKeysHelp(w)) pullDownKeys.push_back(h.keys);
  });
  // F1 on the bar; Enter opens File; F1 there; "?" there is the hot key of "?Query".
  KitHeadlessPushKeys({kKeyF1, kKeyEnter, kKeyF1, KitCharKey(U'?')});
  EXPECT_EQ(KitRun(bar), 7);
  ASSERT_EQ(helped.size(), 2u);
  EXPECT_EQ(helped[0], bar);
  EXPECT_EQ(helped[1], file);
  EXPECT_NE(std::find(pullDownKeys.begin(), pullDownKeys.end(), "Left"), pullDownKeys.end())
      << "the pull-down's keys while it was helped";

  helped.clear();
  float seconds = 0;
  KitWindow* form = KitCreateWindow(10, 10, 1, 20, 0x70, 0x07, KitBorder::None);
  KitPrint(form, "@f[######]", {KitFloatField(&seconds)});
  KitHeadlessPushKeys({KitCharKey(U'?'), kKeyF1, kKeyEscape});
  EXPECT_EQ(KitRun(form), 0);
  EXPECT_EQ(helped, std::vector<KitWindow*>{form}) << "only F1 in a field";
}

}  // namespace
