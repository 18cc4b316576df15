/*
 * Checks which size AcquireCopyBuffer picks under a memory limit and how long a buffer is held.
 * SetCopyBufferMemoryLimit sets how much memory counts as free; once a buffer is held, a new limit
 * changes nothing until ReleaseCopyBuffer.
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
    // The limit outlasts a test, so it is lifted again here.
    SetCopyBufferMemoryLimit(SIZE_MAX);
  }
};

TEST_F(CopyBufferTest, TakesTheLargestSizeThatFits) {
  // Sizes halve from 2097151 down to 511 until one fits: 2097150 is one byte short, so 1048575 is
  // taken.
  struct Case { size_t free; uint32_t size; } cases[] = {
      {SIZE_MAX, 2097151}, {2097151, 2097151}, {2097150, 1048575}, {65535, 65535}, {65534, 32767}, {20000, 16383}, {1023, 1023}, {1022, 511}, {511, 511},
  };
  for (const auto& c : cases) {
    SetCopyBufferMemoryLimit(c.free);
    uint8_t* buffer = nullptr;
    EXPECT_EQ(AcquireCopyBuffer(buffer), c.size) << c.free;
    ASSERT_NE(buffer, nullptr);
    uint8_t* again = nullptr;
    EXPECT_EQ(AcquireCopyBuffer(again), c.size);  // the buffer held is handed out again
    EXPECT_EQ(again, buffer);
    buffer[c.size - 1] = 0x5A;  // the whole size is usable (ASan checks)
    ReleaseCopyBuffer();
    EXPECT_FALSE(CopyBufferHeld());
  }
}

TEST_F(CopyBufferTest, NothingBelow511Bytes) {
  SetCopyBufferMemoryLimit(510);
  // Starts as a non-null pointer, so the null below must come from the call.
  uint8_t* buffer = reinterpret_cast<uint8_t*>(&buffer);
  EXPECT_EQ(AcquireCopyBuffer(buffer), 0u);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_FALSE(CopyBufferHeld());
}

TEST_F(CopyBufferTest, AHeldBufferIsHandedOutAgain) {
  uint8_t* first = nullptr;
  uint8_t* second = nullptr;
  EXPECT_EQ(AcquireCopyBuffer(first), 2097151u);
  SetCopyBufferMemoryLimit(0);
  EXPECT_EQ(AcquireCopyBuffer(second), 2097151u);
  EXPECT_EQ(first, second);
}

}  // namespace
