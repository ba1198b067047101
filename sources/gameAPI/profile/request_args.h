#pragma once

#include <cstdint>

#include "ZEVEngine/native/network/GSProtocol.h"

namespace gameAPI::profile {

// A flag argument: one byte 1.
void addByteFlag(KeyValues& args, const char* key);
// An id argument: its 4 bytes in little-endian order.
void addInt32(KeyValues& args, const char* key, int32_t value);

}  // namespace gameAPI::profile
