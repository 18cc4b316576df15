#include "edit/mix.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "edit/new_copy.h"
#include "edit/range_copy.h"
#include "platform/bytes.h"
#include "session/error_codes.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/test_document.h"

namespace {

TEST(MixRules, EightBitSumsAroundTheMiddleAndClips) {
  struct Case {
    uint8_t clip, work, mixed;
  } cases[] = {{200, 200, 255}, {50, 50, 0}, {128, 77, 77}, {128, 0, 0}, {128, 255, 255},
               {130, 100, 102}, {100, 130, 102}, {255, 255, 255}, {0, 0, 0}};
  for (const Case& c : cases) {
    uint8_t work = c.work;
    MixSamples8(&c.clip, &work, 1);
    EXPECT_EQ(work, c.mixed) << int(c.clip) << " + " << int(c.work);
  }
}

TEST(MixRules, SixteenBitSumsAndClipsSymmetrically) {
  struct Case {
    int16_t clip, work, mixed;
  } cases[] = {{30000, 10000, 32767}, {-30000, -10000, -32767}, {0, -32768, -32767},
               {1000, -300, 700},     {-1, 1, 0},               {32767, 0, 32767}};
  for (const Case& c : cases) {
    uint8_t clip[2], work[2];
    PutLE16(clip, uint16_t(c.clip));
    PutLE16(work, uint16_t(c.work));
    MixSamples16(clip, work, 2);
    EXPECT_EQ(int16_t(GetLE16(work)), c.mixed) << c.clip << " + " << c.work;
  }
}

class MixTest : public EditTest {
 protected:
  // Starts the new working copy with the working file's header and no frames.
  void StartCopy() { ASSERT_TRUE(CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, 0)); }
  Bytes CopyData(size_t header) const {
    Bytes all = ReadFileBytes(TestDocument().NewCopyPath);
    return Slice(all, header, all.size());
  }
};

TEST_F(MixTest, ClipboardLongerThanTheRestIsMixedThenAppended) {
  // 8-bit mono working file whose samples are all 100; a clipboard of 140 (= +12) samples.
  UseWorkingFile(PcmWav(1, 11025, 8, Repeated(100000, 100)), Format(FileKindWav, 11025, 8, 0), 100000);
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, Repeated(90000, 140)));
  StartCopy();
  ASSERT_TRUE(MixClipboardInto(30000, 90000));
  EXPECT_EQ(Session.LastError, ErrorCode::None);
  // 70000 frames overlap (100 + 140 - 128 = 112), the last 20000 are the clipboard alone.
  EXPECT_EQ(CopyData(44), Concat({Repeated(70000, 112), Repeated(20000, 140)}));
}

TEST_F(MixTest, SixteenBitStereoOverManyPasses) {
  Bytes work, clip, mixed;
  for (int i = 0; i < 40000; ++i) {  // 20000 stereo frames
    AppendLE16(work, uint16_t(int16_t(i % 2 == 0 ? 20000 : -20000)));
    AppendLE16(clip, uint16_t(int16_t(i % 2 == 0 ? 15000 : -100)));
    AppendLE16(mixed, uint16_t(int16_t(i % 2 == 0 ? 32767 : -20100)));
  }
  UseWorkingFile(PcmWav(2, 22050, 16, work), Format(FileKindWav, 22050, 16, 1), 20000);
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 22050, 16, 1, 1, clip));
  StartCopy();
  ASSERT_TRUE(MixClipboardInto(0, 20000));
  EXPECT_EQ(CopyData(44), mixed);
}

TEST_F(MixTest, VocTerminatorIsNeverMixed) {
  // 8-bit mono VOC with 10 samples of 100; mixing 11 frames from frame 0 reaches exactly the
  // terminator byte with the 11th clipboard frame, and mixing at the end mixes nothing.
  UseWorkingFile(VocExtendedFile(11025, 1, Repeated(10, 100)), Format(FileKindVoc, 11025, 8, 0), 10);
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 0, Repeated(11, 140)));
  StartCopy();
  ASSERT_TRUE(MixClipboardInto(0, 11));
  ASSERT_TRUE(MixClipboardInto(10, 11));
  EXPECT_EQ(CopyData(40), Concat({Repeated(10, 112), Repeated(1, 140), Repeated(11, 140)}));
}

TEST_F(MixTest, ShortClipboardMixesWhatItHas) {
  UseWorkingFile(PcmWav(1, 11025, 8, Repeated(100, 100)), Format(FileKindWav, 11025, 8, 0), 100);
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, Repeated(5, 129)));
  StartCopy();
  ASSERT_TRUE(MixClipboardInto(50, 20));  // asks for more frames than the clipboard holds
  EXPECT_EQ(CopyData(44), Repeated(5, 101));
}

// Odd 8-bit mono data end in a pad byte, which is no sample: a Mix Paste (the frames before the
// position, the mix, the frames after it, then the finished header) never mixes it with the
// clipboard nor counts it, wherever the clipboard reaches the end of the data.
TEST_F(MixTest, APadByteAfterOddDataIsNeverMixedNorCounted) {
  struct Case { const char* what; int32_t position; Bytes mixed; } cases[] = {
      {"the clipboard runs past the end", 9, Concat({Repeated(9, 100), Repeated(2, 112), Repeated(1, 140)})},
      {"pasted at the end", 11, Concat({Repeated(11, 100), Repeated(3, 140)})},
      {"inside the data", 2, Concat({Repeated(2, 100), Repeated(3, 112), Repeated(6, 100)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    Bytes file = PcmWav(1, 11025, 8, Repeated(11, 100));
    ASSERT_EQ(file.size(), 44u + 11 + 1);  // with its pad byte
    UseWorkingFile(file, Format(FileKindWav, 11025, 8, 0), 0);
    RefreshCount();
    ASSERT_EQ(TestDocument().FileInfo.sampleCount, 11);
    PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, Repeated(3, 140)));
    int32_t count = TestDocument().FileInfo.sampleCount;
    int32_t rest = std::min(c.position + 3, count);
    ASSERT_TRUE(CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, c.position));
    ASSERT_TRUE(MixClipboardInto(c.position, 3));
    ASSERT_TRUE(CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, rest, count));
    ASSERT_TRUE(FinishWorkingCopy());
    EXPECT_EQ(Working(), PcmWav(1, 11025, 8, c.mixed));
    RefreshCount();
    EXPECT_EQ(TestDocument().FileInfo.sampleCount, int32_t(c.mixed.size()));
  }
}

}  // namespace
