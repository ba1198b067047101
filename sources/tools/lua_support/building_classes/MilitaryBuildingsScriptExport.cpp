// Own rows of the hero pad, the unit research buildings, the mercenary buildings, the helicopter platform and
// the corporation headquarters.
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/star_base_mode.h"
#include "sources/tools/lua_support/base_exports/BuildingBasesScriptExport.h"
#include "sources/tools/lua_support/base_exports/StarBaseScriptExport.h"
#include "sources/tools/lua_support/building_classes/BuildingClassesScriptExport.h"

namespace {

using namespace gameAPI;

// The hero's type reaches the script as a plain number, not as an enumeration.
int32_t getHeroType(HeroPad* pad) { return pad->getHeroType(); }
int32_t getHeroLevel(HeroPad* pad) { return pad->getHeroLevel(); }
// The script passes an unsigned number and the model takes a signed one: 3 stays 3, while
// 4294967295 would arrive as -1.
bool setHero(HeroPad* pad, uint32_t heroType) { return pad->setHero(static_cast<int32_t>(heroType)); }
bool setHeroToAttack(HeroPad* pad) { return pad->setHeroToAttack(); }
bool setHeroToDefence(HeroPad* pad) { return pad->setHeroToDefence(); }

// This function and the ones after it up to upgradeUnitInstantly take the common base
// BaseUnitResearch, so one set serves the academy, the heavy vehicle factory and the machine shop.
// researchRows binds them to the concrete class.
bool isUnitAvailable(BaseUnitResearch* r, units::UnitType type) { return r->isUnitAvailable(type); }
int32_t getUnitLevel(BaseUnitResearch* r, units::UnitType type) { return r->getUnitLevel(type); }
bool canUnitUpgrade(BaseUnitResearch* r, units::UnitType type) { return r->canUnitUpgrade(type); }
bool isUnitUpgrading(BaseUnitResearch* r) { return r->isUnitUpgrading(); }
float getUnitUpgradeRemainedTime(BaseUnitResearch* r) { return r->getUnitUpgradeRemainedTime(); }
int32_t getUnitUpgradePercent(BaseUnitResearch* r) { return r->getUnitUpgradePercent(); }
bool startUnitUpgrade(BaseUnitResearch* r, units::UnitType type) { return r->startUnitUpgrade(type); }
bool cancelUnitUpgrade(BaseUnitResearch* r) { return r->cancelUnitUpgrade(); }
bool canFinishUnitUpgrade(BaseUnitResearch* r) { return r->canFinishUnitUpgrade(); }
int32_t getNumCrystalsForFinishUnitUpgrade(BaseUnitResearch* r) { return r->getNumCrystalsForFinishUnitUpgrade(); }
bool finishUnitUpgrade(BaseUnitResearch* r) { return r->finishUnitUpgrade(); }
int32_t getUpgradingUnitType(BaseUnitResearch* r) { return r->getUpgradingUnitType(); }
bool canUpgradeUnitInstantly(BaseUnitResearch* r, units::UnitType type) { return r->canUpgradeUnitInstantly(type); }
int32_t getNumCrystalsForUpgradeUnitInstantly(BaseUnitResearch* r, units::UnitType type) {
    return r->getNumCrystalsForUpgradeUnitInstantly(type);
}
bool upgradeUnitInstantly(BaseUnitResearch* r, units::UnitType type) { return r->upgradeUnitInstantly(type); }

// Carries a longer name than its row, which scripts know as getUnitType; MercenariesBuildingBase
// is what lets three building kinds share it.
int32_t getMercenaryUnitType(MercenariesBuildingBase* b) { return b->getUnitType(); }
int32_t getMercenaryUnitCount(MercenariesBuildingBase* b) { return b->getUnitCount(); }

int32_t getBoostLimitedTime(HelicopterPlatform* p) { return p->getBoostLimitedTime(); }
// Takes no platform because the total is asked of the class, unlike the limited time above, which
// belongs to one platform.
int32_t boostTotalTime() { return HelicopterPlatform::getBoostTotalTime(); }

int32_t getReinforcementCapacity(CorporateHQ* hq) { return hq->getReinforcementCapacity(); }
// Answers the places in use, which is neither the whole capacity nor the number
// getReinforcementsCount gives.
int32_t getReinforcementsPlacesCount(CorporateHQ* hq) { return hq->getUsedPlaces(); }
int32_t getReinforcementsCount(CorporateHQ* hq) { return hq->getReinforcementsCount(); }
int32_t getReinforcementUnitType(CorporateHQ* hq, int32_t index) { return hq->getReinforcementUnitType(index); }
int32_t getReinforcementUnitLevel(CorporateHQ* hq, int32_t index) { return hq->getReinforcementUnitLevel(index); }
int32_t getReinforcementUnitCount(CorporateHQ* hq, int32_t index) { return hq->getReinforcementUnitCount(index); }
// Level comes before count and both are plain numbers, so swapping them still compiles: type, 3,
// 10 means level 3 and count 10.
bool addReinforcement(CorporateHQ* hq, units::UnitType type, int32_t level, int32_t count) {
    return hq->addReinforcement(type, level, count);
}
// Needs a level but no building, so a script can ask about a level that no headquarters on the
// base has.
int32_t reinforcementCapacity(int32_t level) { return CorporateHQ::getInfo_reinforcementCapacity(level); }

// Builds the same rows for each research building. T has to convert to BaseUnitResearch, since the
// bound functions take that base; naming T in luaMethod ties the row to the concrete script class,
// which the function's own signature does not reveal.
template <class T>
building_classes_export::Rows researchRows() {
    // getUnitCurrentLevel is the one static row here: it comes from building_bases_export and is
    // bound without an object, whereas getUnitLevel asks the building it is called on.
    return {
        {"isUnitAvailable", luaMethod<&isUnitAvailable, T>},
        {"getUnitLevel", luaMethod<&getUnitLevel, T>},
        {"canUnitUpgrade", luaMethod<&canUnitUpgrade, T>},
        {"isUnitUpgrading", luaMethod<&isUnitUpgrading, T>},
        {"getUnitUpgradeRemainedTime", luaMethod<&getUnitUpgradeRemainedTime, T>},
        {"getUnitUpgradePercent", luaMethod<&getUnitUpgradePercent, T>},
        {"getUnitCurrentLevel", luaStaticMethod<T, &building_bases_export::getUnitCurrentLevel>},
        {"startUnitUpgrade", luaMethod<&startUnitUpgrade, T>},
        {"cancelUnitUpgrade", luaMethod<&cancelUnitUpgrade, T>},
        {"canFinishUnitUpgrade", luaMethod<&canFinishUnitUpgrade, T>},
        {"getNumCrystalsForFinishUnitUpgrade", luaMethod<&getNumCrystalsForFinishUnitUpgrade, T>},
        {"finishUnitUpgrade", luaMethod<&finishUnitUpgrade, T>},
        {"getUpgradingUnitType", luaMethod<&getUpgradingUnitType, T>},
        {"canUpgradeUnitInstantly", luaMethod<&canUpgradeUnitInstantly, T>},
        {"getNumCrystalsForUpgradeUnitInstantly", luaMethod<&getNumCrystalsForUpgradeUnitInstantly, T>},
        {"upgradeUnitInstantly", luaMethod<&upgradeUnitInstantly, T>},
    };
}

// The same scheme as researchRows, with MercenariesBuildingBase as the base that T has to convert
// to.
template <class T>
building_classes_export::Rows mercenaryRows() {
    return {
        {"getUnitType", luaMethod<&getMercenaryUnitType, T>},
        {"getUnitCount", luaMethod<&getMercenaryUnitCount, T>},
    };
}

}  // namespace

