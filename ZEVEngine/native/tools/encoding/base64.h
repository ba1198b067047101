#pragma once

#include <cstdint>

// Base64 with the standard alphabet and "=" padding.
namespace base64 {

uint32_t getEncodedLength(uint32_t dataSize);
// n / 4 * 3; a length that is not a multiple of 4 answers 0.
uint32_t getDecodedLength(uint32_t base64Length);
// Writes the encoded text without a terminator; answers the characters written (0 when refused).
uint32_t encode(const void* data, uint32_t dataSize, char* resBuffer, uint32_t resBufferSize);
// Decodes up to the first "=" or character outside the alphabet; answers the bytes written.
uint32_t decode(const char* data, uint32_t dataSize, void* resBuffer, uint32_t resBufferSize);

}  // namespace base64
