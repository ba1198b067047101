#pragma once

#include <cstddef>
#include <cstring>
#include <string>

// Copies of platform texts into the engine's fixed text fields.
namespace services {

// The UTF-8 text cut to the field at a character boundary.
template <size_t N>
void copyUtf8(char (&field)[N], const std::string& text) {
    size_t length = text.size() < N ? text.size() : N - 1;
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80) --length;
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
