/*
 * Holds what all technologies share: numbering, the registry, level data with module bonuses, the
 * countdown and the helpers for picking units and hitting buildings. setLevel loads duration,
 * range and module; update() then counts the live time down, calls the kind's updateTech and
 * finally end(), which runs onEnd once. The registry gTechs lists technologies from construction
 * until leaveBattle and serves the lookups by type and uid.
 */
#include "sources/gameplay/techs_logic/TechUpdateLogic.h"

#include <glm/geometric.hpp>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/map/GamePosition.h"
#include "sources/gameplay/update_logic/BuildingUpdateLogic.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

namespace {

LogicRegistry<TechUpdateLogic, TechUpdateLogic::kMaxTechs> gTechs;
int32_t gNextUID = 0;
// The battle whose technologies gNextUID numbers.
uint32_t gNumberedBattle = 0;

// Each battle numbers its technologies from 0, so that a replay's technologies take the recorded uids.
int32_t takeUID() {
    const uint32_t battle = gameAPI::AttackInfo::getBattlesBegun();
    // If the last battle handed out 0, 1 and 2, the first technology after the battle count
    // changes gets 0 again.
    if (battle != gNumberedBattle) {
        gNumberedBattle = battle;
        gNextUID = 0;
    }
    return gNextUID++;
}

gameAPI::StarBase* currentBase() { return gameAPI::profile::getStarBase(); }

bool currentBaseIs(gameAPI::StarBaseMode mode) {
    const gameAPI::StarBase* base = currentBase();
    // Without a base the answer is false for every mode.
    return base && base->getMode() == mode;
}

}  // namespace

// The replay mark is taken once, here, so the base must already be in its mode. mListed keeps the
// registry's answer, and leaveBattle removes only what was listed.
TechUpdateLogic::TechUpdateLogic(GamePosition* position)
    : UpdateLogic(position),
      mUID(takeUID()),
      mIsReplay(currentBaseIs(gameAPI::modeReplay)),
      mListed(gTechs.add(this)) {}

void TechUpdateLogic::leaveBattle() {
    if (mListed) gTechs.remove(this);
}

bool TechUpdateLogic::update(float dt) {
    if (mLiveTime < 0.0f) return true;
    // A technology ended early keeps counting its time down without effects.
    mLiveTime -= dt;
    // The time is lowered first, so updateTech sees the new value and still runs on the step that
    // crosses zero: 0.1 left and a dt of 0.25 give one last call at -0.15, then end().
    if (!mEnded) updateTech(dt);
    if (mLiveTime < 0.0f) end();
    return true;
}

void TechUpdateLogic::end() {
    if (mEnded) return;
    // Set before onEnd, so a call of end() from within it returns at once.
    mEnded = true;
    onEnd();
}

void TechUpdateLogic::forceEnd() {
    if (mEnded) return;
    // Only a forced end in attack mode is reported to the attack info; a technology that runs out
    // goes straight to end(). The test above keeps it from being reported twice.
    if (currentBaseIs(gameAPI::modeAttack)) currentBase()->getAttackInfo().techFinish(mUID);
    end();
}

void TechUpdateLogic::setLevel(int32_t level) {
    if (level < 0) {
        // The old level and values stay. Overrides repeat the test because this method returns
        // nothing to tell them.
        ZEV_LOG_ERROR("Wrong Tech level(%d)!\n", level);
        return;
    }
    mLevel = level;
    gameAPI::StarBase* base = currentBase();
    // The module must be in place before the percentages below are read.
    mModule = lifetime::TrackedRef<gameAPI::Module>(
        base ? base->getInventory().getActiveModuleByType(gameAPI::Module::getTypeForTech(getTechType())) : nullptr);
    const float duration = techs::getTechDuration(getTechType(), level);
    // A duration of 10 with a 20 percent bonus becomes 12.
    mLiveTime = mTotalLiveTime = duration + duration * modulePercent(gameAPI::Module::aDuration) * 0.01f;
    const float range = techs::getTechRange(getTechType(), level);
    mRange = range + range * modulePercent(gameAPI::Module::aRange) * 0.01f;
}

