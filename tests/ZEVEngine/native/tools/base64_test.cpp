/*
 * Checks base64 encoding and decoding on known pairs, on input that breaks off, and on refused
 * arguments. Both helpers ask the library for the buffer size first, pass that buffer on, and trim
 * it to the count the call returns.
 */
#include "ZEVEngine/native/tools/encoding/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/assertion_capture.h"

namespace {

std::string encoded(const std::string& data) {
    std::string out(base64::getEncodedLength(static_cast<uint32_t>(data.size())), '?');
    uint32_t n = base64::encode(data.data(), static_cast<uint32_t>(data.size()), out.data(),
                                static_cast<uint32_t>(out.size()));
    out.resize(n);
    return out;
}

// The length is computed from the text alone, so it can exceed the real result when there is
// padding; the returned count decides what is kept.
std::string decoded(const std::string& text) {
    std::string out(base64::getDecodedLength(static_cast<uint32_t>(text.size())), '?');
    uint32_t n = base64::decode(text.data(), static_cast<uint32_t>(text.size()), out.data(),
                                static_cast<uint32_t>(out.size()));
    out.resize(n);
    return out;
}

TEST(Base64Test, Rfc4648Vectors) {
    // For "f" (01100110) the first six bits give 25, 'Z', and the other two, filled up with zeros,
    // give 32, 'g'; two padding signs complete the group.
    const std::pair<std::string, std::string> vectors[] = {
        {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [data, text] : vectors) {
        EXPECT_EQ(encoded(data), text);
        EXPECT_EQ(decoded(text), data);
    }
    // 256 bytes are 85 groups of three and one byte over, so this covers each byte value as well
    // as padding.
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    EXPECT_EQ(decoded(encoded(all)), all);
}

TEST(Base64Test, DecodingStopsAtPaddingOrForeignCharacter) {
    EXPECT_EQ(decoded("AA=="), std::string(1, '\0'));
    EXPECT_EQ(decoded("Zm8="), "fo");
    // 'Z' and 'm' carry twelve bits: eight make 'f' and the four left over are dropped.
    EXPECT_EQ(decoded("Zm*v"), "f");
    // Decoding does not resume after the foreign character, so the valid last group is lost too.
    EXPECT_EQ(decoded("Zm9vZm*vZm9v"), "foof");
    EXPECT_EQ(decoded("=m9v"), "");
}

TEST(Base64Test, RefusesBadArguments) {
    support::AssertionCapture asserts;
    char out[8] = {'x'};
    EXPECT_EQ(base64::getDecodedLength(5), 0u);
    EXPECT_EQ(base64::decode("Zm9vY", 5, out, sizeof(out)), 0u);
    // Three bytes need four characters, one more than offered; below, four characters decode to
    // three bytes but only two fit. The untouched 'x' shows that no refused call wrote to the
    // start of the buffer.
    EXPECT_EQ(base64::encode("abc", 3, out, 3), 0u);
    EXPECT_EQ(base64::decode("Zm9v", 4, out, 2), 0u);
    EXPECT_EQ(out[0], 'x');
    EXPECT_EQ(asserts.take(), (std::vector<std::string>{
                                  "!(base64len % 4)",
                                  "!(base64len % 4)",
                                  "data && dataSize && resBuffer && resBufferSize >= base64_encoded_len(dataSize)",
                                  "data && dataSize && resBuffer && resBufferSize >= base64_decoded_len(dataSize)",
                              }));
}

}  // namespace
