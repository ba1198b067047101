#include <cstring>
#include <optional>

#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/logic/buildings/totems/Totems.h"
#include "sources/gameAPI/logic/config_reader.h"

namespace {

using gameAPI::Building;
using namespace gameAPI::config_reader;

// The entry of a level is element level - 1 (a missing one is asserted and reads as empty). None when the
// document has no table for the type at all, as the server's daily-rewards document often does: logged, and
// the totem then acts on nothing.
std::optional<plist::Elem> totemLevel(Building::BuildingType type, int32_t level) {
    const char* name = Building::getTypeName(type);
    const plist::Elem levels = document(ctDailyRewards).getElem("buildings").getElem(name);
    if (!levels.isValid()) {
        ZEV_LOG_WARNING("BaseTotem: the daily_rewards document has no \"buildings\" table for \"%s\".\n", name);
        return std::nullopt;
    }
    return entryAt(levels, level - 1);
}

}  // namespace

namespace gameAPI {

Building::BuildingGroup BaseTotem::getInfo_targetType(BuildingType type, int32_t level) {
    const std::optional<plist::Elem> entry = totemLevel(type, level);
    return entry ? Building::getGroupByName(entry->getElem("building_group").getString("")) : numBuildingGroups;
}

int32_t BaseTotem::getInfo_targetProperty(BuildingType type, int32_t level) {
    const std::optional<plist::Elem> entry = totemLevel(type, level);
    return entry && std::strcmp(entry->getElem("property").getString(""), "dps") == 0 ? tpDPS : tpNumProperties;
}

float BaseTotem::getInfo_actionRadius(BuildingType type, int32_t level) {
    const std::optional<plist::Elem> entry = totemLevel(type, level);
    return entry ? entry->getElem("radius").getFloat(0.0f) : 0.0f;
}

int32_t BaseTotem::getInfo_actionValue(BuildingType type, int32_t level) {
    const std::optional<plist::Elem> entry = totemLevel(type, level);
    return entry ? static_cast<int32_t>(entry->getElem("value").getFloat(0.0f)) : 0;
}

}  // namespace gameAPI
