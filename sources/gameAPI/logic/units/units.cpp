/*
 * Translates unit kinds to and from names and protocol values, and reads their balancing by (type,
 * level). Most readers fetch one level's dictionary from the units document through params and
 * take one key with a default. Researchers and their levels are looked up more cheaply: two
 * function-local caches are asked first, and the document is read only for what they cannot
 * answer. Count constants such as numUnitTypes and numBuildingTypes stand for "not found"
 * throughout, so they must be checked before a result is used as an index.
 */
#include "sources/gameAPI/logic/units/units.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/config_cache.h"
#include "ZEVEngine/native/core/names.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/units/attack_type_names.h"
#include "sources/gameAPI/logic/units/level_params.h"

namespace {

// Listed in the order of the unit types; each string is also the unit's key in the units document.
const char* const gUnitNames[units::numUnitTypes] = {
    "space_marine", "grenadier", "raider", "light_robot", "robomine", "helicopter", "buggy",
    "protoplasm_emitter", "battlecruiser", "heavy_robot",
};
// The name arrays come from a shared header and are indexed by these enums. The checks stop the
// build when the counts part, but they cannot notice a changed order.
static_assert(std::size(units::kTargetTypeNames) == units::numTargetTypes);
static_assert(std::size(units::kDamageTypeNames) == units::numDamageTypes);
static_assert(std::size(units::kPriorityTargetTypeNames) == units::numPriorityTargetTypes);

// Asserts on a bad type and lets the caller choose its own fallback.
bool validType(int32_t unitType) {
    if (unitType >= 0 && unitType < units::numUnitTypes) return true;
    __zev_assert(__FILE__, __LINE__, "unitType < numUnitTypes");
    return false;
}

plist::Elem params(int32_t unitType, int32_t level) { return units::getUnitLevelParams(unitType, level); }

// The researcher named by a level row; numBuildingTypes for a name no building has.
gameAPI::Building::BuildingType researcherOf(plist::Elem row) {
    // A row without a researcher belongs to the academy; getUnitResearcher applies the same
    // default when it reads the row itself.
    const plist::Elem attr = row.getElem("researcher");
    const char* name = attr.isValid() ? attr.getString("academy") : "academy";
    // Compares the names directly, so an unknown one ends quietly in numBuildingTypes while the
    // cache is being filled.
    for (int32_t type = 0; name && type < gameAPI::Building::numBuildingTypes; ++type) {
        const auto building = static_cast<gameAPI::Building::BuildingType>(type);
        if (std::strcmp(gameAPI::Building::getTypeName(building), name) == 0) return building;
    }
    return gameAPI::Building::numBuildingTypes;
}

// Each unit type's researchers by level, taken once per version of the units document. Rows naming no known
// building are not kept: they are read the usual way, with its report.
gameAPI::Building::BuildingType cachedResearcher(int32_t unitType, int32_t level) {
    using Researchers = std::vector<std::vector<gameAPI::Building::BuildingType>>;
    // An unknown researcher is still pushed, as numBuildingTypes, so that a position in the list
    // stays equal to the level. Skipping the row would shift every later level down by one.
    static config::DocumentCache<Researchers> cache(ctUnits, [](plist::Elem root) {
        Researchers byType(units::numUnitTypes);
        for (int32_t type = 0; type < units::numUnitTypes; ++type) {
            const plist::Elem levels = root.getElem(units::getUnitName(type));
            for (int32_t row = 0; row < levels.getNumElems(); ++row)
                byType[type].push_back(researcherOf(levels.getElemByIndex(row)));
        }
        return byType;
    });
    // Tested before the cache is indexed, and a negative level before it is cast to size_t.
    // numBuildingTypes here means that the cache has no answer, not that the unit has no
    // researcher.
    if (unitType < 0 || unitType >= units::numUnitTypes || level < 0) return gameAPI::Building::numBuildingTypes;
    const auto& levels = cache.get()[unitType];
    return static_cast<size_t>(level) < levels.size() ? levels[static_cast<size_t>(level)]
                                                      : gameAPI::Building::numBuildingTypes;
}

// Each unit type's level count and researcher levels.
gameAPI::config_reader::LevelTable& researcherLevels() {
    // Built on the first call and shared by getInfo_unitMaxLevel and getUnitResearcherLevel.
    static gameAPI::config_reader::LevelTable table(ctUnits, "researcher_level", units::numUnitTypes,
                                                    &units::getUnitName);
    return table;
}

}  // namespace

