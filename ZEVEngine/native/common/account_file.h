#pragma once

#include <cstdint>

// The stored form of the account file: the payload's MD5 as 32 lower-case hex digits, a 0 byte and the
// payload, the whole scrambled as a chain (byte 0 XOR a fixed constant, every later byte XOR the stored
// byte before it).
namespace account_file {

constexpr uint8_t kChainKey = 0xA7;
constexpr uint32_t kHeaderSize = 33;
// A stored file of this size or less holds no payload worth reading.
constexpr uint32_t kMinStoredSize = 49;

// The stored form of the payload in a zev_malloc block the caller frees; null when memory is short.
uint8_t* encode(const void* payload, uint32_t length, uint32_t* outLength);

enum DecodeResult {
    drOk = 0,
    drCorrupt,      // too short
    drBadChecksum,  // the header does not match the payload
};

// Unscrambles the stored bytes in place; with drOk the payload starts at kHeaderSize.
DecodeResult decode(uint8_t* bytes, uint32_t length);

}  // namespace account_file
