// Inputs that broke a reader below the program (see tests/fuzz/README): opening them through
// File > Open's path must end in a refusal that changes nothing, or in a copy the program
// itself would write, never in a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "edit/open_sound_file.h"
#include "platform/bytes.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"

namespace {

struct HostileInput {
  const char* name;
  const char* fileName;
  Bytes bytes;
};

// An AU header whose data offset (0x646C6963) and data size (0x656E6E65) lie far past its 34
// bytes: libsndfile's AU reader adds them in a signed int and overflows.
Bytes AuOffsetOverflow() {
  const char text[] = ".sndlicenne";
  Bytes b(text, text + 11);
  const uint8_t rest[] = {0x00, 0xA0, 0x00, 0x00, 0x00, 0x1B, 0x00, 0x01, 0x1F, 0x40, 0x00, 0x1B,
                          0x00, 0x01, 0x1F, 0x40, 0x00, 0x00, 0x00, 0x01, 0xED, 0x2C, 0x5F};
  b.insert(b.end(), rest, rest + sizeof rest);
  return b;
}

// 100 frames of 8-bit mono at 8000 Hz, then a LIST chunk of a type libsndfile does not read
// (0xFFFFFFFF) whose first word is 0xFFFFFFF8: libsndfile's list walk spins on it for minutes.
constexpr uint8_t kSample = 0x90;
Bytes WavWithASpinningList() {
  Bytes wav = PcmWav(1, 8000, 8, Bytes(100, kSample));
  const uint8_t list[] = {'L', 'I', 'S', 'T', 12, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0};
  wav.insert(wav.end(), list, list + sizeof list);
  PutLE32(&wav[4], uint32_t(wav.size() - 8));
  return wav;
}

class HostileImportTest : public EditEngineTest, public ::testing::WithParamInterface<HostileInput> {};

TEST_P(HostileImportTest, RefusedWithNothingChangedOrConvertedIntoAWholeCopy) {
  alarm(30);  // a reader that spins ends the test instead of leaving it waiting
  const HostileInput& input = GetParam();
  std::string path = dir / input.fileName;
  WriteFileBytes(path, input.bytes);
  std::string workingBefore = TestDocument().WorkingFilePath;
  Bytes workingBytes = ReadFileBytes(workingBefore);
  std::vector<std::string> namesBefore = dir.Names();

  OpenQuestions questions;
  questions.multiChunk = [](int, bool) { return int(MultiChunkDoNotLoad); };
  questions.import = [](const ImportSource&, ImportChoice&) { return true; };
  questions.refuse = [](ImportCheck, const ImportSource&) {};
  questions.progress = [](int) { return true; };
  ErrorCode result = OpenSoundFileWith(path, questions);

  EXPECT_EQ(ReadFileBytes(path), input.bytes) << "the opened file is only read";
  if (TestDocument().WorkingFilePath == workingBefore) {
    // Refused: the working file and the directory are as they were.
    EXPECT_NE(result, ErrorCode::None);
    EXPECT_EQ(ReadFileBytes(workingBefore), workingBytes);
    EXPECT_EQ(dir.Names(), namesBefore);
    return;
  }
  // Converted: a 44-byte PCM WAV whose lengths are the file's and which holds whole frames;
  // The densest encoding an AU file can hold packs a sample in 2 bits, so the copy's 16-bit
  // samples take at most 8 times the input's bytes.
  ASSERT_EQ(result, ErrorCode::None);
  Bytes copy = ReadFileBytes(TestDocument().WorkingFilePath);
  ASSERT_GE(copy.size(), 44u);
  uint32_t data = GetLE32(copy.data() + 40);
  uint32_t frameBytes = GetLE16(copy.data() + 32);
  EXPECT_EQ(GetLE32(copy.data() + 4), copy.size() - 8);
  EXPECT_EQ(44 + data + (data & 1), copy.size());
  ASSERT_GT(frameBytes, 0u);
  EXPECT_EQ(data % frameBytes, 0u);
  EXPECT_LE(data, input.bytes.size() * 8);
}

INSTANTIATE_TEST_SUITE_P(Inputs, HostileImportTest,
                         ::testing::Values(HostileInput{"AuOffsetOverflow", "planted.au", AuOffsetOverflow()},
                                           HostileInput{"AuOffsetOverflowAsWav", "planted.wav", AuOffsetOverflow()},
                                           HostileInput{"SpinningList", "take.wav", WavWithASpinningList()}),
                         [](const auto& info) { return std::string(info.param.name); });

// The list is passed over: the file opens as the sound it holds, every sample as it was.
TEST_F(EditEngineTest, AListThatLibsndfileSpinsOnIsPassedOverAndTheSoundOpens) {
  alarm(30);
  std::string path = dir / "take.wav";
  WriteFileBytes(path, WavWithASpinningList());
  OpenQuestions questions;
  questions.import = [](const ImportSource&, ImportChoice&) { return true; };
  questions.refuse = [](ImportCheck, const ImportSource&) { ADD_FAILURE() << "refused"; };
  ASSERT_EQ(OpenSoundFileWith(path, questions), ErrorCode::None);
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 100);
  Bytes copy = ReadFileBytes(TestDocument().WorkingFilePath);
  ASSERT_EQ(copy.size(), 144u);
  EXPECT_EQ(Bytes(copy.begin() + 44, copy.end()), Bytes(100, kSample));
}

}  // namespace
