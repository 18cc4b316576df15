// The one-number dialog on the headless kit.
#include <gtest/gtest.h>

#include "platform/kit/kit.h"
#include "platform/kit/kit_headless.h"
#include "ui/value_entry.h"

namespace {

class AskValueTest : public ::testing::Test {
 protected:
  void SetUp() override { KitOpenHeadless(); }
  void TearDown() override { KitCloseDisplay(); }
  // Limits and result are in hundredths: 1000 is 10.00. The result starts at -1, below the
  // minimum, so a result left unwritten can be told from an entered 0.
  static ValueRequest InsertSilence() { return ValueRequest{"Insert Silence", "Seconds", 1000, 0, -1}; }
};

TEST_F(AskValueTest, TypedValueBecomesHundredthsWithinTheLimits) {
  struct Case {
    const char* typed;
    int32_t result;
  } cases[] = {
      {"12.5", 1000},  // above the maximum of 10.00
      {"3.456", 345},  // further decimals are dropped
      {"0.53", 53},    // not 52: the float's own error does not show
      {"9.99", 999},   {"7", 700},
      {"-2", 0},       // below the minimum
  };
  for (const Case& c : cases) {
    ValueRequest request = InsertSilence();
    KitHeadlessPushText(c.typed);
    KitHeadlessPushKey(kKeyEnter);
    EXPECT_EQ(AskValue(request), 1) << c.typed;
    EXPECT_EQ(request.result, c.result) << c.typed;
  }
}

TEST_F(AskValueTest, EnterOnTheUntouchedFieldGivesZero) {
  // The minimum is 0.50 here, so the untouched 0.00 has to come back as 50; a minimum of 0 would
  // not show the limit at work.
  ValueRequest request{"Scale", "Scale Factor", 200, 50, -1};
  KitHeadlessPushKey(kKeyEnter);
  EXPECT_EQ(AskValue(request), 1);
  EXPECT_EQ(request.result, 50) << "0.00 is below the minimum";
}

TEST_F(AskValueTest, EscapeReturnsZeroAndLeavesTheResult) {
  ValueRequest request = InsertSilence();
  KitHeadlessPushText("4.5");
  KitHeadlessPushKey(kKeyEscape);
  EXPECT_EQ(AskValue(request), 0);
  // Accepting 4.5 would have stored 450.
  EXPECT_EQ(request.result, -1);
}

TEST_F(AskValueTest, DialogShowsTitleFieldAndRange) {
  ValueRequest request = InsertSilence();
  std::vector<std::string> rows;
  uint8_t textAttr = 0, fieldAttr = 0;
  // No key is queued, so this runs when the dialog first waits for one, with the box on the
  // screen; the Escape it returns ends the dialog.
  KitHeadlessSetOutOfKeys([&] {
    for (int row = 3; row <= 6; ++row) rows.push_back(KitHeadlessText(row, 2, 66));
    textAttr = KitHeadlessAttr(5, 3);
    // The frame is at column 2, so " Seconds: " fills columns 3 to 12 and the value begins at 13.
    fieldAttr = KitHeadlessAttr(4, 13);
    return kKeyEscape;
  });
  AskValue(request);
  // Guards the indexing below, and fails too if the hook ran twice, which would leave eight rows.
  ASSERT_EQ(rows.size(), 4u);
  // Text area at row 4, column 3, 2 x 64, with a single-line frame around it.
  EXPECT_NE(rows[0].find("Insert Silence"), std::string::npos) << rows[0];
  EXPECT_EQ(rows[0].rfind("┌─", 0), 0u) << rows[0];
  // 14 characters and 50 spaces fill the 64 columns between the frame's sides.
  EXPECT_EQ(rows[1], "│ Seconds: 0.00" + std::string(50, ' ') + "│");
  EXPECT_EQ(rows[2], "│ Enter a value from 0.00 to 10.00 " + std::string(30, ' ') + "│");
  EXPECT_EQ(rows[3].rfind("└─", 0), 0u) << rows[3];
  EXPECT_EQ(textAttr, 0x70);
  EXPECT_EQ(fieldAttr, 0x07) << "the field under the cursor";
  // The hook refers to this test's locals, so it must not be called once they are gone.
  KitHeadlessSetOutOfKeys(nullptr);
}

}  // namespace
