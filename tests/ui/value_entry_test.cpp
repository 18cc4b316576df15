// The selection in seconds: parsing, the conversions both ways, marking and nudging.
#include "ui/value_entry.h"

#include <gtest/gtest.h>

#include "platform/kit/kit_keys.h"
#include "session/session_state.h"
#include "support/test_document.h"

namespace {

// Only two digits after the point count: 3.456 gives 45 hundredths, cut and not rounded, while the
// single digit of 0.5 stands for tenths and gives 50. Digits may be missing on one side of the
// point. A sign, a letter or a leading space refuses the whole text.
TEST(ParseHundredthsTest, DigitsAndAPointOnly) {
  struct Case {
    const char* text;
    bool ok;
    int32_t whole, hundredths;
  } cases[] = {
      {"1.50", true, 1, 50},  {"12", true, 12, 0},     {"3.456", true, 3, 45},  {"0.5", true, 0, 50},
      {".25", true, 0, 25},   {"7.", true, 7, 0},      {"40000.01", true, 40000, 1},
      {"-1.00", false, 0, 0}, {"1a", false, 0, 0},     {" 1", false, 0, 0},
  };
  for (const Case& c : cases) {
    // No case expects -7, so an output left unset by a successful parse is caught.
    int32_t whole = -7, hundredths = -7;
    EXPECT_EQ(ParseHundredths(c.text, whole, hundredths), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(whole, c.whole) << c.text;
    EXPECT_EQ(hundredths, c.hundredths) << c.text;
  }
}

class RangeTest : public ::testing::Test {
 protected:
  // The session and the document are shared by the tests, so each starts from a reset state. The
  // conversions and nudges are expected to go past this frame count.
  void SetUp() override {
    ResetSessionState();
    Session.CurrentFormat.sampleRate = 11025;
    TestDocument().FileInfo.sampleCount = 1'000'000;
  }
};

TEST_F(RangeTest, SecondsBecomeFramesTruncated) {
  RangeFormSeconds() = {1.5f, 2.0f};
  SecondsToSelection();
  EXPECT_EQ(Session.SelectionRange.start, 16537);  // 150 x 11025 / 100 = 16537.5
  EXPECT_EQ(Session.SelectionRange.end, 22050);
  // 16537 / 11025 = 1.49995, which must be rounded to 1.50; cutting it would show 1.49 and lose
  // time on the trip between form and selection.
  SelectionToSeconds();  // the form built again shows 1.50
  EXPECT_FLOAT_EQ(RangeFormSeconds().start, 1.5f);
  EXPECT_FLOAT_EQ(RangeFormSeconds().end, 2.0f);
}

// Without the rounding, 0.996 s would give frame 10980 and 0.004 s frame 44, and the selection
// would differ from the times shown.
TEST_F(RangeTest, SecondsAreRoundedToHundredthsBeforeConverting) {
  RangeFormSeconds() = {0.996f, 0.004f};  // shown as 1.00 and 0.00
  SecondsToSelection();
  EXPECT_EQ(Session.SelectionRange.start, 11025);
  EXPECT_EQ(Session.SelectionRange.end, 0);
}

TEST_F(RangeTest, NegativeSecondsKeepThatEnd) {
  Session.SelectionRange = {300, 4000};
  RangeFormSeconds() = {1.0f, -2.5f};
  SecondsToSelection();
  EXPECT_EQ(Session.SelectionRange.start, 11025);
  EXPECT_EQ(Session.SelectionRange.end, 4000);
}

TEST_F(RangeTest, LongTimesAtHighRatesDoNotOverflow) {
  // 40000 s does not fit a 16-bit whole part; 4000000 x 44100 does not fit 32 bits.
  Session.CurrentFormat.sampleRate = 44100;
  // The product needs 64 bits though the result fits in 32: 4000000 x 44100 / 100 = 1764000000,
  // below INT32_MAX.
  RangeFormSeconds() = {40000.0f, 1000.25f};
  SecondsToSelection();
  EXPECT_EQ(Session.SelectionRange.start, 1'764'000'000);
  EXPECT_EQ(Session.SelectionRange.end, 44'111'025);  // 100025 x 44100 / 100
  RangeFormSeconds() = {1.0e9f, 0.0f};  // far beyond any file: the largest frame count
  SecondsToSelection();
  EXPECT_EQ(Session.SelectionRange.start, INT32_MAX);
}

TEST_F(RangeTest, FramesBecomeSecondsWithTwoDecimals) {
  Session.SelectionRange = {5000, 992250};
  SelectionToSeconds();
  EXPECT_FLOAT_EQ(RangeFormSeconds().start, 0.45f);  // 0.4535
  EXPECT_FLOAT_EQ(RangeFormSeconds().end, 90.0f);
}

TEST_F(RangeTest, MultiChunkFileAlwaysShowsAnEmptySelection) {
  TestDocument().WorkingMultiChunk = 1;
  Session.SelectionRange = {5000, 9000};
  SelectionToSeconds();
  // SelectionToSeconds clears the session's selection itself, not only the form's fields.
  EXPECT_EQ(Session.SelectionRange.start, 0);
  EXPECT_EQ(Session.SelectionRange.end, 0);
  EXPECT_FLOAT_EQ(RangeFormSeconds().start, 0.0f);
  EXPECT_FLOAT_EQ(RangeFormSeconds().end, 0.0f);
}

// The brackets step by 10 hundredths, + and - by one, and the shifted or unshifted twin of a key
// does the same. A step is cut to whole frames: 11025 / 100 = 110.25 moves 110. The result stops
// at 0 but not at the file's end.
TEST_F(RangeTest, NudgeKeysMoveTheFieldByHundredthsOrTenths) {
  struct Case {
    char key;
    uint32_t rate;
    int32_t from;
    int32_t to;
  } cases[] = {
      {']', 22050, 0, 2205},   {'}', 22050, 0, 2205},  {'[', 22050, 5000, 2795}, {'{', 22050, 5000, 2795},
      {'+', 11025, 1000, 1110}, {'=', 11025, 1000, 1110}, {'-', 11025, 1000, 890}, {'_', 11025, 1000, 890},
      {'-', 11025, 50, 0},      // 50 - 110 is negative
      {'[', 11025, 5000, 3898},  // -10 x 11025 / 100 = -1102 (toward zero)
      {']', 11025, 999'999'000, 1'000'000'102},  // no upper limit
  };
  for (const Case& c : cases) {
    for (bool onStart : {true, false}) {
      SetUp();
      Session.CurrentFormat.sampleRate = c.rate;
      // 7 marks the end that must stay. A start moved to 2205 is left past an end of 7, so a nudge
      // does not reorder the two.
      Session.SelectionRange = {onStart ? c.from : 7, onStart ? 7 : c.from};
      NudgeRange(c.key, onStart);
      int32_t moved = onStart ? Session.SelectionRange.start : Session.SelectionRange.end;
      int32_t other = onStart ? Session.SelectionRange.end : Session.SelectionRange.start;
      EXPECT_EQ(moved, c.to) << c.key << " from " << c.from;
      EXPECT_EQ(other, 7) << c.key;
    }
  }
  Session.CurrentFormat.sampleRate = 11025;
  Session.SelectionRange = {0, 22050};
  NudgeRange(']', false);
  EXPECT_FLOAT_EQ(RangeFormSeconds().end, 2.1f);  // the form follows
}

// A result of 1 means the key was used, 0 that it was not; the second argument picks the start
// field when true, the end field when false. While the sound runs, Enter and kKeySelect put the
// play position into that field.
TEST_F(RangeTest, RangeFormKeysDependOnTheTransport) {
  Session.PlayPosition = 12345;
  Session.SelectionRange = {100, 200};
  // Stopped: Enter keeps its usual meaning, the nudge keys nudge.
  EXPECT_EQ(RangeFormKey(kKeyEnter, true), 0);
  EXPECT_EQ(RangeFormKey(KitCharKey('+'), true), 1);
  EXPECT_EQ(Session.SelectionRange.start, 210);
  EXPECT_EQ(RangeFormKey(KitCharKey('x'), true), 0);
  EXPECT_EQ(RangeFormKey(kKeyAltF, true), 0);

  for (uint8_t running : {TransportPlaying, TransportRecording}) {
    Session.TransportState = running;
    Session.SelectionRange = {100, 200};
    EXPECT_EQ(RangeFormKey(KitCharKey('+'), false), 0) << "no nudging while the sound runs";
    EXPECT_EQ(Session.SelectionRange.end, 200);
    EXPECT_EQ(RangeFormKey(kKeyEnter, false), 1);
    EXPECT_EQ(Session.SelectionRange.end, 12345);
    EXPECT_FLOAT_EQ(RangeFormSeconds().end, 1.12f);  // 12345 / 11025 = 1.1197
    // The changed position shows that the mark takes the value at the time of the key; it is put
    // back below for the second pass.
    Session.PlayPosition = 777;
    EXPECT_EQ(RangeFormKey(kKeySelect, true), 1);
    EXPECT_EQ(Session.SelectionRange.start, 777);
    Session.PlayPosition = 12345;
  }
}

}  // namespace
