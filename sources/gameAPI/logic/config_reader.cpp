#include "sources/gameAPI/logic/config_reader.h"

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/tools/game_tools.h"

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

const LevelTable::Rows* LevelTable::rows(int32_t type) {
    if (type < 0 || type >= mTypeCount) return nullptr;
    const uint32_t revision = config::getRevision(mDocument);
    if (revision != mRevision || mTypes.empty()) {
        mTypes.assign(static_cast<size_t>(mTypeCount), Rows{});
        mRevision = revision;
    }
    Rows& rows = mTypes[static_cast<size_t>(type)];
    if (rows.taken) return &rows;
    rows.taken = true;
    const plist::Elem levels = document(mDocument).getElem(mNameOf(type));
    rows.values.resize(static_cast<size_t>(std::max(levels.getNumElems(), 0)));
    for (size_t level = 0; level < rows.values.size(); ++level) {
        const plist::Elem number = levels.getElemByIndex(static_cast<int32_t>(level)).getElem(mKey);
        const plist::ElementType kind = number.getType();
        if (kind == plist::tInt || kind == plist::tFloat) rows.values[level] = number.getInt(0);
    }
    return &rows;
}

std::optional<int32_t> LevelTable::levelCount(int32_t type) {
    const Rows* levels = rows(type);
    if (!levels || levels->values.empty()) return std::nullopt;
    return static_cast<int32_t>(levels->values.size());
}

std::optional<int32_t> LevelTable::value(int32_t type, int32_t level) {
    const Rows* levels = rows(type);
    if (!levels || level < 0 || static_cast<size_t>(level) >= levels->values.size()) return std::nullopt;
    return levels->values[static_cast<size_t>(level)];
}

}  // namespace gameAPI::config_reader
