/*
 * Finds a type's entry in a configuration document and answers its last level, one level's
 * dictionary or a duration. A missing entry in a readable document asserts, while an unreadable
 * document does not.
 */
#include "sources/gameAPI/logic/units/level_params.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/game_tools.h"

namespace gameAPI::level_params {

int32_t maxLevel(ConfigType type, const char* name) {
    // A document that could not be read was reported when it was loaded: its lookups answer quietly.
    const plist::Elem document(config::get(type));
    if (!document.isValid()) return -1;
    plist::Elem attr = document.getElem(name);
    if (!attr.isValid() || attr.getNumElems() == 0) {
        ZEV_ASSERT(attr.isValid() && attr.getNumElems() > 0);
        return -1;
    }
    return static_cast<int32_t>(attr.getNumElems()) - 1;
}

plist::Elem get(ConfigType type, const char* name, int32_t level) {
    const plist::Elem document(config::get(type));
    // The invalid element itself is handed back, so a caller tests one result for both failures.
    if (!document.isValid()) return document;
    plist::Elem attr = document.getElem(name).getElemByIndex(level);
    ZEV_ASSERT(attr.isValid());
    return attr;
}

int32_t duration(plist::Elem params, const char* key) {
    // The text is checked before parsing, so an absent duration never reaches parseTimeStr.
    const char* text = params.getElem(key).getString("");
    return text && *text ? game_tools::parseTimeStr(text) : 0;
}

}  // namespace gameAPI::level_params