namespace units {

const char* getUnitName(int32_t unitType) { return validType(unitType) ? gUnitNames[unitType] : ""; }

// The reverse of getUnitName; an unknown name asserts and gives numUnitTypes.
int32_t getUnitType(const char* name) {
    const int32_t type = indexOfName(gUnitNames, name);
    if (type == numUnitTypes) __zev_assert(__FILE__, __LINE__, "!\"Unknown unit type name!\"");
    return type;
}

// Past the type's range the result keeps the int's own bound.
int32_t fromProto(int32_t value) {
    // A value equal to numUnitTypes is still valid, because protocol values count from 1 and it
    // becomes the last type.
    if (value > numUnitTypes) __zev_assert(__FILE__, __LINE__, "unitType < numUnitTypes");
    // Subtracting 1 from INT32_MIN would overflow, which is undefined for a signed integer, so
    // that value is returned unchanged.
    return value == INT32_MIN ? value : value - 1;
}

int32_t toProto(int32_t unitType) {
    ZEV_ASSERT(unitType < numUnitTypes);
    // The same guard at the other end: INT32_MAX stays as it is, and any other type goes up by 1,
    // so 0 is sent as 1.
    return unitType == INT32_MAX ? unitType : unitType + 1;
}

// Gives the word's position in the shared array: "ground" is 0, "air" 1 and "all" 2. An unknown
// word asserts and gives numTargetTypes.
int32_t getTargetTypeByName(const char* name) {
    const int32_t type = indexOfName(kTargetTypeNames, name);
    if (type == numTargetTypes) __zev_assert(__FILE__, __LINE__, "!\"Unknown target type name!\"");
    return type;
}

int32_t getDamageTypeByName(const char* name) {
    const int32_t type = indexOfName(kDamageTypeNames, name);
    if (type == numDamageTypes) __zev_assert(__FILE__, __LINE__, "!\"Unknown damage type name!\"");
    return type;
}

int32_t getPriorityTargetTypeByName(const char* name) {
    const int32_t type = indexOfName(kPriorityTargetTypeNames, name);
    if (type == numPriorityTargetTypes) __zev_assert(__FILE__, __LINE__, "!\"Unknown priority target type name!\"");
    return type;
}

// The highest level, counted from 0: 8 rows give 7. Without a cached count the document is
// measured, and -1 comes back when the unit has no rows.
int32_t getInfo_unitMaxLevel(int32_t unitType) {
    if (const auto count = researcherLevels().levelCount(unitType)) return *count - 1;
    return gameAPI::level_params::maxLevel(ctUnits, getUnitName(unitType));
}

// The single-value readers below reach the document through this lookup, so a level outside the
// array asserts here, before their defaults come into play.
plist::Elem getUnitLevelParams(int32_t unitType, int32_t level) {
    return gameAPI::level_params::get(ctUnits, getUnitName(unitType), level);
}

// The duration text is parsed into whole seconds and then widened to float.
float getUnitProductionTime(int32_t unitType, int32_t level) {
    return static_cast<float>(gameAPI::level_params::duration(params(unitType, level), "prod_time"));
}

gameAPI::resources::ResourceType getUnitResourceType(int32_t unitType, int32_t level) {
    return gameAPI::resources::getTypeByName(params(unitType, level).getElem("prod_cost_resource").getString(""));
}

int32_t getUnitResourceCount(int32_t unitType, int32_t level) {
    return params(unitType, level).getElem("prod_cost").getInt(0);
}
int32_t getUnitHealth(int32_t unitType, int32_t level) { return params(unitType, level).getElem("health").getInt(0); }
float getUnitSpeed(int32_t unitType, int32_t level) { return params(unitType, level).getElem("speed").getFloat(0.0f); }
float getUnitRange(int32_t unitType, int32_t level) { return params(unitType, level).getElem("range").getFloat(0.0f); }
int32_t getUnitDPS(int32_t unitType, int32_t level) { return params(unitType, level).getElem("dps").getInt(0); }
float getUnitAttackSpeed(int32_t unitType, int32_t level) {
    return params(unitType, level).getElem("attack_speed").getFloat(0.0f);
}
float getUnitSplashSize(int32_t unitType, int32_t level) {
    return params(unitType, level).getElem("splash_size").getFloat(0.0f);
}
// The level stores a word, and the answer is its index among the target type names.
int32_t getUnitTargetType(int32_t unitType, int32_t level) {
    return getTargetTypeByName(params(unitType, level).getElem("target").getString(""));
}
int32_t getUnitPriorityTargetType(int32_t unitType, int32_t level) {
    return getPriorityTargetTypeByName(params(unitType, level).getElem("priority").getString(""));
}
int32_t getUnitPlacesCount(int32_t unitType, int32_t level) {
    return params(unitType, level).getElem("places_count").getInt(0);
}
bool getUnitShootOverWall(int32_t unitType, int32_t level) {
    return params(unitType, level).getElem("shoot_over_wall").getBool(false);
}

// Having no favorite target is allowed: it gives numBuildingGroups at once, and only a name that
// is present goes to getGroupByName.
gameAPI::Building::BuildingGroup getUnitFavoriteTarget(int32_t unitType, int32_t level) {
    const char* name = params(unitType, level).getElem("favorite_target").getString("");
    if (!name || !*name) return gameAPI::Building::numBuildingGroups;
    return gameAPI::Building::getGroupByName(name);
}

// The default is 1 rather than 0, so a row without the key has a neutral factor.
float getUnitFavoriteTargetDamageCoef(int32_t unitType, int32_t level) {
    return params(unitType, level).getElem("favorite_damage_coef").getFloat(1.0f);
}

// Takes the cached researcher when there is one. Otherwise the row is read again and its name goes
// through getTypeByName, so an unknown name is handled there on each call.
gameAPI::Building::BuildingType getUnitResearcher(int32_t unitType, int32_t level) {
    if (const auto researcher = cachedResearcher(unitType, level); researcher != gameAPI::Building::numBuildingTypes)
        return researcher;
    plist::Elem attr = params(unitType, level).getElem("researcher");
    return gameAPI::Building::getTypeByName(attr.isValid() ? attr.getString("academy") : "academy");
}

// The cached level comes first; a pair the table does not hold is read from its row, with 0 for a
// missing key.
int32_t getUnitResearcherLevel(int32_t unitType, int32_t level) {
    if (const auto researcherLevel = researcherLevels().value(unitType, level)) return *researcherLevel;
    return params(unitType, level).getElem("researcher_level").getInt(0);
}
// Whole seconds, left as an integer, while the production time above is given as a float.
int32_t getUnitResearchTime(int32_t unitType, int32_t level) {
    return gameAPI::level_params::duration(params(unitType, level), "research_time");
}
gameAPI::resources::ResourceType getUnitResearchResourceType(int32_t unitType, int32_t level) {
    return gameAPI::resources::getTypeByName(params(unitType, level).getElem("research_cost_resource").getString(""));
}
int32_t getUnitResearchCost(int32_t unitType, int32_t level) {
    return params(unitType, level).getElem("research_cost").getInt(0);
}

}  // namespace units
