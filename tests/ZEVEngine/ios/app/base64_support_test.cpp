/*
 * Checks the base64 encoder against fixed pairs and the decoder against wrapped, unpadded and
 * unusable text. The decoding test feeds on the encoder's output, so it also holds the two to a
 * common alphabet and padding.
 */
#include "ZEVEngine/ios/app/base64_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Base64SupportTest, EncodesWithPadding) {
    struct Case {
        std::string data;
        const char* text;
    } cases[] = {{"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {std::string("\xff\xfe\x00", 3), "//4A"}};
    // The length goes in separately because the last case ends in a zero byte, which a C string
    // would lose.
    for (const Case& c : cases) {
        EXPECT_EQ(host::base64StringFromData(c.data.data(), static_cast<uint32_t>(c.data.size())), c.text) << c.text;
    }
}

TEST(Base64SupportTest, DecodingSkipsWhatIsOutsideTheAlphabet) {
    std::string data;
    // Steps of 7 modulo 256 give 200 different byte values, zero and values above 127 among them.
    for (int i = 0; i < 200; ++i) data += static_cast<char>(i * 7);
    const std::string text = host::base64StringFromData(data.data(), static_cast<uint32_t>(data.size()));
    std::string wrapped;
    for (size_t i = 0; i < text.size(); i += 76) wrapped += text.substr(i, 76) + "\r\n";
    EXPECT_EQ(host::base64DataFromString(wrapped), bytesOf(data));
    EXPECT_EQ(host::base64DataFromString(text), bytesOf(data));

    struct Case {
        const char* text;
        std::optional<std::vector<uint8_t>> bytes;
    } cases[] = {
        {"====", std::nullopt},
        {"", std::nullopt},
        {"T", std::nullopt},           // a last group of one gives nothing
        {"TQ", bytesOf("M")},          // of two, one byte
        {"TWE", bytesOf("Ma")},        // of three, two
        {"T W\tF\nu", bytesOf("Man")},
        {"TW\xc3\xa9" "Fu", bytesOf("Man")},  // a character without an ASCII form is skipped too
    };
    // Text that yields no byte has to give nullopt, not an empty vector.
    for (const Case& c : cases) EXPECT_EQ(host::base64DataFromString(c.text), c.bytes) << c.text;
}

}  // namespace
