/*
 * Checks the XOR scrambler, whose output is nine bytes longer than its input: eight hex digits of
 * a checksum and a zero byte stand before the payload. Decrypting verifies that checksum and
 * returns null on a mismatch. The two helpers wrap the calls, free the returned blocks and check
 * the zero bytes that follow the data.
 */
#include "ZEVEngine/native/tools/encryption/encryption.h"

#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/core/prerequisites.h"
#include "tests/support/log_capture.h"

namespace {

std::string scrambled(const std::string& data, uint32_t key) {
    uint32_t length = 0;
    uint8_t* block = xorEncryptCRC32(data.data(), static_cast<uint32_t>(data.size()), key, &length);
    // The terminator lies just past the reported length and is not counted in it.
    EXPECT_EQ(block[length], 0);
    std::string result(reinterpret_cast<char*>(block), length);
    zev_free(block);
    return result;
}

std::string unscrambled(const std::string& data, uint32_t key) {
    uint32_t length = 0;
    uint8_t* block = xorDecryptCRC32(data.data(), static_cast<uint32_t>(data.size()), key, &length);
    if (!block) return "<null>";
    std::string result(reinterpret_cast<char*>(block), length);
    // The plain text is nine bytes shorter than the scrambled block; that freed tail must be
    // zeroed, not left with old bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block) + length, 9), std::string(9, '\0'));
    zev_free(block);
    return result;
}

TEST(ScramblerTest, RoundTripsForEachKeyPattern) {
    const std::string payload = "{\"text\":\"hello\",\"n\":12345}";
    // Covers zero, keys that fit in one, two and four bytes, and all bits set.
    for (uint32_t key : {0u, 0x5Au, 0xA55Au, 0x12345678u, 0xFFFFFFFFu}) {
        std::string s = scrambled(payload, key);
        ASSERT_EQ(s.size(), payload.size() + 9);
        EXPECT_EQ(unscrambled(s, key), payload) << key;
    }
}

TEST(ScramblerTest, KeyBytesFollowTheKeySize) {
    const std::string zeros(12, '\0');
    // Key 0 changes nothing, so XORing another result with this one leaves just the key bytes.
    std::string plain = scrambled(zeros, 0);
    struct Case {
        uint32_t key;
        uint8_t expected[4];
    } cases[] = {
        {0x5A, {0x5A, 0x5A, 0x5A, 0x5A}},
        {0xA55A, {0x5A, 0xA5, 0x5A, 0xA5}},
        {0x12345678, {0x78, 0x56, 0x34, 0x12}},
    };
    for (const auto& c : cases) {
        std::string s = scrambled(zeros, c.key);
        for (size_t i = 0; i < s.size(); ++i)
            EXPECT_EQ(uint8_t(s[i] ^ plain[i]), c.expected[i % 4]) << c.key << " at " << i;
    }
    EXPECT_EQ(plain.substr(0, 9), std::string("7bd5c66f") + '\0');
}

TEST(ScramblerTest, WrongKeyOrFlippedByteIsRefused) {
    const std::string payload = "offline state";
    std::string s = scrambled(payload, 0x12345678);
    support::LogCapture logCapture;
    logCapture.start();
    // The keys differ in one bit of the low byte, which already alters the first checksum digit.
    EXPECT_EQ(unscrambled(s, 0x12345679), "<null>");
    // The loop runs over the whole block, so damage to the digits, the zero byte or the payload
    // must each be noticed.
    for (size_t i = 0; i < s.size(); ++i) {
        std::string broken = s;
        broken[i] ^= 0x01;
        EXPECT_EQ(unscrambled(broken, 0x12345678), "<null>") << "flipped byte " << i;
    }
    std::string out = logCapture.take();
    EXPECT_NE(out.find("Fail to decrypt buffer! Data is not valid!\n"), std::string::npos);
}

TEST(ScramblerTest, EmptyPayload) {
    std::string s = scrambled("", 0);
    EXPECT_EQ(s, std::string("00000000") + '\0');
    // An empty payload can be scrambled into a bare header, but decrypting refuses it, so the
    // round trip needs at least one byte.
    EXPECT_EQ(unscrambled(s, 0), "<null>");
}

}  // namespace