namespace building_classes_export {

// A kind with rows of its own needs this definition and also the declaration in the header.
// exportAll is inline there, and without the declaration its callers would see just the primary
// template with its empty list.
template <>
Rows ownRows<HeroPad>() {
    // luaL_Reg holds a bare pointer to the name, and the vector is gone once exportClass has read
    // it. String literals outlive both, so names should stay literals instead of being built at
    // run time.
    return {
        {"getHeroType", luaMethod<&getHeroType>},
        {"getHeroLevel", luaMethod<&getHeroLevel>},
        {"setHero", luaMethod<&setHero>},
        {"setHeroToAttack", luaMethod<&setHeroToAttack>},
        {"setHeroToDefence", luaMethod<&setHeroToDefence>},
    };
}
// Academy is given twice on purpose: once to choose the specialization and once to bind the rows
// to that class. The two must agree, or the rows would be bound to another building's class.
template <>
Rows ownRows<Academy>() {
    return researchRows<Academy>();
}
template <>
Rows ownRows<HeavyVehicleFactory>() {
    return researchRows<HeavyVehicleFactory>();
}
template <>
Rows ownRows<MachineShop>() {
    return researchRows<MachineShop>();
}
template <>
Rows ownRows<ShellSquadron>() {
    return mercenaryRows<ShellSquadron>();
}
template <>
Rows ownRows<AtomicCavalry>() {
    return mercenaryRows<AtomicCavalry>();
}
template <>
Rows ownRows<TechForceZeta>() {
    return mercenaryRows<TechForceZeta>();
}
template <>
Rows ownRows<HelicopterPlatform>() {
    // The two times are bound differently: the limited one needs a platform object, the total one
    // is called on the class.
    return {
        {"getBoostLimitedTime", luaMethod<&getBoostLimitedTime>},
        {"getBoostTotalTime", luaStaticMethod<HelicopterPlatform, &boostTotalTime>},
    };
}
// The script names differ from the functions here: getCapacity binds getReinforcementCapacity, and
// getInfo_reinforcementCapacity binds reinforcementCapacity. The first reads the capacity of a
// given headquarters, the second that of a level passed in.
template <>
Rows ownRows<CorporateHQ>() {
    return {
        {"getCapacity", luaMethod<&getReinforcementCapacity>},
        {"getReinforcementsPlacesCount", luaMethod<&getReinforcementsPlacesCount>},
        {"getReinforcementsCount", luaMethod<&getReinforcementsCount>},
        {"getReinforcementUnitType", luaMethod<&getReinforcementUnitType>},
        {"getReinforcementUnitLevel", luaMethod<&getReinforcementUnitLevel>},
        {"getReinforcementUnitCount", luaMethod<&getReinforcementUnitCount>},
        {"addReinforcement", luaMethod<&addReinforcement>},
        {"getInfo_reinforcementCapacity", luaStaticMethod<CorporateHQ, &reinforcementCapacity>},
    };
}

}  // namespace building_classes_export
