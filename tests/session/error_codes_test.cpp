/*
 * Checks how an error code becomes text: ErrorTextFor returns false for a code that has none, and
 * otherwise fills the string from fixed wording, from errno for code 1 or from the session's last
 * driver result for code 2. Those two codes read global state, so the tests set errno or Session
 * just before the call. The fixture resets the session before and after each test.
 */
#include "session/error_codes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "session/session_state.h"

namespace {

class ErrorCodesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSessionState(); }
  void TearDown() override { ResetSessionState(); }
};

TEST_F(ErrorCodesTest, TableTextsKeepTheirExactWording) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {3, "Start/End range not valid"},
      {12, "Disk error"},
      {18, "Cannot edit a  multi-chunk VOC file"},
      {19, "Invalid sample rate - using default"},
      {25, ""},
      {26, "Could not load Audio Driver"},
      {29, "Clipboard contains incompatible data"},
  };
  for (const Case& c : cases) {
    std::string text;
    ASSERT_TRUE(ErrorTextFor(c.code, text)) << c.code;
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(ErrorCodesTest, CodesOutsideTheTableShowNothing) {
  for (int code : {0, 30, -5}) {
    std::string text = "unchanged";
    EXPECT_FALSE(ErrorTextFor(code, text)) << code;
  }
}

TEST_F(ErrorCodesTest, SystemErrorUsesErrnoAndClearsIt) {
  std::string text;
  // ENOENT gets the wording that the table holds for code 12, while EACCES below gets the system's
  // own text.
  errno = ENOENT;
  ASSERT_TRUE(ErrorTextFor(1, text));
  EXPECT_EQ(text, "Disk error");
  EXPECT_EQ(errno, 0);
  errno = EACCES;
  ErrorTextFor(1, text);
  EXPECT_EQ(text, std::strerror(EACCES));
  ErrorTextFor(1, text);  // nothing failed in between: the message for errno 0
  EXPECT_EQ(text, std::strerror(0));
}

TEST_F(ErrorCodesTest, DriverErrorNeedsTheDriver) {
  std::string text;
  // The same result, -307, gives the general text without a driver and its own text with one.
  Session.LastDriverResult = -307;
  Session.DriverPresent = 0;
  ErrorTextFor(2, text);
  EXPECT_EQ(text, "Audio driver error");
  Session.DriverPresent = 1;
  ErrorTextFor(2, text);
  EXPECT_EQ(text, "KPL is busy playing");
  // -299 and -318 lie one step outside the driver's codes, whose two ends, -300 and -317, are
  // checked below.
  for (int code : {-299, -318, 0}) {
    Session.LastDriverResult = int16_t(code);
    ErrorTextFor(2, text);
    EXPECT_EQ(text, "No error") << code;
  }
  EXPECT_STREQ(DriverErrorText(-300), "KPL driver is already open");
  EXPECT_STREQ(DriverErrorText(-317), "Not a valid KPL function number");
}

}  // namespace
