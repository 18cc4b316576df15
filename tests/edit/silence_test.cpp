/*
 * Checks the silence appended to a new working copy: its byte value and length in each sample
 * format, that zero frames need no copy, and that a copy lacking its header is refused and stays
 * empty.
 */
#include "edit/silence.h"

#include <gtest/gtest.h>

#include "edit/range_copy.h"
#include "session/error_codes.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/test_document.h"

namespace {

using SilenceTest = EditTest;

TEST_F(SilenceTest, SilenceIs128For8BitAndZeroFor16Bit) {
  struct Case {
    int16_t bits, stereo;
    int32_t frames;
    // Frames times channels times bytes per sample: 40000 * 2 * 2 = 160000. WAV's 8-bit samples
    // are unsigned, so their midpoint is 0x80.
    Bytes expected;
  } cases[] = {
      {8, 0, 70000, Repeated(70000, 0x80)},
      {8, 1, 3, Repeated(6, 0x80)},
      {16, 0, 5, Repeated(10, 0)},
      {16, 1, 40000, Repeated(160000, 0)},
  };
  for (const Case& c : cases) {
    UseWorkingFile(PcmWav(c.stereo + 1, 11025, c.bits, SamplePattern(8, 1)),
                   Format(FileKindWav, 11025, c.bits, c.stereo), 8 / (c.bits / 8 * (c.stereo + 1)));
    // The empty range adds no samples, so whatever follows the 44-byte header came from
    // AppendSilence.
    ASSERT_TRUE(CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, 0));
    ASSERT_TRUE(AppendSilence(c.frames));
    Bytes copy = ReadFileBytes(TestDocument().NewCopyPath);
    EXPECT_EQ(Slice(copy, 44, copy.size()), c.expected) << c.bits << " bits " << c.stereo;
  }
}

TEST_F(SilenceTest, ZeroFramesSucceedWithoutACopy) {
  // NewCopyPath is not set up here: zero frames must succeed without creating a file.
  Session.CurrentFormat = Format(FileKindWav, 11025, 8, 0);
  EXPECT_TRUE(AppendSilence(0));
  EXPECT_TRUE(dir.Names().empty());
}

TEST_F(SilenceTest, ACopyWithoutItsHeaderIsAFailure) {
  Session.CurrentFormat = Format(FileKindWav, 11025, 8, 0);
  TestDocument().NewCopyPath = dir / "empty";
  WriteFileBytes(TestDocument().NewCopyPath, {});
  EXPECT_FALSE(AppendSilence(10));
  EXPECT_EQ(Session.LastError, ErrorCode::System);
  EXPECT_TRUE(ReadFileBytes(TestDocument().NewCopyPath).empty());
}

}  // namespace
