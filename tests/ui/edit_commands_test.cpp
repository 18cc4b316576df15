// The Edit menu's handlers on the headless kit: each shows its please-wait box, reports the
// engine's code once with its text while the box is still up, and closes the box; refusals
// that come before the box (the clipboard's, Insert Silence's) are reported without it. What
// the edits do to the files is tested in the engine (tests/edit/edit_operations_test.cpp).
#include "ui/edit_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_failure.h"
#include "platform/files.h"
#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_keys.h"
#include "session/error_codes.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/test_document.h"

namespace {

const SoundFormat kWav8Mono = Format(FileKindWav, 11025, 8, 0);
const SoundFormat kWav16Stereo = Format(FileKindWav, 11025, 16, 1);

// The left edge of the please-wait box (" Please wait... " centred, a single-line border),
// as it shows beside a narrower message box: rows 11 to 13 from column 31.
bool PleaseWaitBoxEdgeIn(const std::string& screen) {
  std::vector<std::string> rows;
  for (size_t start = 0, end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
    rows.push_back(screen.substr(start, end - start));
  }
  auto cells = [&](int row) {  // the cells from column 31 on, as text
    std::u32string out;
    const std::string& text = rows.at(size_t(row));
    int col = 0;
    for (size_t i = 0; i < text.size();) {
      uint8_t lead = uint8_t(text[i]);
      int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
      char32_t c = more == 0 ? lead : lead & (0x3F >> more);
      for (int k = 1; k <= more; ++k) c = (c << 6) | (uint8_t(text[i + size_t(k)]) & 0x3F);
      if (col >= 31 && col < 34) out.push_back(c);
      ++col;
      i += size_t(more) + 1;
    }
    return out;
  };
  return rows.size() > 13 && cells(11) == U"┌──" && cells(12) == U"│ P" && cells(13) == U"└──";
}

class EditCommandsTest : public EditTest {
 protected:
  // A 1000-frame 8-bit mono WAV file and a clipboard of 30 frames of the same layout.
  void UseFileAndClipboard() {
    UseSamples(kWav8Mono, SamplePattern(1000, 5));
    PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, SamplePattern(30, 3)));
    Session.PasteAvailable = 1;
    Select(100, 200);
  }
};

struct Command {
  const char* name;
  bool (*run)();
};

const Command kCommands[] = {
    {"Cut", Cut},
    {"Copy", Copy},
    {"Paste", Paste},
    {"Mix Paste", MixPaste},
    {"Delete", DeleteSelection},
    {"Erase", Erase},
    {"Trim", Trim},
    {"Insert Silence", [] { return InsertSilenceOf(25); }},
};

TEST_F(EditCommandsTest, EachEditReportsItsFailureOnceWhileItsBoxIsUpThenClosesIt) {
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.name);
    StartOver();
    UseFileAndClipboard();
    Bytes original = Working();
    // The first file made (the new working copy, or Copy's new clipboard) cannot be: errno
    // ENOENT, which the report shows as "Disk error".
    InjectFileFailure(ENOENT, FileCallKind::Create);
    EXPECT_FALSE(command.run());
    ClearFileFailure();
    EXPECT_EQ(Session.LastError, ErrorCode::System);
    ASSERT_EQ(screens.size(), 1u) << "reported once";
    EXPECT_NE(screens[0].find("Disk error"), std::string::npos) << screens[0];
    EXPECT_TRUE(PleaseWaitBoxEdgeIn(screens[0])) << "the box is still up:\n" << screens[0];
    EXPECT_FALSE(ScreenNowShows("Please wait"));
    EXPECT_FALSE(ScreenNowShows("Disk error"));
    EXPECT_EQ(Working(), original);

    // Done: nothing to report, and the box is gone.
    screens.clear();
    Select(100, 200);
    EXPECT_TRUE(command.run());
    EXPECT_TRUE(screens.empty());
    EXPECT_FALSE(ScreenNowShows("Please wait"));
    if (std::string(command.name) == "Copy") {
      EXPECT_EQ(Clipboard().size(), 42u + 100u) << "the selection is on the clipboard";
    } else {
      EXPECT_NE(Working(), original) << "the edit was made";
    }
  }
}

