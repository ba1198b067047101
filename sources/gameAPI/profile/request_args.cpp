/*
 * Appends flag and integer arguments to a request as raw bytes; shifting, not copying memory,
 * keeps the byte order the same on any device.
 */
#include "sources/gameAPI/profile/request_args.h"

namespace gameAPI::profile {

void addByteFlag(KeyValues& args, const char* key) {
    const uint8_t one = 1;
    addKeyValueData(args, key, &one, 1);
}

void addInt32(KeyValues& args, const char* key, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    addKeyValueData(args, key, bytes, sizeof(bytes));
}

}  // namespace gameAPI::profile
