#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/simple_string.h"

// Sprite names built from script-given formats. A format is used only when each of its conversions is a plain
// integer one (flags, width and precision allowed; no '*' and no length modifier) and it has no more of them
// than values are given; any other format is logged and builds no name.
namespace name_format {

bool isIntFormat(const char* format, int32_t maxConversions);
// The name printed with the values; false (logged) for an unusable format.
bool print(SimpleString<64>& out, const char* format, int32_t first);
bool print(SimpleString<64>& out, const char* format, int32_t first, int32_t second);

}  // namespace name_format