TEST_F(EditCommandsTest, SelectionChecksAreReportedOnceAndTheBoxCloses) {
  using Run = bool (*)();
  Run commands[] = {Cut, Copy, DeleteSelection, Erase, Trim};
  struct Case {
    const char* what;
    int32_t s, e;
    int16_t compression, multiChunk;
    ErrorCode error;
    const char* message;
    int16_t rateInvalid = 0;
  } cases[] = {
      {"compressed", 0, 10, Compression4Bit, 0, ErrorCode::CompressedFile, "Cannot edit a compressed file"},
      {"invalid rate", 0, 10, CompressionNone, 0, ErrorCode::InvalidRate, "Invalid sample rate - using default", 1},
      {"multi-chunk", 0, 10, CompressionNone, 1, ErrorCode::MultiChunk, "Cannot edit a  multi-chunk VOC file"},
      {"past the end", 10, 1001, CompressionNone, 0, ErrorCode::RangeNotValid, "Start/End range not valid"},
      {"below 0", -1, 10, CompressionNone, 0, ErrorCode::RangeNotValid, "Start/End range not valid"},
      {"empty", 10, 10, CompressionNone, 0, ErrorCode::SelectNothing, "You must select something first"},
  };
  UseFileAndClipboard();
  Bytes original = Working(), clipboard = Clipboard();
  for (const Case& c : cases) {
    for (Run command : commands) {
      Session.CurrentFormat.compression = c.compression;
      TestDocument().WorkingMultiChunk = c.multiChunk;
      TestDocument().WorkingRateInvalid = c.rateInvalid;
      Select(c.s, c.e);
      screens.clear();
      EXPECT_FALSE(command()) << c.what;
      EXPECT_EQ(Session.LastError, c.error) << c.what;
      ASSERT_EQ(screens.size(), 1u) << c.what;
      EXPECT_NE(screens[0].find(c.message), std::string::npos) << c.what;
      EXPECT_FALSE(ScreenNowShows("Please wait")) << c.what;
      EXPECT_EQ(Working(), original) << c.what;
      EXPECT_EQ(Clipboard(), clipboard) << c.what;
    }
  }
}

TEST_F(EditCommandsTest, ClipboardRefusalsAreReportedBeforeTheBox) {
  struct Case {
    const char* what;
    Bytes clipboard;  // empty: no clipboard file at all
    const char* message;
  } cases[] = {
      {"no clipboard", {}, "The Clipboard is empty"},
      {"no frames", ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, {}), "The Clipboard is empty"},
      // 12 bits, stereo, kind 5, rate 0: a layout the program never writes.
      {"planted", ClipboardFile("X", 0, 10, 0, 0, 0, 12, 1, 5, SamplePattern(30, 1)), "The Clipboard is empty"},
      {"16-bit frames", ClipboardFile("", 0, 0, 0, 0, 11025, 16, 0, 1, SamplePattern(40, 2)),
       "Clipboard contains incompatible data"},
      {"stereo frames", ClipboardFile("", 0, 0, 0, 0, 11025, 8, 1, 1, SamplePattern(40, 2)),
       "Clipboard contains incompatible data"},
  };
  for (bool (*paste)() : {Paste, MixPaste}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      StartOver();
      UseSamples(kWav8Mono, SamplePattern(1000, 5));
      if (!c.clipboard.empty()) PutClipboard(c.clipboard);
      Bytes original = Working();
      EXPECT_FALSE(paste());
      ASSERT_EQ(screens.size(), 1u);
      EXPECT_NE(screens[0].find(c.message), std::string::npos) << screens[0];
      EXPECT_FALSE(Shown("Please wait")) << "refused before the box";
      EXPECT_EQ(Working(), original);
    }
  }
}

