/*
 * Puts a header with the payload's CRC-32 text in front of the data and XORs the whole block with
 * the key, or undoes this and checks the CRC. Both directions share xorWithKey, since a second XOR
 * with the same bytes restores the data. Each works in a fresh block that the caller has to
 * release, so the input stays unchanged.
 */
#include "ZEVEngine/native/tools/encryption/encryption.h"

#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

constexpr uint32_t kHeaderSize = 9;

// The mask sets how many low key bytes take turns: 0x1234 gives mask 1, so even positions use 0x34
// and odd ones 0x12.
void xorWithKey(uint8_t* bytes, uint32_t length, uint32_t key) {
    uint32_t mask = key < 256 ? 0 : (key < 65536 ? 1 : 3);
    for (uint32_t i = 0; i < length; ++i) bytes[i] ^= static_cast<uint8_t>(key >> (8 * (i & mask)));
}

}  // namespace

uint8_t* xorEncryptCRC32(const void* data, uint32_t length, uint32_t key, uint32_t* outLength) {
    // The upper bound keeps length + 10 from wrapping around in 32 bits.
    if ((!data && length) || length > UINT32_MAX - kHeaderSize - 1) return nullptr;
    auto* block = static_cast<uint8_t*>(zev_malloc(length + kHeaderSize + 1));
    if (!block) return nullptr;
    std::memset(block, 0, length + kHeaderSize + 1);
    char crc[9];
    getCRC32String(data, static_cast<int32_t>(length), crc);
    std::memcpy(block, crc, 8);
    if (length) std::memcpy(block + kHeaderSize, data, length);
    xorWithKey(block, length + kHeaderSize, key);
    if (outLength) *outLength = length + kHeaderSize;
    return block;
}

uint8_t* xorDecryptCRC32(const void* data, uint32_t length, uint32_t key, uint32_t* outLength) {
    if (!data || length <= kHeaderSize) return nullptr;
    auto* block = static_cast<uint8_t*>(zev_malloc(length));
    if (!block) return nullptr;
    std::memcpy(block, data, length);
    xorWithKey(block, length, key);
    uint32_t payloadLength = length - kHeaderSize;
    char crc[9];
    getCRC32String(block + kHeaderSize, static_cast<int32_t>(payloadLength), crc);
    if (std::memcmp(crc, block, 8) != 0 || block[8] != 0) {
        ZEV_LOG_ERROR("Fail to decrypt buffer! Data is not valid!\n");
        zev_free(block);
        return nullptr;
    }
    // Source and target overlap for payloads longer than 9 bytes, which memcpy does not allow.
    std::memmove(block, block + kHeaderSize, payloadLength);
    std::memset(block + payloadLength, 0, kHeaderSize);
    if (outLength) *outLength = payloadLength;
    return block;
}
