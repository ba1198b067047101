/*
 * Unpacks "zeva" containers and bare LZO1X data into newly allocated blocks. The container path
 * checks the header, undoes the XOR chain in the caller's buffer and passes the payload to
 * lzo_decompress with the header's size as the output capacity.
 */
#include "ZEVEngine/native/tools/compression/compression.h"

#include <lzo/lzo1x.h>

#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

bool lzoReady() {
    // The static runs lzo_init once, at first use, and remembers a failure too.
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

}  // namespace

bool zeva_isPacked(const void* data, uint32_t length) {
    return data && length >= 4 && std::memcmp(data, "zeva", 4) == 0;
}

uint8_t* zeva_decompress(uint8_t* data, uint32_t length, uint32_t* unpackedLength) {
    if (!data || length < kZevaHeaderSize) {
        ZEV_LOG_ERROR("Fail to decompress ZEVA archive, data is too small!\n");
        return nullptr;
    }
    if (!zeva_isPacked(data, length)) {
        ZEV_LOG_ERROR("Fail to decompress ZEVA archive, header is invalid!\n");
        return nullptr;
    }
    uint32_t size = uint32_t(data[4]) | (uint32_t(data[5]) << 8) | (uint32_t(data[6]) << 16) | (uint32_t(data[7]) << 24);
    if (size == 0) return nullptr;
    if (size > kZevaMaxUnpackedSize) {
        ZEV_LOG_ERROR("Fail to decompress ZEVA archive, uncompressed size is invalid (%u)!\n", size);
        return nullptr;
    }
    uint8_t* payload = data + kZevaHeaderSize;
    uint32_t payloadLength = length - kZevaHeaderSize;
    if (payloadLength == 0) return nullptr;
    // Runs from the end because each byte needs its still scrambled predecessor: A6 A4 gives
    // A4^A6=02, then A6^A7=01. The input is changed, so the same buffer cannot be unpacked twice.
    for (uint32_t i = payloadLength - 1; i > 0; --i) payload[i] ^= payload[i - 1];
    payload[0] ^= kZevaScrambleByte;
    uint8_t* result = lzo_decompress(payload, payloadLength, &size);
    if (result && unpackedLength && size) *unpackedLength = size;
    return result;
}

uint8_t* lzo_decompress(const uint8_t* data, uint32_t length, uint32_t* size) {
    if (!data || !length) return nullptr;
    // Without a size hint, 10 input bytes get 50 bytes of room; output that needs more fails.
    uint64_t capacity = (size && *size) ? *size : uint64_t(length) * 5;
    if (capacity > UINT32_MAX || !lzoReady()) return nullptr;
    auto* block = static_cast<uint8_t*>(zev_malloc(static_cast<uint32_t>(capacity)));
    if (!block) return nullptr;
    // Goes in as the room available, which the safe decoder does not exceed, and comes out as the
    // length written.
    lzo_uint outLength = static_cast<lzo_uint>(capacity);
    int res = lzo1x_decompress_safe(data, length, block, &outLength, nullptr);
    if (res != LZO_E_OK) {
        ZEV_LOG_ERROR("Fail to decompress LZO data, res is '%d'!\n", res);
        zev_free(block);
        return nullptr;
    }
    if (size) *size = static_cast<uint32_t>(outLength);
    return block;
}
