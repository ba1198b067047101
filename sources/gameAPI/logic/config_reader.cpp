#include "sources/gameAPI/logic/config_reader.h"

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

}  // namespace gameAPI::config_reader
