/*
 * Checks the unpacking of "zeva" containers and the plain LZO routine. Containers come either from
 * the test packer, for round trips, or from a handmade header, for refusals. The unpacked helper
 * turns a null result into a marker text, so both outcomes can be compared as strings. Which check
 * refused a container is then read from the captured log.
 */
#include "ZEVEngine/native/tools/compression/compression.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <string>
#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "tests/support/zeva_pack.h"
#include "tests/support/log_capture.h"

namespace {

using support::packZeva;

// Builds the four letters, the size with its low byte first, and one payload byte, so the
// container is not refused for being too short. 104857600 is 0x06400000 and is stored as 00 00 40
// 06.
std::vector<uint8_t> header(uint32_t size) {
    return {'z', 'e', 'v', 'a', uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24), 0x11};
}

// Without a length pointer a successful result would come out as an empty string, so calls that
// omit it suit only containers expected to be refused. The returned block belongs to the caller
// and goes back through zev_free.
std::string unpacked(std::vector<uint8_t> packed, uint32_t* length = nullptr) {
    uint8_t* block = zeva_decompress(packed.data(), static_cast<uint32_t>(packed.size()), length);
    if (!block) return "<null>";
    std::string result(reinterpret_cast<char*>(block), length ? *length : 0);
    zev_free(block);
    return result;
}

TEST(ZevaTest, UnpacksWhatThePackerMade) {
    std::string data;
    // The repetitive text guarantees that packing has something to gain, which the size comparison
    // below relies on.
    for (int i = 0; i < 2000; ++i) data += "function f" + std::to_string(i % 37) + "() return " + std::to_string(i) + " end\n";
    std::vector<uint8_t> packed = packZeva(data);
    EXPECT_TRUE(zeva_isPacked(packed.data(), static_cast<uint32_t>(packed.size())));
    EXPECT_LT(packed.size(), data.size());
    uint32_t length = 0;
    EXPECT_EQ(unpacked(packed, &length), data);
    EXPECT_EQ(length, data.size());

    std::string one = "x";
    uint32_t oneLength = 0;
    EXPECT_EQ(unpacked(packZeva(one), &oneLength), one);
}

TEST(ZevaTest, RefusesBadContainers) {
    support::LogCapture logCapture;
    logCapture.start();
    // In turn: five bytes in all, a wrong fourth letter, a size of zero, a size one above the
    // limit, and a complete header with no payload.
    EXPECT_EQ(unpacked({'z', 'e', 'v', 'a', 1}), "<null>");
    EXPECT_EQ(unpacked({'z', 'e', 'v', 'x', 1, 0, 0, 0, 1}), "<null>");
    EXPECT_EQ(unpacked(header(0)), "<null>");
    EXPECT_EQ(unpacked(header(104857601)), "<null>");
    EXPECT_EQ(unpacked({'z', 'e', 'v', 'a', 1, 0, 0, 0}), "<null>");
    std::string out = logCapture.take();
    EXPECT_NE(out.find("Fail to decompress ZEVA archive, data is too small!\n"), std::string::npos);
    EXPECT_NE(out.find("Fail to decompress ZEVA archive, header is invalid!\n"), std::string::npos);
    EXPECT_NE(out.find("Fail to decompress ZEVA archive, uncompressed size is invalid (104857601)!\n"),
              std::string::npos);
    EXPECT_FALSE(zeva_isPacked("zev", 3));
    EXPECT_FALSE(zeva_isPacked(nullptr, 8));
}

TEST(ZevaTest, SizeLimitIsInclusiveAndBrokenDataFails) {
    support::LogCapture logCapture;
    logCapture.start();
    // The largest size passes the header checks and reaches the decompressor, which rejects the junk payload.
    EXPECT_EQ(unpacked(header(104857600)), "<null>");
    std::vector<uint8_t> packed = packZeva(std::string(300, 'q'));
    // Cutting two bytes leaves the header intact but damages the end of the LZO stream, so the
    // failure has to come from the decompressor.
    packed.resize(packed.size() - 2);
    EXPECT_EQ(unpacked(packed), "<null>");
    std::string out = logCapture.take();
    EXPECT_EQ(out.find("uncompressed size is invalid"), std::string::npos);
    EXPECT_NE(out.find("Fail to decompress LZO data, res is '"), std::string::npos);
}

TEST(ZevaTest, LzoDecompressGuessesTheSize) {
    std::string data(100, 'a');
    // LZO can enlarge its input; the usual bound for 100 bytes is 100 + 100/16 + 64 + 3 = 173, so
    // 200 is enough.
    std::vector<uint8_t> compressed(200);
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint length = compressed.size();
    ASSERT_EQ(lzo1x_1_compress(reinterpret_cast<const uint8_t*>(data.data()), data.size(), compressed.data(), &length,
                               work.data()),
              LZO_E_OK);
    support::LogCapture logCapture;
    logCapture.start();
    // A size other than zero is taken as given: 10 bytes cannot hold the 100, and the call fails
    // instead of trying a larger block.
    uint32_t tooSmall = 10;
    EXPECT_EQ(lzo_decompress(compressed.data(), static_cast<uint32_t>(length), &tooSmall), nullptr);
    logCapture.take();
    // Zero asks the routine to find a fitting size itself; on success the variable holds the real
    // length, here 100.
    uint32_t size = 0;
    uint8_t* block = lzo_decompress(compressed.data(), static_cast<uint32_t>(length), &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), data);
    zev_free(block);
    EXPECT_EQ(lzo_decompress(nullptr, 4), nullptr);
}

}  // namespace
