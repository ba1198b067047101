/*
 * Builds a "zeva" container from raw bytes: four letters, the unpacked size, then the compressed
 * and scrambled data.
 */
#include "tests/support/zeva_pack.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include "ZEVEngine/native/tools/compression/compression.h"

namespace support {

std::vector<uint8_t> packZeva(const std::string& data) {
    EXPECT_EQ(lzo_init(), LZO_E_OK);
    // LZO's worst-case size for data that does not compress.
    std::vector<uint8_t> compressed(data.size() + data.size() / 16 + 64 + 3);
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint compressedLength = compressed.size();
    EXPECT_EQ(lzo1x_1_compress(reinterpret_cast<const uint8_t*>(data.data()), data.size(), compressed.data(),
                               &compressedLength, work.data()),
              LZO_E_OK);
    compressed.resize(compressedLength);
    compressed[0] ^= kZevaScrambleByte;
    // Each byte is XORed with its already scrambled predecessor, so the loop must run forwards.
    for (size_t i = 1; i < compressed.size(); ++i) compressed[i] ^= compressed[i - 1];

    uint32_t size = static_cast<uint32_t>(data.size());
    // The size is little-endian: 300 becomes 44, 1, 0, 0.
    std::vector<uint8_t> packed = {'z', 'e', 'v', 'a', uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16),
                                   uint8_t(size >> 24)};
    packed.insert(packed.end(), compressed.begin(), compressed.end());
    return packed;
}

}  // namespace support
