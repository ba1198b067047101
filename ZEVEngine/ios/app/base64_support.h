#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The platform layer's Base64 helpers (standard alphabet, "=" padding, no line breaks).
namespace host {

// The Base64 text of the bytes; "" for none.
std::string base64StringFromData(const void* data, uint32_t length);
// The bytes of a text, skipping every character outside the alphabet ("=", spaces and line breaks among them):
// each 4 characters give 3 bytes, a last group of 2 gives 1, of 3 gives 2, of 1 nothing. None when no byte
// results.
std::optional<std::vector<uint8_t>> base64DataFromString(const std::string& text);

}  // namespace host
