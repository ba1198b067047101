#pragma once

#include <cstdint>

// The packed container "zeva": the tag, the uint32 unpacked size (little-endian) and LZO1X data whose
// bytes are chained with XOR, the first one with kZevaScrambleByte.

constexpr uint32_t kZevaHeaderSize = 8;
constexpr uint32_t kZevaMaxUnpackedSize = 104857600;
// Shared with the packing tool; data packed with another value cannot be read.
constexpr uint8_t kZevaScrambleByte = 0xA7;

bool zeva_isPacked(const void* data, uint32_t length);
// Unpacks into a zev_malloc block the caller frees; the payload of `data` is unscrambled in place.
uint8_t* zeva_decompress(uint8_t* data, uint32_t length, uint32_t* unpackedLength = nullptr);
// LZO1X into a zev_malloc block of *size bytes (5 times the input when 0 or not given); *size becomes the length.
uint8_t* lzo_decompress(const uint8_t* data, uint32_t length, uint32_t* size = nullptr);
