#pragma once

#include <cstddef>
#include <cstdint>

// UTF-8 decoding and encoding and the Unicode simple case mapping.

constexpr uint32_t kReplacementCharacter = 0xFFFD;

enum UnicodeCase {
    ucUpper = 0,
    ucLower = 1,
    ucTitle = 2,
};

// One code point from `bytes`; malformed input gives U+FFFD with length 1, no bytes U+FFFD with length 0.
uint32_t utf8_decode(const uint8_t* bytes, size_t bytesLeft, uint32_t* length);
// Writes 1 to 4 bytes; surrogates and values above U+10FFFF are written as U+FFFD.
uint32_t utf8_encode(uint32_t codePoint, char out[4]);
// Writes 1 to 4 bytes by the value alone, without checking it.
uint32_t appendUtf8(uint32_t codePoint, char out[4]);
// Maps one code point to the case; unmapped code points are returned unchanged, an unknown case gives U+FFFD.
uint32_t unicode_convertCase(int caseNumber, uint32_t codePoint);
// The longest prefix of text (at most maxBytes) that does not end inside a UTF-8 character.
uint32_t utf8PrefixLength(const char* text, uint32_t length, uint32_t maxBytes);
