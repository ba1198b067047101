// The star base's prices and durations of the army: unit and technology research and production, ship
// upgrades, the restart of unit production and the corporate reinforcements after loading.
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Tutorial/Tutorial.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"
#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"
#include "sources/gameAPI/logic/buildings/military/StarPort.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace {

// Applies a percent decrease in single precision and truncates.
int32_t lessPercent(int32_t value, int32_t percent) {
    // The percent turns into a factor first: 99 with 10 gives 99 x 0.9 = 89.1, cut to 89. A
    // percent of 0 leaves the factor at 1, and one above 100 would turn the result negative.
    return static_cast<int32_t>(static_cast<float>(value) * (1.0f + static_cast<float>(percent) * -0.01f));
}

// Both ends of the range are allowed, so level 0 and the maximum level pass. A bad level is
// reported here, and the caller picks its own failure value.
bool validShipLevel(int32_t level) {
    if (level >= 0 && level <= gameAPI::StarPort::getInfo_shipMaxLevel()) return true;
    __zev_assert(__FILE__, __LINE__, "level >= 0 && level <= StarPort::getInfo_shipMaxLevel()");
    return false;
}

}  // namespace

namespace gameAPI {

// The drone count is turned into a percent by a static table lookup in Drones, and that percent is
// taken off the listed price. The result follows the current number of drones and is not stored,
// so it has to be asked for again after the count changes.
int32_t StarBase::getUnitResearchCost(int32_t unitType, int32_t level) const {
    return lessPercent(units::getUnitResearchCost(unitType, level),
                       Drones::getDronesUnitsUpgradeCostDecreasePercent(mDrones->getDronesCount()));
}

// Time uses the speedup percent, which is a separate lookup from the cost percent, so the two can
// differ for the same drone count.
int32_t StarBase::getUnitResearchTime(int32_t unitType, int32_t level) const {
    return lessPercent(units::getUnitResearchTime(unitType, level),
                       Drones::getDronesUnitsUpgradeTimeSpeedupPercent(mDrones->getDronesCount()));
}

// Technologies share the drones' unit upgrade percents; a change to those lookups moves both unit
// and technology research.
int32_t StarBase::getTechResearchCost(int32_t techType, int32_t level) const {
    return lessPercent(techs::getTechResearchCost(techType, level),
                       Drones::getDronesUnitsUpgradeCostDecreasePercent(mDrones->getDronesCount()));
}

int32_t StarBase::getTechResearchTime(int32_t techType, int32_t level) const {
    return lessPercent(techs::getTechResearchTime(techType, level),
                       Drones::getDronesUnitsUpgradeTimeSpeedupPercent(mDrones->getDronesCount()));
}

int32_t StarBase::getUnitProductionCost(int32_t unitType, int32_t level) const {
    // The tutorial's first marines are free until the base has an energy generator.
    if (unitType == units::utMarine && level <= 1 && mTutorial->isActive() &&
        mBuildings[Building::btEnergyGenerator].empty())
        return 0;
    // Outside that case the listed amount is returned as it is: drones lower research prices, not
    // production prices.
    return units::getUnitResourceCount(unitType, level);
}

// Speeds divide the time, so a larger speed means a shorter wait. With a listed time of 90, a
// combined speed of 2 and a boost of 50, the time is 90 / 2 = 45, then 45 / 1.5 = 30. Only the
// final value is truncated, which keeps the fractions of the steps between.
int32_t StarBase::getUnitProductionTime(int32_t unitType, int32_t level) const {
    const float speed = getCommandCenterSpeed() * mPremiumAdvisor->getUnitsBuildTimeSpeedup();
    float time = units::getUnitProductionTime(unitType, level) / speed;
    for (int32_t i = 0; i < mMiniBoosts->getCount(); ++i) {
        const MiniBoost* boost = mMiniBoosts->getBoost(i);
        if (boost->getParamKind() != MiniBoost::mbpUnitRecreation) continue;
        time /= 1.0f + static_cast<float>(boost->getValue()) / 100.0f;
        // The first boost of this kind decides; later ones of the same kind do not add up with it.
        break;
    }
    return static_cast<int32_t>(time);
}

int32_t StarBase::getTechProductionCost(int32_t techType, int32_t level) const {
    return techs::getTechResourceCount(techType, level);
}

// Technologies take their speed from the tech centre instead of the command centre, and the unit
// recreation boost has no part here.
int32_t StarBase::getTechProductionTime(int32_t techType, int32_t level) const {
    const float speed = getTechFacilitySpeed() * mPremiumAdvisor->getUnitsBuildTimeSpeedup();
    return static_cast<int32_t>(techs::getTechProductionTime(techType, level) / speed);
}

// An invalid level gives -1, which a caller must tell apart from a real price before charging it.
int32_t StarBase::getStarPortShipUpgradeCost(int32_t level) const {
    return validShipLevel(level) ? StarPort::getInfo_shipUpgradeResourceCount(level) : -1;
}

int32_t StarBase::getStarPortShipUpgradeTime(int32_t level) const {
    if (!validShipLevel(level)) return -1;
    // The advisor's value is a coefficient that multiplies the time, unlike the build speedup
    // above, which divides it.
    return static_cast<int32_t>(StarPort::getInfo_shipBuildTime(level) * mPremiumAdvisor->getUpgradeTimeCoeff());
}

// All star ports get their unit times refreshed before the one named in the profile starts
// producing, so production begins with current times. The refresh happens even when the profile
// names no port.
void StarBase::restartProduction(const game_logic::profile_data::ProfileData& info) {
    for (Building* port : mBuildings[Building::btStarPort]) static_cast<StarPort*>(port)->updateProductionUnitTimes();
    if (!info.star_base().has_production_star_port_uid()) return;
    Building* starPortBuilding = getBuildingByUID(static_cast<int32_t>(info.star_base().production_star_port_uid()));
    // The uid comes from the profile and may match nothing or a building of another type. The
    // static_cast below does not check the type, so this test has to come first.
    if (!starPortBuilding || starPortBuilding->getBuildingType() != Building::btStarPort) {
        __zev_assert(__FILE__, __LINE__,
                     "starPortBuilding && starPortBuilding->getBuildingType() == Building::btStarPort");
        return;
    }
    static_cast<StarPort*>(starPortBuilding)->startProduction();
}

void StarBase::finishStarPortsMercenaryCooldown() {
    forEachBuildingOfType(Building::btStarPort,
                          [](Building& port) { static_cast<StarPort&>(port).finishMercenariesProcess(); });
}

void StarBase::checkStarPorts() {
    forEachBuildingOfType(Building::btStarPort, [](Building& port) { static_cast<StarPort&>(port).dropFinishedProduction(); });
}

void StarBase::loadHeroesAndModules(const game_logic::profile_data::ProfileData& info) {
    for (const auto& build : info.star_base().builds())
        for (const auto& hero : build.heroes()) mHeroesInventory->loadHero(hero);
    // A profile without modules leaves the inventory untouched instead of loading an empty message
    // into it.
    if (info.star_base().has_modules()) mInventory->load(&info.star_base().modules());
}

// The buildings must be in place before this runs, because the units are handed to the first
// corporate headquarters in the list. Without one, the profile's reinforcements are skipped.
void StarBase::loadReinforcements(const game_logic::profile_data::ProfileData& info) {
    const BuildingList& headquarters = mBuildings[Building::btCorporateHQ];
    if (headquarters.empty()) return;
    auto* hq = static_cast<CorporateHQ*>(headquarters.front());
    for (const auto& unit : info.reinforcements())
        hq->addReinforcement(units::fromProto(static_cast<int32_t>(unit.type())), static_cast<int32_t>(unit.level()),
                             static_cast<int32_t>(unit.count()));
}

}  // namespace gameAPI
