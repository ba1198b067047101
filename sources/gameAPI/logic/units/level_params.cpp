#include "sources/gameAPI/logic/units/level_params.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/game_tools.h"

namespace gameAPI::level_params {

int32_t maxLevel(ConfigType type, const char* name) {
    plist::Elem attr = plist::Elem(config::get(type)).getElem(name);
    if (!attr.isValid() || attr.getNumElems() == 0) {
        ZEV_ASSERT(attr.isValid() && attr.getNumElems() > 0);
        return -1;
    }
    return static_cast<int32_t>(attr.getNumElems()) - 1;
}

plist::Elem get(ConfigType type, const char* name, int32_t level) {
    plist::Elem attr = plist::Elem(config::get(type)).getElem(name).getElemByIndex(level);
    ZEV_ASSERT(attr.isValid());
    return attr;
}

int32_t duration(plist::Elem params, const char* key) {
    const char* text = params.getElem(key).getString("");
    return text && *text ? game_tools::parseTimeStr(text) : 0;
}

}  // namespace gameAPI::level_params
