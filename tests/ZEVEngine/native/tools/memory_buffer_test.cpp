/*
 * Checks how MemoryBuffer grows, moves its position, and refuses misuse under its different flags.
 * Reads and writes start at the position and advance it, while the size is that of the whole
 * block. With fAutoGrow a write or a move past the end enlarges the block. Otherwise the call
 * returns false, and fSafeMode decides whether an assertion is raised as well.
 */
#include "ZEVEngine/native/tools/MemoryBuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "tests/support/assertion_capture.h"

namespace {

TEST(MemoryBufferTest, GrowsByTheGrowthRule) {
    MemoryBuffer buffer(MemoryBuffer::fAutoGrow);
    std::vector<uint8_t> bytes(5000, 0x5A);
    ASSERT_TRUE(buffer.write(bytes.data(), 10));
    // An empty buffer grows to the needed 10 bytes plus 1024. The next write needs 2010, and
    // doubling 1034 to 2068 covers that.
    EXPECT_EQ(buffer.getSize(), 1034u);
    EXPECT_EQ(buffer.getPosition(), 10u);
    ASSERT_TRUE(buffer.write(bytes.data(), 2000));
    EXPECT_EQ(buffer.getSize(), 2068u);

    uint32_t length = 0;
    uint8_t* block = buffer.detach(&length);
    ASSERT_NE(block, nullptr);
    // The length handed out is the position, meaning the bytes written, and not the 2068
    // allocated. The caller now owns the block and must free it, while the buffer falls back to
    // its empty state.
    EXPECT_EQ(length, 2010u);
    EXPECT_EQ(block[2009], 0x5A);
    zev_free(block);
    EXPECT_EQ(buffer.getData(), nullptr);
    EXPECT_EQ(buffer.getSize(), 0u);
    EXPECT_EQ(buffer.getPosition(), 0u);
    EXPECT_FALSE(buffer.hasFlag(MemoryBuffer::fOwnsBuffer));

    MemoryBuffer big(MemoryBuffer::fAutoGrow);
    ASSERT_TRUE(big.allocate(1034));
    ASSERT_TRUE(big.write(bytes.data(), 5000));
    // Twice 1034 would not reach 5000, so the new size is the needed 5000 plus the old 1034.
    EXPECT_EQ(big.getSize(), 6034u);
    EXPECT_EQ(big.getPosition(), 5000u);
}

TEST(MemoryBufferTest, SetPositionGrowsOrRefuses) {
    MemoryBuffer growing(MemoryBuffer::fAutoGrow);
    EXPECT_TRUE(growing.setPosition(100));
    EXPECT_EQ(growing.getSize(), 1124u);

    support::AssertionCapture asserts;
    MemoryBuffer fixed(MemoryBuffer::fSafeMode);
    ASSERT_TRUE(fixed.allocate(8));
    // A position equal to the size is valid and means the end; 9 is the first one refused, and a
    // refused move leaves the position where it was.
    EXPECT_TRUE(fixed.setPosition(8));
    EXPECT_TRUE(fixed.isEnd());
    EXPECT_FALSE(fixed.setPosition(9));
    EXPECT_EQ(fixed.getPosition(), 8u);
    EXPECT_TRUE(fixed.setPosition(0));
    EXPECT_FALSE(fixed.movePosition(-1));
    EXPECT_EQ(fixed.getPosition(), 0u);
    EXPECT_TRUE(asserts.take().empty());
}

TEST(MemoryBufferTest, ReadOnlySafeBufferRefusesSilently) {
    support::AssertionCapture asserts;
    const uint8_t data[4] = {1, 2, 3, 4};
    MemoryBuffer buffer(MemoryBuffer::fReadOnly | MemoryBuffer::fSafeMode);
    // fReadOnly blocks write but not assign, which is how such a buffer gets its content.
    ASSERT_TRUE(buffer.assign(data, sizeof(data)));
    EXPECT_FALSE(buffer.write(data, 1));

    uint8_t out[4] = {};
    EXPECT_TRUE(buffer.read(out, 3));
    EXPECT_EQ(out[2], 3);
    // One byte is left and two are asked for: the read is refused as a whole, with no partial
    // advance. The peek then sees that last byte, 4, without moving.
    EXPECT_FALSE(buffer.read(out, 2));
    EXPECT_EQ(buffer.getPosition(), 3u);
    EXPECT_TRUE(buffer.peek(out, 1));
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(buffer.getPosition(), 3u);
    EXPECT_TRUE(asserts.take().empty());
    EXPECT_FALSE(buffer.assign(nullptr, 4));
    EXPECT_TRUE(asserts.take().empty());
}

TEST(MemoryBufferTest, StrictBufferAssertsOnEveryMisuse) {
    support::AssertionCapture asserts;
    MemoryBuffer buffer(0);
    ASSERT_TRUE(buffer.allocate(4));
    uint8_t bytes[8] = {};
    // Fills the buffer so that the position stands at 4, the end, from where each call below is
    // out of bounds or invalid: moving by -5, for example, would lead to -1. The assertions are
    // expected in the order of the calls.
    ASSERT_TRUE(buffer.write(bytes, 4));

    EXPECT_FALSE(buffer.write(bytes, 1));
    EXPECT_FALSE(buffer.setPosition(5));
    EXPECT_FALSE(buffer.movePosition(-5));
    EXPECT_FALSE(buffer.read(bytes, 1));
    EXPECT_FALSE(buffer.assign(bytes, 0));
    EXPECT_EQ(asserts.take(), (std::vector<std::string>{
                                         "(newPos <= mSize && mBuffer) || hasFlag(fSafeMode)",
                                         "pos <= mSize || hasFlag(fSafeMode)",
                                         "newPos >= 0 || hasFlag(fSafeMode)",
                                         "(mPos + size <= mSize && mBuffer) || hasFlag(fSafeMode)",
                                         "hasFlag(fSafeMode)",
                                     }));

    // This buffer has no memory either, yet only the read-only assertion appears, so that check
    // comes first and ends the call.
    MemoryBuffer readOnly(MemoryBuffer::fReadOnly);
    EXPECT_FALSE(readOnly.write(bytes, 1));
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"!hasFlag(fReadOnly) || hasFlag(fSafeMode)"});
}

TEST(MemoryBufferTest, ResetZeroesAndKeepsTheBytes) {
    MemoryBuffer buffer(MemoryBuffer::fSafeMode);
    const uint8_t data[3] = {7, 8, 9};
    ASSERT_TRUE(buffer.assign(data, 3));
    ASSERT_TRUE(buffer.setPosition(2));
    // With false only the position returns to the start; the bytes are cleared only when true is
    // passed.
    EXPECT_TRUE(buffer.reset(false));
    EXPECT_EQ(buffer.getPosition(), 0u);
    EXPECT_EQ(buffer.getData()[1], 8);
    EXPECT_TRUE(buffer.reset(true));
    EXPECT_EQ(buffer.getData()[1], 0);
}

}  // namespace
