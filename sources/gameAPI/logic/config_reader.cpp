/*
 * Reads game-rule values from the configuration documents in two ways. The free functions look an
 * element up on each call, going through entry() or entryAt() so that a missing one asserts before
 * the default is used. LevelTable instead copies one number per type and level into vectors held
 * by a document cache, and its queries answer from there without asserting.
 */
#include "sources/gameAPI/logic/config_reader.h"

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/game_tools.h"

namespace gameAPI::config_reader {

plist::Elem document(ConfigType type) { return plist::Elem(config::get(type)); }

plist::Elem entry(plist::Elem parent, const char* key) {
    plist::Elem attr = parent.getElem(key);
    ZEV_ASSERT(attr.isValid());
    return attr;
}

plist::Elem entryAt(plist::Elem parent, int32_t index) {
    plist::Elem attr = parent.getElemByIndex(index);
    ZEV_ASSERT(attr.isValid());
    return attr;
}

int32_t getInt(plist::Elem parent, const char* key, int32_t def) { return entry(parent, key).getInt(def); }
float getFloat(plist::Elem parent, const char* key, float def) { return entry(parent, key).getFloat(def); }
const char* getString(plist::Elem parent, const char* key, const char* def) {
    return entry(parent, key).getString(def);
}

int32_t getDuration(plist::Elem parent, const char* key) {
    return game_tools::parseTimeStr(entry(parent, key).getString(""));
}

// The loader keeps key as a bare pointer, so the text must outlive the table; a string literal
// does.
LevelTable::LevelTable(ConfigType document, const char* key, int32_t typeCount, NameOf nameOf)
    : mRows(document, [key, typeCount, nameOf](plist::Elem root) {
          Rows types(static_cast<size_t>(std::max(typeCount, 0)));
          for (int32_t type = 0; type < typeCount; ++type) {
              const plist::Elem levels = root.getElem(nameOf(type));
              Levels& rows = types[static_cast<size_t>(type)];
              // Negative counts are clamped to 0, since converting one to size_t would ask for a
              // huge vector.
              rows.resize(static_cast<size_t>(std::max(levels.getNumElems(), 0)));
              for (size_t level = 0; level < rows.size(); ++level) {
                  const plist::Elem number = levels.getElemByIndex(static_cast<int32_t>(level)).getElem(key);
                  const plist::ElementType kind = number.getType();
                  // Missing or non-numeric values stay empty and keep their place: rows of 10,
                  // text, 30 become 10, none, 30.
                  if (kind == plist::tInt || kind == plist::tFloat) rows[level] = number.getInt(0);
              }
          }
          return types;
      }) {}

const LevelTable::Levels* LevelTable::rows(int32_t type) {
    const Rows& types = mRows.get();
    return type >= 0 && static_cast<size_t>(type) < types.size() ? &types[static_cast<size_t>(type)] : nullptr;
}

std::optional<int32_t> LevelTable::levelCount(int32_t type) {
    const Levels* levels = rows(type);
    if (!levels || levels->empty()) return std::nullopt;
    return static_cast<int32_t>(levels->size());
}

// The level is a zero-based row index. With rows 10, none, 30, index 1 gives none although
// levelCount() is 3, and index 3 is out of range.
std::optional<int32_t> LevelTable::value(int32_t type, int32_t level) {
    const Levels* levels = rows(type);
    if (!levels || level < 0 || static_cast<size_t>(level) >= levels->size()) return std::nullopt;
    return (*levels)[static_cast<size_t>(level)];
}

}  // namespace gameAPI::config_reader
