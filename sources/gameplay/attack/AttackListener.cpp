/*
 * Turns the events of a played battle log into actions in the running battle. Each override either
 * calls a Lua procedure by name or finds a battle object by UID and calls its replay method, and
 * most lookups pass through found, which logs a miss. Groups, hero levels and the battle timer
 * come from the loaded star base's attack record. setup must run before the log can drive the
 * listener; shutdown undoes it, and replayEnd calls shutdown itself once the battle is finished.
 */
#include "sources/gameplay/attack/AttackListener.h"

#include <algorithm>
#include <memory>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/techs_logic/TechUpdateLogic.h"
#include "sources/gameplay/towers_logic/TowerLogicBase.h"
#include "sources/gameplay/update_logic/BuildingUpdateLogic.h"
#include "sources/gameplay/update_logic/HeroUpdateLogic.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

using gameAPI::AttackInfo;
using gameAPI::AttackLog;

namespace {

// Owns the listener; the battle log is handed only the raw pointer, and get returns null while no
// replay is set up.
std::unique_ptr<AttackListener> gListener;

// Asks the profile again on each call instead of keeping a pointer. Returns null while no star
// base is loaded, which the callers test before use.
AttackInfo* attackInfo() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? &base->getAttackInfo() : nullptr;
}

// The technology effects a unit shows: kinetic armor, fury, nano heal and energy shield.
int32_t shownTechType(int32_t byteValue) {
    // Only these four byte values have an effect to show on a unit: 5 gives ttNanoHeal, while 4
    // gives -1, which techAction takes as nothing to show.
    switch (byteValue) {
        case 1: return techs::ttKineticArmor;
        case 3: return techs::ttFury;
        case 5: return techs::ttNanoHeal;
        case 7: return techs::ttEnergyShield;
        default: return -1;
    }
}

// What the error line calls each kind of missing object.
const char* const kMissingNames[] = {"unit", "hero", "tower", "building", "unit group", "technology group"};

}  // namespace

// A log of another battle, or a damaged one, names objects this battle does not have.
template <class Logic>
Logic* AttackListener::found(Logic* logic, Missing kind, int32_t id) {
    // The kind indexes both mReported and kMissingNames, so the order of the Missing enum and of
    // the names must stay the same. A flag is never cleared here: reporting starts afresh only
    // with a new listener. The pointer comes back unchanged, null included, so callers can test
    // the result directly.
    const auto index = static_cast<size_t>(kind);
    if (!logic && !mReported[index]) {
        mReported[index] = true;
        ZEV_LOG_ERROR("Replay: no %s %d; records naming a missing %s are dropped\n", kMissingNames[index], id,
                      kMissingNames[index]);
    }
    return logic;
}

UnitUpdateLogic* AttackListener::unitOf(int32_t uid) { return found(UnitUpdateLogic::findByUID(uid), Missing::unit, uid); }
HeroUpdateLogic* AttackListener::heroOf(int32_t uid) { return found(HeroUpdateLogic::findByUID(uid), Missing::hero, uid); }
towers_logic::TowerLogicBase* AttackListener::towerOf(int32_t uid) {
    return found(towers_logic::TowerLogicBase::findByUID(uid), Missing::tower, uid);
}

// The log gives a group number, not a unit type; the type is read from the attack record. Without
// a record the group is null too, so both cases end in the same report and no spawn. The callers
// pass group kind 0, 1 or 3.
void AttackListener::spawnFromGroup(int32_t groupKind, int32_t group, int32_t x, int32_t y) {
    AttackInfo* attack = attackInfo();
    const AttackInfo::UnitGroup* unitGroup = attack ? attack->getUnitGroup(groupKind, group) : nullptr;
    if (!found(unitGroup, Missing::unitGroup, group)) return;
    callLuaProc(nullptr, "spawnUnit", unitGroup->type, Vec2(static_cast<float>(x), static_cast<float>(y)), true);
}

