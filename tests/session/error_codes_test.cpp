/*
 * Checks the texts that ErrorTextFor gives for an error code: fixed wording from a table, and
 * texts put together at the call from errno, the driver's last result, or figures and names held
 * in Session. The code carries none of these values, so a test stores them first and asks for the
 * text afterwards. The bool result says whether there is a text to show, and the text itself comes
 * back through the string argument. Session is shared by the tests, so the fixture resets it on
 * both sides of a test.
 */
#include "session/error_codes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "session/session_state.h"
#include "support/error_code_print.h"

namespace {

class ErrorCodesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSessionState(); }
  void TearDown() override { ResetSessionState(); }
};

// The comparison is exact, down to the two spaces before "multi-chunk" in code 18, so tidying a
// text in the table fails here.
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
      // The table's text, then what happened and what to do.
      {26, "Could not load Audio Driver\n"
           "No sound server was found: playback and recording are off.\n"
           "Start PulseAudio or PipeWire, or set SDL_AUDIODRIVER."},
      {29, "Clipboard contains incompatible data"},
  };
  for (const Case& c : cases) {
    // A new string for every case, so a text left from the case before cannot pass for this one.
    std::string text;
    ASSERT_TRUE(ErrorTextFor(ErrorCode(c.code), text)) << c.code;
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(ErrorCodesTest, CodesOutsideTheTableShowNothing) {
  // 30 comes right after 29, which has a text in the test above; 0 and a negative code count as
  // outside too.
  for (int code : {0, 30, -5}) {
    std::string text = "unchanged";
    EXPECT_FALSE(ErrorTextFor(ErrorCode(code), text)) << code;
  }
}

TEST_F(ErrorCodesTest, SystemErrorUsesErrnoAndClearsIt) {
  std::string text;
  errno = ENOENT;
  ASSERT_TRUE(ErrorTextFor(ErrorCode::System, text));
  // ENOENT gets the wording that code 12 has in the table, not strerror's; EACCES below does get
  // strerror's.
  EXPECT_EQ(text, "Disk error");
  // The call uses errno up. Otherwise a later report, with no new failure behind it, would repeat
  // the old cause.
  EXPECT_EQ(errno, 0);
  errno = EACCES;
  ErrorTextFor(ErrorCode::System, text);
  EXPECT_EQ(text, std::strerror(EACCES));
  ErrorTextFor(ErrorCode::System, text);  // nothing failed in between: the message for errno 0
  EXPECT_EQ(text, std::strerror(0));
}

TEST_F(ErrorCodesTest, DriverErrorNeedsTheDriver) {
  std::string text;
  Session.LastDriverResult = -307;
  // Without a driver its last result is not looked at: -307 gives the general text here and its
  // own text once DriverPresent is 1.
  Session.DriverPresent = 0;
  ErrorTextFor(ErrorCode::Driver, text);
  EXPECT_EQ(text, "Audio driver error");
  Session.DriverPresent = 1;
  ErrorTextFor(ErrorCode::Driver, text);
  EXPECT_EQ(text, "KPL is busy playing\nSound is playing or recording already: stop it first.");
  // -299 and -318 lie just outside the driver's codes, which run from -300 down to -317.
  for (int code : {-299, -318, 0}) {
    Session.LastDriverResult = int16_t(code);
    ErrorTextFor(ErrorCode::Driver, text);
    EXPECT_EQ(text, "No error") << code;
  }
  // The two ends of the range. DriverErrorText takes the number directly and needs nothing from
  // Session.
  EXPECT_STREQ(DriverErrorText(-300), "KPL driver is already open");
  EXPECT_STREQ(DriverErrorText(-317), "Not a valid KPL function number");
}

// A driver text that names the driver's insides keeps its first line and gets one or more
// lines in plain words, which name no part of the driver; the others stay one line.
TEST_F(ErrorCodesTest, DriverTextsThatNameTheDriversInsidesSayWhatHappenedInPlainWords) {
  Session.DriverPresent = 1;
  for (int code = -317; code <= -300; ++code) {
    Session.LastDriverResult = int16_t(code);
    std::string text;
    ASSERT_TRUE(ErrorTextFor(ErrorCode::Driver, text));
    std::string first = DriverErrorText(code);
    // The text itself decides whether plain words are due, not a list of codes, so a reworded
    // driver text is held to the right rule by itself.
    bool insides = first.find("KPL") != std::string::npos || first.find("KDAC") != std::string::npos ||
                   first.find("KSYN") != std::string::npos;
    if (!insides) {
      EXPECT_EQ(text, first) << code;
      continue;
    }
    // The line break is part of the prefix, so a text that stops after its first line fails.
    ASSERT_TRUE(text.starts_with(first + "\n")) << code << ": " << text;
    // The 1 skips the line break: "KPL is busy playing" has 19 characters, so for -307 the plain
    // words start at index 20.
    std::string plain = text.substr(first.size() + 1);
    EXPECT_GT(plain.size(), 20u) << code;
    // DMA in a first line does not by itself call for plain words, but the plain words may not use
    // it either.
    for (const char* inside : {"KPL", "KDAC", "KSYN", "DMA"}) {
      EXPECT_EQ(plain.find(inside), std::string::npos) << code << " names " << inside << ": " << plain;
    }
  }
  Session.LastDriverResult = -302;  // no device could be opened when Play or Record started
  std::string text;
  ErrorTextFor(ErrorCode::Driver, text);
  EXPECT_EQ(text,
            "KDAC driver is not open\n"
            "The sound device could not be opened. Is the sound server running?\n"
            "Start PulseAudio or PipeWire (or set SDL_AUDIODRIVER), or choose\n"
            "another device in Options > Set up, then press Play or Record again.");
}

TEST_F(ErrorCodesTest, SoundMessagesGiveTheirFigures) {
  // Delivered seconds are frames / rate, so 136710 / 11025 gives 12.4; the planned length is
  // timedMs / 1000. The article follows how the rounded number is spoken: "an" before 8, 11, 18,
  // 80, 812 and 11000, but "a" before 110 and 1800, so looking at the leading digits alone is not
  // enough.
  struct Case {
    ErrorCode code;
    uint32_t rate;
    int64_t frames;
    int64_t timedMs;
    const char* text;
  } cases[] = {
      {ErrorCode::DeviceLostPlaying, 11025, 0, 0, "The sound device was lost; playback stopped."},
      {ErrorCode::DeviceLostRecording, 11025, 136710, 0, "The sound device was lost; the recording was kept (12.4 s)."},
      {ErrorCode::DeviceLostRecording, 44100, 0, 0, "The sound device was lost; the recording was kept (0.0 s)."},
      // 2.79 s of 8.42 s, both rounded to a tenth
      {ErrorCode::ShortTake, 11025, 30760, 8420, "The sound system delivered 2.8 s of an 8.4 s recording."},
      {ErrorCode::ShortTake, 44100, 44100, 2000, "The sound system delivered 1.0 s of a 2.0 s recording."},
      {ErrorCode::ShortTake, 8000, 8000, 11000, "The sound system delivered 1.0 s of an 11.0 s recording."},
      {ErrorCode::ShortTake, 8000, 8000, 18300, "The sound system delivered 1.0 s of an 18.3 s recording."},
      {ErrorCode::ShortTake, 8000, 8000, 80040, "The sound system delivered 1.0 s of an 80.0 s recording."},
      {ErrorCode::ShortTake, 8000, 8000, 110000, "The sound system delivered 1.0 s of a 110.0 s recording."},
      {ErrorCode::ShortTake, 8000, 8000, 812000, "The sound system delivered 1.0 s of an 812.0 s recording."},
      {ErrorCode::ShortTake, 8000, 8000, 1800000, "The sound system delivered 1.0 s of a 1800.0 s recording."},
      {ErrorCode::ShortTake, 8000, 8000, 11000000, "The sound system delivered 1.0 s of an 11000.0 s recording."},
      {ErrorCode::ShortTake, 8000, 8000, 7960, "The sound system delivered 1.0 s of an 8.0 s recording."},  // 7.96 is said as 8.0
  };
  for (const Case& c : cases) {
    // All three figures are set for every case, even where the message uses fewer, so none is left
    // over from the case before.
    Session.CurrentFormat.sampleRate = c.rate;
    Session.RecordedFrames = c.frames;
    Session.RecordingTimedMs = c.timedMs;
    std::string text;
    ASSERT_TRUE(ErrorTextFor(c.code, text)) << int(c.code);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(ErrorCodesTest, MissingDevicesAreNamed) {
  // One missing device gives the sentence in the singular, two give the plural with the output
  // line before the input line. In the last case only the escape byte turns into "?"; the
  // printable characters after it stay.
  struct Case {
    std::string output, input, text;
  } cases[] = {
      {"USB Audio", "",
       "The sound device chosen in Options > Set up is not there:\noutput: USB Audio\n"
       "The system default is used instead."},
      {"", "Headset Microphone",
       "The sound device chosen in Options > Set up is not there:\ninput: Headset Microphone\n"
       "The system default is used instead."},
      {"USB Audio", "Headset Microphone",
       "The sound devices chosen in Options > Set up are not there:\noutput: USB Audio\n"
       "input: Headset Microphone\nThe system default is used instead."},
      // A name is shown as any name from outside: no control character reaches the screen.
      {"Bad\x1b[2JName", "", "The sound device chosen in Options > Set up is not there:\noutput: Bad?[2JName\n"
                             "The system default is used instead."},
  };
  for (const Case& c : cases) {
    Session.MissingOutputDevice = c.output;
    Session.MissingInputDevice = c.input;
    std::string text;
    ASSERT_TRUE(ErrorTextFor(ErrorCode::DeviceMissing, text));
    EXPECT_EQ(text, c.text);
  }
  // The path has to be handed over before the text is asked for; ErrorTextFor then puts it on a
  // line of its own.
  SetErrorWithPath(ErrorCode::DeviceChoiceNotKept, "/home/u/.config/sonitrek/sound-devices");
  std::string text;
  ASSERT_TRUE(ErrorTextFor(ErrorCode::DeviceChoiceNotKept, text));
  EXPECT_EQ(text, "The sound devices chosen could not be kept for the next start:\n"
                  "/home/u/.config/sonitrek/sound-devices");
}

}  // namespace
