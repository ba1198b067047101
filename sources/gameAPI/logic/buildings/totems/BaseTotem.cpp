#include <cstring>

#include "sources/gameAPI/logic/buildings/totems/Totems.h"
#include "sources/gameAPI/logic/config_reader.h"

namespace {

using gameAPI::Building;
using namespace gameAPI::config_reader;

// The entry of a level is element level - 1.
plist::Elem totemLevel(Building::BuildingType type, int32_t level) {
    return entryAt(document(ctDailyRewards).getElem("buildings").getElem(Building::getTypeName(type)), level - 1);
}

}  // namespace

namespace gameAPI {

Building::BuildingGroup BaseTotem::getInfo_targetType(BuildingType type, int32_t level) {
    return Building::getGroupByName(totemLevel(type, level).getElem("building_group").getString(""));
}

int32_t BaseTotem::getInfo_targetProperty(BuildingType type, int32_t level) {
    return std::strcmp(totemLevel(type, level).getElem("property").getString(""), "dps") == 0 ? tpDPS : tpNumProperties;
}

float BaseTotem::getInfo_actionRadius(BuildingType type, int32_t level) {
    return totemLevel(type, level).getElem("radius").getFloat(0.0f);
}

int32_t BaseTotem::getInfo_actionValue(BuildingType type, int32_t level) {
    return static_cast<int32_t>(totemLevel(type, level).getElem("value").getFloat(0.0f));
}

}  // namespace gameAPI
