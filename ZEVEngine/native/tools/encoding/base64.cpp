/*
 * Converts between bytes and Base64 text in buffers the caller supplies. Both directions check the
 * room through the length helpers first, then work in groups of three bytes and four characters,
 * with the decode table built from the alphabet at compile time. A refused call asserts and
 * answers 0.
 */
#include "ZEVEngine/native/tools/encoding/base64.h"

#include <array>

#include "ZEVEngine/native/core/prerequisites.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Valid values stop at 63, so 0xFF cannot clash with one; "=" maps here too, which lets padding
// and bad characters share one path.
constexpr uint8_t kInvalid = 0xFF;

constexpr std::array<uint8_t, 256> makeDecodeTable() {
    std::array<uint8_t, 256> table{};
    for (auto& v : table) v = kInvalid;
    for (uint8_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<uint8_t, 256> kDecode = makeDecodeTable();

}  // namespace

namespace base64 {

// Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
uint32_t getEncodedLength(uint32_t dataSize) { return (uint32_t(uint64_t(dataSize) + 2) / 3) * 4; }

uint32_t getDecodedLength(uint32_t base64Length) {
    if (base64Length % 4) {
        __zev_assert(__FILE__, __LINE__, "!(base64len % 4)");
        return 0;
    }
    return base64Length / 4 * 3;
}

uint32_t encode(const void* data, uint32_t dataSize, char* resBuffer, uint32_t resBufferSize) {
    if (!(data && dataSize && resBuffer && resBufferSize >= getEncodedLength(dataSize))) {
        __zev_assert(__FILE__, __LINE__,
                     "data && dataSize && resBuffer && resBufferSize >= base64_encoded_len(dataSize)");
        return 0;
    }
    const auto* in = static_cast<const uint8_t*>(data);
    char* out = resBuffer;
    uint32_t i = 0;
    for (; i + 3 <= dataSize; i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indexes: "Man" is 0x4D616E, giving 19, 22,
        // 5, 46, or "TWFu".
        uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        out[0] = kAlphabet[v >> 18];
        out[1] = kAlphabet[(v >> 12) & 63];
        out[2] = kAlphabet[(v >> 6) & 63];
        out[3] = kAlphabet[v & 63];
        out += 4;
    }
    // One or two bytes are left; the missing bits count as zero, so "M" becomes "TQ==" and "Ma"
    // becomes "TWE=".
    if (uint32_t rest = dataSize - i) {
        uint32_t v = uint32_t(in[i]) << 16;
        if (rest == 2) v |= uint32_t(in[i + 1]) << 8;
        out[0] = kAlphabet[v >> 18];
        out[1] = kAlphabet[(v >> 12) & 63];
        out[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out[3] = '=';
        out += 4;
    }
    return static_cast<uint32_t>(out - resBuffer);
}

uint32_t decode(const char* data, uint32_t dataSize, void* resBuffer, uint32_t resBufferSize) {
    const uint32_t decodedLength = getDecodedLength(dataSize);  // a cut length is raised there
    if (dataSize % 4) return 0;
    // The room must cover the unpadded length: "TQ==" needs 3 bytes of buffer although it yields
    // 1.
    if (!(data && dataSize && resBuffer && resBufferSize >= decodedLength)) {
        __zev_assert(__FILE__, __LINE__,
                     "data && dataSize && resBuffer && resBufferSize >= base64_decoded_len(dataSize)");
        return 0;
    }
    const auto* in = reinterpret_cast<const uint8_t*>(data);
    auto* out = static_cast<uint8_t*>(resBuffer);
    uint8_t* const start = out;
    for (uint32_t i = 0; i < dataSize; i += 4) {
        uint8_t a = kDecode[in[i]], b = kDecode[in[i + 1]], c = kDecode[in[i + 2]], d = kDecode[in[i + 3]];
        // Values up to 63 leave the top two bits clear and kInvalid sets them, so one test covers
        // all four characters.
        if (((a | b | c | d) & 0xC0) == 0) {
            uint32_t v = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | d;
            out[0] = static_cast<uint8_t>(v >> 16);
            out[1] = static_cast<uint8_t>(v >> 8);
            out[2] = static_cast<uint8_t>(v);
            out += 3;
            continue;
        }
        // The group holds the end of the input: keep the whole characters before it.
        if (a == kInvalid || b == kInvalid) break;
        *out++ = static_cast<uint8_t>((a << 2) | (b >> 4));
        // Two good characters carry one whole byte and three carry two: "TQ==" stops here after
        // "M", while "TWE=" goes on to add "a".
        if (c == kInvalid) break;
        *out++ = static_cast<uint8_t>((b << 4) | (c >> 2));
        break;
    }
    return static_cast<uint32_t>(out - start);
}

}  // namespace base64