void AttackListener::spawnUnit(int32_t group, int32_t x, int32_t y) {
    spawnFromGroup(0, group, x, y);
}

void AttackListener::spawnReinforcements(int32_t group, int32_t x, int32_t y) {
    spawnFromGroup(1, group, x, y);
}

void AttackListener::spawnMercs(int32_t group, int32_t x, int32_t y) {
    // No group lookup here: the group number itself goes to a different script procedure, so a
    // wrong number is not reported on this side.
    callLuaProc(nullptr, "spawnSpecialUnit", 2, group, Vec2(static_cast<float>(x), static_cast<float>(y)));
}

void AttackListener::spawnDailyUnits(int32_t group, int32_t x, int32_t y) {
    spawnFromGroup(3, group, x, y);
}

void AttackListener::hitUnit(int32_t uid, int32_t value) {
    if (UnitUpdateLogic* unit = unitOf(uid)) unit->replayReceiveDamage(value);
}

void AttackListener::unitAttack(int32_t uid) {
    if (UnitUpdateLogic* unit = unitOf(uid)) unit->replayAttackTarget();
}

void AttackListener::unitMove(int32_t uid, const Vec2& position, const AttackLog::PathPoint* points, int32_t count,
                              float angle) {
    // The points are handed on as a flat array of int8_t pairs, which holds only while PathPoint
    // is exactly two bytes with no padding. A wider coordinate must fail to compile here rather
    // than be misread.
    static_assert(sizeof(AttackLog::PathPoint) == 2 * sizeof(int8_t));
    if (UnitUpdateLogic* unit = unitOf(uid))
        unit->replayNewDestination(position, reinterpret_cast<const int8_t*>(points), count, angle);
}

void AttackListener::unitTarget(int32_t uid, int32_t targetKind, int32_t targetUID) {
    // The arguments change places: replaySetTarget takes the UID first, then a flag that is true
    // for any nonzero target kind.
    if (UnitUpdateLogic* unit = unitOf(uid)) unit->replaySetTarget(targetUID, targetKind != 0);
}

void AttackListener::setUnitShield(int32_t uid, bool on) {
    if (UnitUpdateLogic* unit = unitOf(uid)) unit->replaySetShield(on);
}

void AttackListener::spawnHero(int32_t heroType, int32_t x, int32_t y) {
    AttackInfo* attack = attackInfo();
    // A hero is spawned at level 1 or above: a missing attack record or a recorded level of 0 both
    // give 1, while 7 stays 7.
    const int32_t level = std::max(attack ? attack->getHeroLevelByType(heroType) : 0, 1);
    callLuaProc(nullptr, "spawnHero", heroType, level, Vec2(static_cast<float>(x), static_cast<float>(y)));
}

void AttackListener::hitHero(int32_t uid, int32_t healthPercent) {
    if (HeroUpdateLogic* hero = heroOf(uid)) hero->replaySetHealthPercent(healthPercent);
}

void AttackListener::heroAbility(int32_t uid, int32_t ability, float firstStart, float duration, float reload) {
    if (HeroUpdateLogic* hero = heroOf(uid))
        hero->replayAbility(static_cast<uint32_t>(ability), firstStart, duration, reload);
}

void AttackListener::heroEvent(int32_t uid) {
    // The lookup is made only for its report of a missing hero; the event changes nothing on a
    // hero that exists.
    heroOf(uid);
}

void AttackListener::hitBuilding(int32_t uid, int32_t value) {
    // The script finds the building itself, so an unknown UID is not counted or reported by found.
    callLuaProc(nullptr, "replay_inflictDamageToBuildingByUID", uid, value);
}

