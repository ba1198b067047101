/*
 * Checks checksums, name generation, small text helpers, the network statistics line and the
 * random number ranges. The checksum tests compare against published vectors, while the name test
 * works relative to a counter that lives on between calls. The random test can only check bounds,
 * since its values differ from draw to draw.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ZEVEngine/native/math/math_common.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

TEST(ChecksumTest, Crc32MatchesTheStandardVectors) {
    EXPECT_EQ(getCRC32("123456789", 9), 0xcbf43926u);
    EXPECT_EQ(getCRC32("", 0), 0u);
    // Eight hex digits and the terminator. The empty input shows that leading zeros are kept, so
    // the text has the same length for small values.
    char text[9];
    getCRC32String("123456789", 9, text);
    EXPECT_STREQ(text, "cbf43926");
    getCRC32String("", 0, text);
    EXPECT_STREQ(text, "00000000");
}

TEST(ChecksumTest, Md5MatchesRfc1321) {
    struct Case {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        // 32 hex digits and the terminator.
        char text[33];
        getMD5String(c.input, static_cast<int32_t>(std::strlen(c.input)), text);
        EXPECT_STREQ(text, c.digest) << c.input;
    }
}

TEST(ToolsTest, UniqueNamesCountAcrossPrefixes) {
    std::string first = generateUniqueName("_tex_");
    ASSERT_EQ(first.rfind("_tex_", 0), 0u);
    // The counter's value depends on what ran earlier in the process, so it is read from the first
    // name, after the five characters of "_tex_", and the later names are expected relative to it.
    int counter = std::stoi(first.substr(5));
    EXPECT_EQ(std::string(generateUniqueName("_mat_")), "_mat_" + std::to_string(counter + 1));
    EXPECT_EQ(std::string(generateUniqueName(nullptr)), "_noname_" + std::to_string(counter + 2));
    // A prefix of 31 characters is replaced by "_noname_", just like a null one, and still uses up
    // a number; 30 characters is the longest that is kept.
    EXPECT_EQ(std::string(generateUniqueName(std::string(31, 'p').c_str())), "_noname_" + std::to_string(counter + 3));
    EXPECT_EQ(std::string(generateUniqueName(std::string(30, 'p').c_str())),
              std::string(30, 'p') + std::to_string(counter + 4));
}

TEST(ToolsTest, TextHelpers) {
    const char* path = "dir.v2/file.tar.gz";
    // The search starts at ".v2/file.tar.gz" and must pass two dots to reach the last one. Without
    // a dot the same pointer comes back, so callers cannot take null as the sign for "not found".
    EXPECT_STREQ(findLastDot(std::strchr(path, '.')), ".gz");
    const char* noDot = "name";
    EXPECT_EQ(findLastDot(noDot), noDot);
    EXPECT_EQ(findLastDot(nullptr), nullptr);

    char buffer[5];
    // Five bytes hold four characters, because the last one is kept for the terminator.
    safeStrncpy(buffer, "abcdefgh", sizeof(buffer));
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_STREQ(getPlatformName(), "ios");
    EXPECT_STREQ(getTabletPlatformName(), "ios_ipad");
}

TEST(ToolsTest, NetworkStatsText) {
    char text[kNetworkStatsTextSize] = {};
    // With default stats the line ends after the result, and even the network code is left out.
    formatNetworkStats(text, 0, 0, TransferStats{});
    EXPECT_STREQ(text, "result|0");

    // The leading true brings in the detailed part. The nine values all differ, so two swapped
    // fields would show in the text.
    TransferStats stats{true, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    char full[kNetworkStatsTextSize] = {};
    formatNetworkStats(full, 1, 28, stats);
    EXPECT_STREQ(full,
                 "result|1|network_code|28|ns_lookup|1|ns_connect|2|ns_app_connect|3|ns_pre_transfer|4|"
                 "ns_start_transfer|5|ns_end_transfer|6|ns_total|7|ns_download|8|ns_upload|9");
}

TEST(ToolsTest, RandomNumbersStayInRange) {
    for (int i = 0; i < 200; ++i) {
        // Equal bounds leave a single possible value; in the next range both -2 and 3 are allowed
        // results.
        EXPECT_EQ(math::getRandomInt(5, 5), 5);
        int32_t v = math::getRandomInt(-2, 3);
        EXPECT_TRUE(v >= -2 && v <= 3);
        float f = math::getRandom01();
        EXPECT_TRUE(f >= 0.0f && f <= 1.0f);
        float g = math::getRandomFloat(2.0f, 4.0f);
        EXPECT_TRUE(g >= 2.0f && g <= 4.0f);
    }
}

}  // namespace
