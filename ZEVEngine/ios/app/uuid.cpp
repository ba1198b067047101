/*
 * Turns 16 random bytes from the kernel, topped up from std::random_device where needed, into
 * version 4 UUID text.
 */
#include "ZEVEngine/ios/app/uuid.h"

#include <sys/random.h>

#include <cstdint>
#include <cstdio>
#include <random>

namespace host {

namespace {

void randomBytes(uint8_t* bytes, size_t count) {
    size_t filled = 0;
    while (filled < count) {
        const ssize_t got = getrandom(bytes + filled, count - filled, 0);
        // An error or an empty answer ends the loop; the bytes still missing come from
        // std::random_device below.
        if (got <= 0) break;
        filled += static_cast<size_t>(got);
    }
    if (filled == count) return;
    std::random_device device;
    for (size_t i = filled; i < count; ++i) bytes[i] = static_cast<uint8_t>(device());
}

}  // namespace

std::string makeUUID() {
    uint8_t b[16];
    randomBytes(b, sizeof(b));
    // The low four bits stay random: 0xAB becomes 0x4B.
    b[6] = static_cast<uint8_t>((b[6] & 0x0f) | 0x40);  // version 4
    b[8] = static_cast<uint8_t>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    // 36 characters and the terminator.
    char text[37];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

}  // namespace host