TEST_F(EditCommandsTest, InsertSilenceAsksForSecondsAndDoesNothingForZeroOrEscape) {
  UseSamples(kWav16Stereo, SamplePattern(4000, 5));
  Bytes data = SamplePattern(4000, 5);
  Bytes original = Working();
  Select(0, 0);
  KitHeadlessPushKey(kKeyEscape);
  EXPECT_FALSE(InsertSilence());
  KitHeadlessPushKey(kKeyEnter);  // the value as it stands: 0
  EXPECT_FALSE(InsertSilence());
  EXPECT_EQ(Working(), original);
  EXPECT_EQ(TestDocument().UndoAvailable, 0);
  EXPECT_TRUE(screens.empty());  // nothing reported

  Select(1000, 1000);
  KitHeadlessPushText("0.01");
  KitHeadlessPushKey(kKeyEnter);
  ASSERT_TRUE(InsertSilence());  // 0.01 s at 11025 Hz: 110 frames of four zero bytes
  EXPECT_EQ(Working(), PcmWav(2, 11025, 16, Concat({data, Repeated(440, 0)})));
  EXPECT_EQ(Session.SelectionRange.start, 1110);
  EXPECT_FALSE(ScreenNowShows("Please wait"));
}

TEST_F(EditCommandsTest, InsertSilenceRefusesBeforeAsking) {
  UseSamples(kWav8Mono, SamplePattern(1000, 5));
  Session.CurrentFormat.compression = Compression4Bit;
  EXPECT_FALSE(InsertSilence());
  EXPECT_EQ(Session.LastError, ErrorCode::CompressedFile);
  Session.CurrentFormat.compression = CompressionNone;
  TestDocument().WorkingMultiChunk = 1;
  EXPECT_FALSE(InsertSilence());
  EXPECT_EQ(Session.LastError, ErrorCode::MultiChunk);
  TestDocument().WorkingMultiChunk = 0;
  TestDocument().WorkingRateInvalid = 1;
  EXPECT_FALSE(InsertSilence());
  EXPECT_EQ(Session.LastError, ErrorCode::InvalidRate);
  ASSERT_EQ(screens.size(), 3u);  // the three messages, and no dialog before them
  EXPECT_NE(screens[0].find("Cannot edit a compressed file"), std::string::npos);
  EXPECT_NE(screens[1].find("Cannot edit a  multi-chunk VOC file"), std::string::npos);
  EXPECT_NE(screens[2].find("Invalid sample rate - using default"), std::string::npos);
  EXPECT_FALSE(Shown("Seconds"));
  EXPECT_FALSE(Shown("Please wait"));
}

TEST_F(EditCommandsTest, MissingTempDirectoryIsNamedWithTheWayOut) {
  UseFileAndClipboard();
  Session.TempDir = dir / "gone/";
  errno = 0;
  EXPECT_FALSE(Cut());
  EXPECT_EQ(Session.LastError, ErrorCode::TempDirUnusable);
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_TRUE(Shown(dir / "gone/"));
  EXPECT_TRUE(Shown("Options > Set up"));
  EXPECT_FALSE(ScreenNowShows("Please wait"));
}

TEST_F(EditCommandsTest, AClipboardNameTheProgramCannotFreeIsNamed) {
  // A directory that is not empty stands for another user's file at the clipboard's name.
  UseSamples(kWav8Mono, SamplePattern(1000, 5));
  std::string taken = dir / "~STKCLIP.TMP";
  ASSERT_EQ(mkdir(taken.c_str(), 0700), 0);
  WriteFileBytes(taken + "/inside", {1});
  Select(100, 200);
  EXPECT_FALSE(Copy());
  EXPECT_EQ(Session.LastError, ErrorCode::ClipboardNameTaken);
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_TRUE(Shown(taken));
  EXPECT_TRUE(Shown("Options > Set up"));
  std::remove((taken + "/inside").c_str());
  rmdir(taken.c_str());
}

}  // namespace
