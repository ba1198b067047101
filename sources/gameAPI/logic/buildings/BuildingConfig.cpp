/*
 * Answers what a building type costs, how long it takes, how strong it is and how many are
 * allowed, read from the configuration documents. A query usually goes through typeEntry, which
 * checks the type and finds its array, and then entryAt, which picks the row. Health and level
 * counts are looked up in a prepared table first, with the document as the fallback.
 */
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/buildings/building_level_table.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/profile/profile.h"

namespace {

using gameAPI::Building;
using namespace gameAPI::config_reader;

// The per-type array of a document; none for a bad type.
plist::Elem typeEntry(ConfigType config, Building::BuildingType type) {
    // The range is checked before getTypeName sees the value.
    if (type < 0 || type >= Building::numBuildingTypes) {
        __zev_assert(__FILE__, __LINE__, "type < numBuildingTypes");
        return {};
    }
    return document(config).getElem(Building::getTypeName(type));
}

// The health of each level row, and the level counts, of the buildings document.
LevelTable gHealth = gameAPI::buildingLevelTable(ctBuildings, "health");

// Depends on the order of the enum: a type inserted inside either range becomes a tower and gets
// the defense bonus. btAmplifyingTower lies outside both.
bool isTowerType(Building::BuildingType type) {
    return (type >= Building::btGattlingTower && type <= Building::btPlasmaTower) ||
           (type >= Building::btGattlingTower_am && type <= Building::btPlasmaTower_am);
}

}  // namespace

namespace gameAPI {

plist::Elem Building::getLevelInfo(BuildingType type, int32_t level) {
    return entryAt(typeEntry(ctBuildings, type), level);
}

int32_t Building::getInfo_maxLevel(BuildingType type) {
    // Rows start at level 0, so 11 rows mean a maximum level of 10.
    if (const auto count = gHealth.levelCount(type)) return *count - 1;
    plist::Elem attr = typeEntry(ctBuildings, type);
    ZEV_ASSERT(attr.isValid() && attr.getNumElems() > 0);
    return attr.getNumElems() > 0 ? attr.getNumElems() - 1 : 0;
}

int32_t Building::getInfo_health(BuildingType type, int32_t level) {
    if (const auto health = gHealth.value(type, level)) return *health;
    return getInt(getLevelInfo(type, level), "health", 0);
}

int32_t Building::getInfo_healthWithBonuses(BuildingType type, int32_t level) {
    const int32_t health = getInfo_health(type, level);
    const StarBase* starBase = profile::getStarBase();
    if (!isTowerType(type) || !starBase) return health;
    // The bonus comes from the profile's own star base. The product is cut to whole points: a
    // coefficient of 1.25 on 130 health gives 162.
    return static_cast<int32_t>(starBase->getCorporationInfo().getBuildingsDefenseCoef() * health);
}

int32_t Building::getInfo_upgradeCost(BuildingType type, int32_t level) {
    return getInt(getLevelInfo(type, level), "cost", 0);
}

resources::ResourceType Building::getInfo_upgradeCostResource(BuildingType type, int32_t level) {
    return resources::getTypeByName(getString(getLevelInfo(type, level), "cost_resource", ""));
}

bool Building::getInfo_needAntimatterForBuild(BuildingType type, int32_t level) {
    return getInfo_upgradeCostResource(type, level) == resources::rtAntimatter;
}

int32_t Building::getInfo_getNumAntimatterForBuild(BuildingType type, int32_t level) {
    const bool isAm = getInfo_needAntimatterForBuild(type, level);
    ZEV_ASSERT(isAm);
    return isAm ? getInfo_upgradeCost(type, level) : -1;
}

int32_t Building::getInfo_buildTime(BuildingType type, int32_t level) {
    return getDuration(getLevelInfo(type, level), "build_time");
}

int32_t Building::getInfo_hqMinLevel(BuildingType type, int32_t level) {
    return getInt(getLevelInfo(type, level), "hq_level", 0);
}

int32_t Building::getInfo_maxCount(BuildingType type, int32_t hqLevel) {
    // The row is picked by the headquarters level, not the building's. A limit of 0 makes
    // createNew refuse the type outside epic bases, since owning none already reaches it.
    return entryAt(typeEntry(ctBuildingLimits, type), hqLevel).getInt(0);
}

bool Building::getInfo_needCrystalsForBuild(BuildingType type) {
    return typeEntry(ctBuildingsCrystals, type).getNumElems() > 0;
}

int32_t Building::getInfo_getNumCrystalsForBuildNew(BuildingType type, int32_t ownedCount) {
    // The row is the number already owned, so with two standing, row 2 prices the third. Without a
    // price the answer is -1.
    plist::Elem attr = entryAt(typeEntry(ctBuildingsCrystals, type), ownedCount);
    return attr.isValid() ? getInt(attr, "crystal_cost", -1) : -1;
}

bool Building::isLimitedTimeType(BuildingType type) { return typeEntry(ctBuildingsLimitedTime, type).isValid(); }

int32_t Building::getInfo_getBuildingLimitedTime(BuildingType type) {
    // The limited time depends on the type alone, so the entry is read directly with no level row.
    plist::Elem attr = typeEntry(ctBuildingsLimitedTime, type);
    ZEV_ASSERT(attr.isValid());
    return getDuration(attr, "active_time");
}

}  // namespace gameAPI
