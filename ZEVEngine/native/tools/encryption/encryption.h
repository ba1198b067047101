#pragma once

#include <cstdint>

// The scrambled buffer: the payload's CRC-32 as 8 hex digits, a 0 and the payload, every byte XORed with the
// key's bytes (only the lowest for keys below 256, the two lowest below 65,536, else all four in turn).

// A zev_malloc block of length + 10 bytes (the last one 0); the scrambled length is length + 9.
uint8_t* xorEncryptCRC32(const void* data, uint32_t length, uint32_t key, uint32_t* outLength = nullptr);
// The payload as a zev_malloc block followed by zero bytes, or null when the CRC does not match.
uint8_t* xorDecryptCRC32(const void* data, uint32_t length, uint32_t key, uint32_t* outLength = nullptr);
