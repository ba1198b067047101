#pragma once

#include <cstdint>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/plist.h"

// Reads of the game-rule documents at the moment of use. A missing entry asserts "attr.isValid()" and the
// reader answers the default written at the place of use.
namespace gameAPI::config_reader {

plist::Elem document(ConfigType type);
// The child of a dictionary, asserting when it is missing.
plist::Elem entry(plist::Elem parent, const char* key);
// The element at an index of an array, asserting when it is missing.
plist::Elem entryAt(plist::Elem parent, int32_t index);

int32_t getInt(plist::Elem parent, const char* key, int32_t def);
float getFloat(plist::Elem parent, const char* key, float def);
const char* getString(plist::Elem parent, const char* key, const char* def);
// A duration text in seconds; 0 when missing.
int32_t getDuration(plist::Elem parent, const char* key);

}  // namespace gameAPI::config_reader
