/*
 * Turns an account payload into its stored form and back: encode puts a 33-byte MD5 header before
 * the payload and scrambles both, decode undoes the chain and checks the header.
 */
#include "ZEVEngine/native/common/account_file.h"

#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/tools/tools.h"

namespace account_file {

uint8_t* encode(const void* payload, uint32_t length, uint32_t* outLength) {
    const uint32_t total = length + kHeaderSize;
    auto* bytes = static_cast<uint8_t*>(zev_malloc(total));
    if (!bytes) return nullptr;
    std::memset(bytes, 0, kHeaderSize);
    char md5[33];
    getMD5String(payload, static_cast<int32_t>(length), md5);
    std::memcpy(bytes, md5, 32);
    if (length) std::memcpy(bytes + kHeaderSize, payload, length);
    bytes[0] ^= kChainKey;
    for (uint32_t i = 1; i < total; ++i) bytes[i] ^= bytes[i - 1];
    if (outLength) *outLength = total;
    return bytes;
}

DecodeResult decode(uint8_t* bytes, uint32_t length) {
    if (!bytes || length < kMinStoredSize) return drCorrupt;
    // Runs from the last byte down, because each step needs the byte before it still in its stored
    // form; going up would use already restored bytes.
    for (uint32_t i = length - 1; i >= 1; --i) bytes[i] ^= bytes[i - 1];
    bytes[0] ^= kChainKey;
    char md5[33];
    getMD5String(bytes + kHeaderSize, static_cast<int32_t>(length - kHeaderSize), md5);
    if (std::memcmp(bytes, md5, kHeaderSize) != 0) return drBadChecksum;
    return drOk;
}

}  // namespace account_file
