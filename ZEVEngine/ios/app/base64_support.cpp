/*
 * Turns bytes into Base64 text through the engine's encoder, and text back into bytes with a
 * decoder of its own that tolerates foreign characters.
 */
#include "ZEVEngine/ios/app/base64_support.h"

#include "ZEVEngine/native/tools/encoding/base64.h"

namespace host {

namespace {

// The value of an alphabet character, or -1.
int32_t valueOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string base64StringFromData(const void* data, uint32_t length) {
    if (!data || length == 0) return "";
    std::string text(base64::getEncodedLength(length), '\0');
    // The string starts at the computed length and is then cut to what the encoder reports.
    text.resize(base64::encode(data, length, text.data(), static_cast<uint32_t>(text.size())));
    return text;
}

std::optional<std::vector<uint8_t>> base64DataFromString(const std::string& text) {
    std::vector<uint8_t> bytes;
    uint32_t group = 0;
    int32_t count = 0;
    for (unsigned char c : text) {
        const int32_t value = valueOf(c);
        if (value < 0) continue;
        // Six bits per character: "TWFu" is 19, 22, 5, 46, which makes 0x4D616E, the bytes of
        // "Man".
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++count == 4) {
            bytes.push_back(static_cast<uint8_t>(group >> 16));
            bytes.push_back(static_cast<uint8_t>(group >> 8));
            bytes.push_back(static_cast<uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    // Two characters hold 12 bits, of which the low 4 are filler: "TQ" gives 1232, and 1232 >> 4
    // is 77, "M".
    if (count == 2) bytes.push_back(static_cast<uint8_t>(group >> 4));
    if (count == 3) {
        bytes.push_back(static_cast<uint8_t>(group >> 10));
        bytes.push_back(static_cast<uint8_t>(group >> 2));
    }
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

}  // namespace host
