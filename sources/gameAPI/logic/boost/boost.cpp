/*
 * Answers the price, duration and coefficient of a production boost by finding the mine type's
 * array in the boosts document and then the level's row, on each call, with no copy kept here.
 */
#include "sources/gameAPI/logic/boost/boost.h"

#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/config_reader.h"

namespace gameAPI::boost {

using namespace config_reader;

plist::Elem getLevelInfo(Building::BuildingType type, int32_t level) {
    plist::Elem levels = document(ctProductionBoosts).getElem(Building::getTypeName(type));
    return entryAt(levels, level);
}

int32_t getCrystalCost(Building::BuildingType type, int32_t level) {
    return getLevelInfo(type, level).getElem("crystal_cost").getInt(0);
}

int32_t getTime(Building::BuildingType type, int32_t level) {
    return getDuration(getLevelInfo(type, level), "time");
}

int32_t getCoef(Building::BuildingType type, int32_t level) {
    return getLevelInfo(type, level).getElem("coef").getInt(0);
}

bool isAvailable(Building::BuildingType type, int32_t level) {
    // Indexes the array directly instead of calling getLevelInfo, because a level without a boost
    // is an ordinary "no" here, while getLevelInfo asserts on it.
    plist::Elem info = document(ctProductionBoosts).getElem(Building::getTypeName(type)).getElemByIndex(level);
    if (!info.isValid()) return false;
    return info.getElem("crystal_cost").getInt(0) > 0 &&
           game_tools::parseTimeStr(info.getElem("time").getString("")) > 0;
}

}  // namespace gameAPI::boost
