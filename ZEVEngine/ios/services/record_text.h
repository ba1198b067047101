#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "ZEVEngine/native/tools/utf8.h"

// Copies of platform texts into the engine's fixed text fields.
namespace services {

// The length of the text's longest prefix of at most maxBytes that ends on a character boundary.
inline uint32_t prefixLength(const std::string& text, uint32_t maxBytes) {
    return utf8PrefixLength(text.data(), static_cast<uint32_t>(text.size()), maxBytes);
}

// The UTF-8 text cut to the field at a character boundary.
template <size_t N>
void copyUtf8(char (&field)[N], const std::string& text) {
    const uint32_t length = prefixLength(text, N - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// The text cut to the field; false (field empty) when it is not ASCII.
template <size_t N>
bool copyAscii(char (&field)[N], const std::string& text) {
    field[0] = '\0';
    for (unsigned char c : text) {
        if (c > 0x7f) return false;
    }
    copyUtf8(field, text);
    return true;
}

}  // namespace services
