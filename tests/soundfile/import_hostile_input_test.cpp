// Inputs that broke a reader below the program (see tests/fuzz/README): opening them through
// File > Open's path must end in a refusal that changes nothing, or in a copy the program
// itself would write, never in a crash.
#include <gtest/gtest.h>

#include <string>

#include "edit/open_sound_file.h"
#include "platform/bytes.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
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

class HostileImportTest : public EditEngineTest, public ::testing::WithParamInterface<HostileInput> {};

TEST_P(HostileImportTest, RefusedWithNothingChangedOrConvertedIntoAWholeCopy) {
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
                                           HostileInput{"AuOffsetOverflowAsWav", "planted.wav", AuOffsetOverflow()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
