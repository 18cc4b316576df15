/*
 * Checks the clipboard file's 42-byte header and the helpers round it: duration, source name, the
 * bytes written and read back, frame count and path. The functions under test work through the
 * global Session: CurrentFormat supplies the rate for a new header and the frame size for a count,
 * while TempDir and ClipboardPath say where the file is. So a test sets CurrentFormat before it
 * asks for a duration or a count.
 */
#include "edit/clipboard.h"

#include <gtest/gtest.h>

#include "support/edit_fixture.h"
#include "support/test_document.h"

namespace {

using ClipboardTest = EditTest;

// Seconds are the whole part of frames / rate and the hundredths come from the remainder, cut and
// not rounded: 5512 frames give 551200 / 11025 = 49.99, stored as 49.
TEST_F(ClipboardTest, HeaderDurationFollowsTheRangeAndTheRate) {
  Session.CurrentFormat = Format(FileKindWav, 11025, 8, 0);
  struct Case {
    int32_t start, end;
    uint16_t seconds;
    uint8_t hundredths;
  } cases[] = {
      {0, 11025, 1, 0},
      {100, 5612, 0, 49},      // 5512 frames
      {0, 0, 0, 0},
      {1000, 34075, 3, 0},     // 33075 frames
      {0, 12000, 1, 8},        // 975 left over: 97500 / 11025 = 8.8, truncated
  };
  for (const Case& c : cases) {
    ClipboardHeader h = MakeClipboardHeader(c.start, c.end);
    EXPECT_EQ(h.start, c.start);
    EXPECT_EQ(h.end, c.end);
    EXPECT_EQ(h.seconds, c.seconds) << c.end - c.start;
    EXPECT_EQ(h.hundredths, c.hundredths) << c.end - c.start;
  }
}

TEST_F(ClipboardTest, SourceNameIsTheLastPartOfTheDocumentName) {
  EXPECT_EQ(ClipboardSourceName("/home/ann/take.wav"), "take.wav");
  EXPECT_EQ(ClipboardSourceName("take.wav"), "");  // no directory part: no name
  EXPECT_EQ(ClipboardSourceName(""), "");
  // At most 12 bytes of a name are kept, so this one loses its extension. In the next case the
  // 12-byte limit falls inside the three-byte character, and only the 10 bytes before it stay.
  EXPECT_EQ(ClipboardSourceName("/a/verylongname.wav"), "verylongname");
  // "€" is three bytes; the cut moves back to the start of the character.
  EXPECT_EQ(ClipboardSourceName("/a/abcdefghij\xE2\x82\xAC.wav"), "abcdefghij");
}

TEST_F(ClipboardTest, HeaderIsWrittenAsFortyTwoLittleEndianBytes) {
  TestDocument().DisplayName = "/music/drums.voc";
  Session.CurrentFormat = Format(FileKindVoc, 22050, 16, 1);
  Session.CurrentFormat.driverReserved[0] = 0xAB;
  Session.CurrentFormat.driverReserved[5] = 0xCD;
  std::string path = dir / "h.bin";
  OwnedFile f = FileCreate(path);
  ASSERT_TRUE(WriteClipboardHeader(f, MakeClipboardHeader(22050, 66150)));
  f.Close();
  // The range holds 44100 frames, 2 seconds at 22050 Hz. The six reserved driver bytes end the
  // header, at offsets 36 to 41.
  Bytes expected = ClipboardFile("drums.voc", 22050, 66150, 2, 0, 22050, 16, 1, 0, {});
  expected[36] = 0xAB;
  expected[41] = 0xCD;
  EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST_F(ClipboardTest, HeaderIsReadBackFromTheFile) {
  PutClipboard(ClipboardFile("song.wav", 7, 4007, 0, 36, 11025, 8, 1, 1, SamplePattern(8000, 1)));
  ClipboardHeader h;
  ASSERT_TRUE(ReadClipboardHeader(h));
  EXPECT_STREQ(h.name, "song.wav");
  EXPECT_EQ(h.start, 7);
  EXPECT_EQ(h.end, 4007);
  EXPECT_EQ(h.hundredths, 36);
  EXPECT_EQ(h.format.sampleRate, 11025u);
  EXPECT_EQ(h.format.bitsPerSample, 8);
  EXPECT_EQ(h.format.stereo, 1);
  EXPECT_EQ(h.format.fileKind, 1);
  EXPECT_EQ(Session.ClipboardPath, dir / "~STKCLIP.TMP");
}

TEST_F(ClipboardTest, FrameCountUsesTheWorkingFilesLayout) {
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, SamplePattern(400, 2)));
  struct Case {
    int16_t bits, stereo;
    int32_t frames;
  } cases[] = {{8, 0, 400}, {8, 1, 200}, {16, 0, 200}, {16, 1, 100}};
  // The header says 8-bit mono throughout, but the 400 sample bytes are divided by CurrentFormat's
  // frame size: 16-bit stereo gives 400 / 4 = 100.
  for (const Case& c : cases) {
    Session.CurrentFormat = Format(FileKindWav, 11025, c.bits, c.stereo);
    EXPECT_EQ(ClipboardFrameCount(), c.frames);
  }
}

TEST_F(ClipboardTest, MissingShortAndHeaderOnlyClipboards) {
  Session.CurrentFormat = Format(FileKindWav, 11025, 8, 0);
  EXPECT_EQ(ClipboardFrameCount(), -1);
  ClipboardHeader h;
  EXPECT_FALSE(ReadClipboardHeader(h));

  PutClipboard(Bytes(41, 0));
  EXPECT_LE(ClipboardFrameCount(), 0);
  EXPECT_FALSE(ReadClipboardHeader(h));

  // A header of zeros names no layout the program writes: no clipboard either.
  PutClipboard(Bytes(42, 0));
  EXPECT_EQ(ClipboardFrameCount(), -1);
  EXPECT_FALSE(ReadClipboardHeader(h));
}

TEST_F(ClipboardTest, PathIsFilledOnlyWhenEmptyAndTheTempDirIsKnown) {
  EnsureClipboardPath();
  EXPECT_EQ(Session.ClipboardPath, dir / "~STKCLIP.TMP");
  Session.ClipboardPath = "/elsewhere/~STKCLIP.TMP";
  EnsureClipboardPath();
  EXPECT_EQ(Session.ClipboardPath, "/elsewhere/~STKCLIP.TMP");
  // Without a temp directory the path has to stay empty and not turn into a bare file name.
  Session.ClipboardPath.clear();
  Session.TempDir.clear();
  EnsureClipboardPath();
  EXPECT_EQ(Session.ClipboardPath, "");
}

}  // namespace
