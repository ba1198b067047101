/*
 * Gives scripts the drone bonuses in two forms built on the same four Drones lookups. The plain
 * entries take a drone count from the script, while the getCurrent ones go through current(),
 * which counts the loaded base's pods itself. registerAll has to run before a script can use the
 * class.
 */
#include "sources/gameAPI/logic/Drones/DroneBonusesHelperScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"

namespace {

using gameAPI::Drones;

// The bonus for the loaded base's number of drone pods; 0 without a base.
template <int32_t (*Bonus)(int32_t)>
int32_t current() {
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (!base) return 0;
    const gameAPI::StarBase::BuildingList* pods = base->getBuildingsOfType(gameAPI::Building::btDronPod);
    // A missing pod list counts as zero pods, so the bonus configured for entry 0 is still read.
    return Bonus(pods ? static_cast<int32_t>(pods->size()) : 0);
}

// Wraps a free or static function as an entry called without an object.
template <auto Fn>
constexpr auto row = luaStaticMethod<DroneBonusesHelper, Fn>;

}  // namespace

namespace drone_bonuses_export {

void registerAll() {
    luaExportClass<DroneBonusesHelper>({
        {"getBuildingUpgradeTimeBonus", row<&Drones::getDronesBuildTimeSpeedupPercent>},
        {"getBuildingUpgradeCostBonus", row<&Drones::getDronesBuildCostDecreasePercent>},
        {"getUnitResearchTimeBonus", row<&Drones::getDronesUnitsUpgradeTimeSpeedupPercent>},
        {"getUnitResearchCostBonus", row<&Drones::getDronesUnitsUpgradeCostDecreasePercent>},
        {"getCurrentBuildingUpgradeTimeBonus", row<&current<&Drones::getDronesBuildTimeSpeedupPercent>>},
        {"getCurrentBuildingUpgradeCostBonus", row<&current<&Drones::getDronesBuildCostDecreasePercent>>},
        {"getCurrentUnitResearchTimeBonus", row<&current<&Drones::getDronesUnitsUpgradeTimeSpeedupPercent>>},
        {"getCurrentUnitResearchCostBonus", row<&current<&Drones::getDronesUnitsUpgradeCostDecreasePercent>>},
    });
}

}  // namespace drone_bonuses_export
