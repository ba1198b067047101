#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/config_cache.h"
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

// Each type's level count and one number of its level rows ("<type name>[level].<key>") in a per-type document,
// taken once per version of the document instead of through locked lookups on every read; safe to read from any
// thread. Only what is present is kept: a caller reads a missing entry the usual way, with its assertion.
class LevelTable {
  public:
    using NameOf = const char* (*)(int32_t type);

    // Types 0 to typeCount - 1, each named by nameOf.
    LevelTable(ConfigType document, const char* key, int32_t typeCount, NameOf nameOf);

    // The number of level rows of the type; none when it has none or the type is out of range.
    std::optional<int32_t> levelCount(int32_t type);
    // The number at the key of the level row; none when the type, the row or the number is missing.
    std::optional<int32_t> value(int32_t type, int32_t level);

  private:
    // One type's numbers by level, and every type's.
    using Levels = std::vector<std::optional<int32_t>>;
    using Rows = std::vector<Levels>;

    // Null for a type out of range.
    const Levels* rows(int32_t type);

    config::DocumentCache<Rows> mRows;
};

}  // namespace gameAPI::config_reader
