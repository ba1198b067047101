#pragma once

#include <cstdint>
#include <string>

#include "ZEVEngine/native/tools/simple_string.h"
#include "ZEVEngine/native/tools/utf8.h"

namespace duel_text {

// The longest prefix of whole UTF-8 characters that fits the string's capacity.
template <uint32_t N>
SimpleString<N> cut(const std::string& text) {
    const auto size = static_cast<uint32_t>(text.size());
    return SimpleString<N>(text.c_str(), utf8PrefixLength(text.c_str(), size, SimpleString<N>::capacity()));
}

}  // namespace duel_text
