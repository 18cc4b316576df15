/*
 * Checks that AcquireCopyBuffer picks the largest of a falling series of sizes that the memory
 * limit allows, and records buffer and size in Session until ReleaseCopyBuffer. The limit and a
 * held buffer would outlast a test, so TearDown undoes both.
 */
#include "soundfile/copy_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "session/session_state.h"

namespace {

class CopyBufferTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSessionState(); }
  void TearDown() override {
    ReleaseCopyBuffer();
    SetCopyBufferMemoryLimit(SIZE_MAX);
  }
};

TEST_F(CopyBufferTest, TakesTheLargestSizeThatFits) {
  // 65534 is one byte short of the top size, so the next, 65535 / 2 = 32767, is taken; 20000 falls
  // further, to 16383.
  struct Case { size_t free; uint32_t size; } cases[] = {
      {SIZE_MAX, 65535}, {65535, 65535}, {65534, 32767}, {20000, 16383}, {1023, 1023}, {1022, 511}, {511, 511},
  };
  for (const auto& c : cases) {
    SetCopyBufferMemoryLimit(c.free);
    uint8_t* buffer = nullptr;
    EXPECT_EQ(AcquireCopyBuffer(buffer), c.size) << c.free;
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Session.CopyBuffer, buffer);
    EXPECT_EQ(Session.CopyBufferSize, c.size);
    buffer[c.size - 1] = 0x5A;  // the whole size is usable (ASan checks)
    ReleaseCopyBuffer();
    EXPECT_EQ(Session.CopyBuffer, nullptr);
    EXPECT_EQ(Session.CopyBufferSize, 0u);
  }
}

TEST_F(CopyBufferTest, NothingBelow511Bytes) {
  SetCopyBufferMemoryLimit(510);
  // Starts non-null, so the null below must come from the failed call.
  uint8_t* buffer = reinterpret_cast<uint8_t*>(&buffer);
  EXPECT_EQ(AcquireCopyBuffer(buffer), 0u);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(Session.CopyBuffer, nullptr);
}

TEST_F(CopyBufferTest, AHeldBufferIsHandedOutAgain) {
  uint8_t* first = nullptr;
  uint8_t* second = nullptr;
  EXPECT_EQ(AcquireCopyBuffer(first), 65535u);
  // A limit of 0 rules out a new buffer, so the second call can succeed only with the held one.
  SetCopyBufferMemoryLimit(0);
  EXPECT_EQ(AcquireCopyBuffer(second), 65535u);
  EXPECT_EQ(first, second);
}

}  // namespace
