#pragma once

#include <cstdint>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/plist.h"

// Per-type documents keyed by configuration name, each an array of level dictionaries.
namespace gameAPI::level_params {

// Array length minus 1; -1 (asserted) when the entry is missing or empty. Without the document (missing or
// damaged, which its loading reported) -1, and the level dictionaries below are invalid, without an assertion.
int32_t maxLevel(ConfigType type, const char* name);
// The level dictionary; invalid (asserted) outside the array.
plist::Elem get(ConfigType type, const char* name, int32_t level);
// A duration text of the dictionary in seconds; 0 when missing or empty.
int32_t duration(plist::Elem params, const char* key);

}  // namespace gameAPI::level_params