void AttackListener::towerTarget(int32_t towerUID, int32_t targetUID, bool targetIsUnit) {
    towers_logic::TowerLogicBase* tower = towerOf(towerUID);
    if (!tower) return;
    // Unlike the other UID events, a miss is not dropped here: the tower's target is set to null
    // after the report. The UID is range-checked before each lookup, so an invalid one also ends
    // as null.
    if (targetIsUnit) {
        UnitUpdateLogic* unit = UnitUpdateLogic::isValidUID(targetUID) ? UnitUpdateLogic::findByUID(targetUID) : nullptr;
        tower->getTarget().setUnit(found(unit, Missing::unit, targetUID));
    } else {
        BuildingUpdateLogic* building = targetUID >= 0 ? BuildingUpdateLogic::findByBuildingUID(targetUID) : nullptr;
        tower->getTarget().setBuilding(found(building, Missing::building, targetUID));
    }
}

void AttackListener::towerShot(int32_t towerUID) {
    towers_logic::TowerLogicBase* tower = towerOf(towerUID);
    // A shot needs the target the log gave before; a tower without one has nothing to fire at.
    if (tower && tower->getTarget().hasTarget()) tower->shootNow();
}

void AttackListener::setBattleTime(float seconds) {
    if (AttackInfo* attack = attackInfo()) attack->setTimer(seconds);
}

void AttackListener::startTech(int32_t groupKind, int32_t group, const Vec2& position) {
    AttackInfo* attack = attackInfo();
    const AttackInfo::TechGroup* techGroup = attack ? attack->getTechGroup(groupKind, group) : nullptr;
    if (!found(techGroup, Missing::techGroup, group)) return;
    callLuaProc(nullptr, "startTech", techGroup->type, position);
}

void AttackListener::techAction(int32_t byteValue, int32_t shortValue, bool flag) {
    // The script gets each action, whatever its byte value. Only for the four shown effects is
    // shortValue also read as a unit UID, and that lookup bypasses unitOf, so a miss is silent.
    callLuaProc(nullptr, "techAction", byteValue, shortValue, flag);
    const int32_t techType = shownTechType(byteValue);
    if (techType < 0) return;
    if (UnitUpdateLogic* unit = UnitUpdateLogic::findByUID(shortValue)) unit->replayTechEffect(techType, flag);
}

void AttackListener::techUpdateBuff(int32_t a, int32_t b, int32_t c) {
    callLuaProc(nullptr, "techUpdateBuff", a, b, c);
}

void AttackListener::techFinish(int32_t uid) {
    // The technology is looked up after the script call, so no pointer to it is held while script
    // code runs.
    callLuaProc(nullptr, "techFinish", uid);
    if (TechUpdateLogic* tech = TechUpdateLogic::findByUID(uid)) tech->forceEnd();
}

void AttackListener::replayEnd() {
    // The battle is finished while the listener is still installed. shutdown comes last because it
    // gives up ownership of this very object.
    if (AttackInfo* attack = attackInfo()) attack->finishBattle("");
    replay_listener::shutdown();
}

namespace replay_listener {

void setup() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    // Checked before shutdown, so a call without a star base leaves a listener already in place
    // untouched.
    if (!base) {
        ZEV_LOG_ERROR("setupReplayListener: no star base\n");
        return;
    }
    // Has to come before the new listener is made: it ends the towers' replay mode, which is
    // switched on again below.
    shutdown();
    gListener = std::make_unique<AttackListener>();
    base->getAttackInfo().getAttackLog().setReplayListener(gListener.get());
    towers_logic::TowerLogicBase::setReplay(true);
}

void shutdown() {
    // Makes a repeated call harmless, such as a script's shutdown after replayEnd has already done
    // it.
    if (!gListener) return;
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (base && base->getAttackInfo().getAttackLog().getMode() == AttackLog::modePlayer)
        base->getAttackInfo().getAttackLog().setReplayListener(nullptr);
    // A script may shut the listener down inside one of its own operations: the graveyard frees it after the frame.
    graveyard::bury(gListener.release());
    towers_logic::TowerLogicBase::setReplay(false);
}

AttackListener* get() { return gListener.get(); }

void exportScriptFunctions() {
    luaExportFunctions({
        {"setupReplayListener", luaFunction<&setup>},
        {"shutdownReplayListener", luaFunction<&shutdown>},
    });
}

}  // namespace replay_listener
