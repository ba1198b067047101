/*
 * Exposes the unit balancing functions to Lua as static methods of UnitsHelper. Nearly all rows
 * lead straight to the units namespace, with enum answers turned into integers by asInt. The
 * production price is the exception: it asks the loaded star base first, so its answer can depend
 * on the player's state as well as on the configuration.
 */
#include "sources/gameAPI/logic/units/UnitsHelperScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/profile/profile.h"

namespace {

// A reader of (type, level) whose answer is a kind constant.
template <auto Fn>
int32_t asInt(int32_t type, int32_t level) {
    return static_cast<int32_t>(Fn(type, level));
}

// The loaded base prices the tutorial's free first unit; the configuration alone otherwise.
int32_t getUnitResourceCount(int32_t unitType, int32_t level) {
    // Having no base is a normal case here, and the scripts then get the configured price.
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? base->getUnitProductionCost(unitType, level) : units::getUnitResourceCount(unitType, level);
}

// Binds a function to UnitsHelper at compile time, so a row needs only a name and a function.
template <auto Fn>
constexpr auto row = luaStaticMethod<UnitsHelper, Fn>;

}  // namespace

namespace units_helper_export {

void registerAll() {
    // The getUnitResourceCount row takes the local function above, without the units:: prefix.
    // With the prefix, scripts would get the configured price even while a base is loaded.
    luaExportClass<UnitsHelper>({
        {"getUnitName", row<&units::getUnitName>},
        {"getUnitType", row<&units::getUnitType>},
        {"getUnitMaxLevel", row<&units::getInfo_unitMaxLevel>},
        {"getUnitProductionTime", row<&units::getUnitProductionTime>},
        {"getUnitResourceType", row<&asInt<&units::getUnitResourceType>>},
        {"getUnitResourceCount", row<&getUnitResourceCount>},
        {"getUnitHealth", row<&units::getUnitHealth>},
        {"getUnitSpeed", row<&units::getUnitSpeed>},
        {"getUnitRange", row<&units::getUnitRange>},
        {"getUnitDPS", row<&units::getUnitDPS>},
        {"getUnitAttackSpeed", row<&units::getUnitAttackSpeed>},
        {"getUnitSplashSize", row<&units::getUnitSplashSize>},
        {"getUnitTargetType", row<&units::getUnitTargetType>},
        {"getUnitPriorityTargetType", row<&units::getUnitPriorityTargetType>},
        {"getUnitPlacesCount", row<&units::getUnitPlacesCount>},
        {"getUnitShootOverWall", row<&units::getUnitShootOverWall>},
        {"getUnitFavoriteTarget", row<&asInt<&units::getUnitFavoriteTarget>>},
        {"getUnitFavoriteTargetDamageCoef", row<&units::getUnitFavoriteTargetDamageCoef>},
        {"getUnitResearcher", row<&asInt<&units::getUnitResearcher>>},
        {"getUnitResearcherLevel", row<&units::getUnitResearcherLevel>},
        {"getUnitResearchResouceType", row<&asInt<&units::getUnitResearchResourceType>>},
    });
}

}  // namespace units_helper_export