void TechUpdateLogic::setType(int32_t type) { ZEV_LOG_ERROR("Wrong Tech Type(%d)!\n", type); }

// Puts the values in as given, without module bonuses; a later setLevel works out range and live
// time anew.
void TechUpdateLogic::setState(float range, float liveTime, float value) {
    mRange = range;
    setLiveTime(liveTime);
    mValue = value;
}

void TechUpdateLogic::setPosition(const Vec2& corner) { mPosition->setPosition(corner); }

Vec2 TechUpdateLogic::getCenterPosition() const { return mPosition->getCenterPosition(); }

const gameAPI::Module* TechUpdateLogic::getModule() const { return mModule.get(); }

float TechUpdateLogic::modulePercent(int32_t attribute) const {
    const gameAPI::Module* module = getModule();
    // No module means 0 percent, which leaves the callers' factor 1 + percent * 0.01 at 1.
    return module ? static_cast<float>(module->getAttributeValue(attribute)) : 0.0f;
}

float TechUpdateLogic::modulePercentForUnit(int32_t attribute, int32_t unitType) const {
    const gameAPI::Module* module = getModule();
    return module ? static_cast<float>(module->getAttributeValueForUnit(attribute, unitType)) : 0.0f;
}

float TechUpdateLogic::modulePercentForBuilding(int32_t attribute, int32_t buildingType) const {
    const gameAPI::Module* module = getModule();
    return module ? static_cast<float>(module->getAttributeValueForBuilding(attribute, buildingType)) : 0.0f;
}

float TechUpdateLogic::unitRate(UnitUpdateLogic* unit) const {
    const int32_t group = techs::getUnitObjectsGroup(unit->getUnitCType());
    // Units outside the known groups keep the full effect.
    if (group < 0 || group >= techs::numObjectsGroups) return 1.0f;
    return techs::getTechGroupRate(getTechType(), mLevel, group);
}

float TechUpdateLogic::towersRate() const { return techs::getTechGroupRate(getTechType(), mLevel, techs::ogTowers); }

bool TechUpdateLogic::covers(const Vec2& cell) const {
    const Vec2 d = cell - getCenterPosition();
    // Compares squares to avoid a root. The edge is outside: an offset of (3, 4) with a range of 5
    // gives 25 < 25, which is false.
    return glm::dot(d, d) < mRange * mRange;
}

bool TechUpdateLogic::isLivingAttacker(const UnitUpdateLogic* unit) { return unit->isAlive() && unit->isEnemy(); }

BuildingUpdateLogic* TechUpdateLogic::hittableBuilding(int32_t buildingUID) {
    BuildingUpdateLogic* building = BuildingUpdateLogic::findByBuildingUID(buildingUID);
    // Null also covers buildings that have not appeared yet, so callers must test the result.
    if (!building || building->isStateDestroyed() || !building->hasAppeared()) return nullptr;
    return building;
}

// The damage itself is done by a Lua function; a second one gets the same values. The state of the
// building is not checked here.
void TechUpdateLogic::hitBuilding(int32_t buildingUID, float amount) {
    callLuaProc(nullptr, "inflictDamageToBuildingByUID", buildingUID, amount);
    callLuaProc(nullptr, "techDebug_inflictDamageToBuildingByUID", buildingUID, amount);
}

// Goes by live time, not by mEnded, so a technology ended early counts until its time has run out.
bool TechUpdateLogic::hasAliveTech(int32_t type) {
    for (const TechUpdateLogic* tech : gTechs)
        if (tech->getTechType() == type && tech->mLiveTime > 0.0f) return true;
    return false;
}

TechUpdateLogic* TechUpdateLogic::findByUID(int32_t uid) {
    for (TechUpdateLogic* tech : gTechs)
        if (tech->mUID == uid) return tech;
    return nullptr;
}

const LogicRegistry<TechUpdateLogic, TechUpdateLogic::kMaxTechs>& TechUpdateLogic::techs() { return gTechs; }
