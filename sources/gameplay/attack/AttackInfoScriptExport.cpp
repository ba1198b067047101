/*
 * Lets scripts read and drive an AttackInfo: its status, starports, unit and tech groups, heroes,
 * loot and battle moves. Apart from one static method, the entries of the table in exportAll()
 * lead to small functions that take the AttackInfo first and hand the call on, turning enums,
 * missing objects and unknown indexes into plain values such as 0, -1 or kNoType. Questions about
 * a whole set of groups walk the indexes from 0 until AttackInfo answers null. Nothing is stored
 * here; the state lives in the AttackInfo.
 */
#include "sources/gameplay/attack/AttackInfoScriptExport.h"

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/MatchLogs/NamedScriptObject.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfoScriptExport.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Tutorial/Tutorial.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameplay/UnitPathScriptExport.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"

namespace {

using gameAPI::AttackInfo;
using ResourceType = gameAPI::resources::ResourceType;

// Relies on the order of the status enum: a value added between sInited and sFinished counts as
// valid as well, and one added outside them does not.
bool isValid(AttackInfo* a) { return a->getStatus() >= AttackInfo::sInited && a->getStatus() <= AttackInfo::sFinished; }
int32_t getStatus(AttackInfo* a) { return a->getStatus(); }
int32_t getDestroyedPercent(AttackInfo* a) { return a->getDestroyedPercent(); }
bool inBattle(AttackInfo* a) { return a->getStatus() == AttackInfo::sBattle; }
int32_t getNumStarports(AttackInfo* a) { return a->getNumStarports(); }
int32_t getStarPortUnitsCapacity(AttackInfo* a, int32_t index) {
    const AttackInfo::Starport* port = a->getStarport(index);
    // An unknown index quietly counts as capacity 0, while getStarPortUID() raises an assertion
    // for it.
    return port ? port->capacity : 0;
}
bool selectStartPort(AttackInfo* a, int32_t index) { return a->selectStarport(index); }
int32_t getStarPortUID(AttackInfo* a, int32_t index) {
    const AttackInfo::Starport* port = a->getStarport(index);
    if (!port) {
        __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mStarports.size()");
        return 0;
    }
    return static_cast<int32_t>(port->uid);
}
int32_t getSelectedStarPortIndex(AttackInfo* a) { return a->getSelectedStarport(); }
int32_t getNumUnitGroups(AttackInfo* a, int32_t army) { return a->getNumUnitGroups(army); }

// Makes one getter per field: the field and the answer for a missing group are template arguments,
// so each table row gets a plain function of its own. unitGroupValue<&UG::count, -1> reads count,
// or gives -1 when getUnitGroup() answers null.
template <int32_t AttackInfo::UnitGroup::*Field, int32_t Fallback>
int32_t unitGroupValue(AttackInfo* a, int32_t army, int32_t group) {
    const AttackInfo::UnitGroup* ug = a->getUnitGroup(army, group);
    return ug ? ug->*Field : Fallback;
}
// The same for tech groups, whose fields belong to another struct and so need a template of their
// own.
template <int32_t AttackInfo::TechGroup::*Field, int32_t Fallback>
int32_t techGroupValue(AttackInfo* a, int32_t army, int32_t group) {
    const AttackInfo::TechGroup* tg = a->getTechGroup(army, group);
    return tg ? tg->*Field : Fallback;
}

// The loop knows no count: it ends at the first null, so the groups have to lie at consecutive
// indexes from 0. The first match wins: with types 5, 7, 7 a search for 7 answers 1, and a search
// for 6 answers -1.
int32_t getUnitGroupByType(AttackInfo* a, int32_t army, int32_t unitType) {
    for (int32_t g = 0; const AttackInfo::UnitGroup* ug = a->getUnitGroup(army, g); ++g)
        if (ug->type == unitType) return g;
    return -1;
}
// Tech groups are indexed apart from unit groups, so this answer fits the tech methods only.
int32_t getTechGroupByType(AttackInfo* a, int32_t army, int32_t techType) {
    for (int32_t g = 0; const AttackInfo::TechGroup* tg = a->getTechGroup(army, g); ++g)
        if (tg->type == techType) return g;
    return -1;
}

bool addUnitGroupTutorial(AttackInfo* a, int32_t army, int32_t unitType, int32_t level, int32_t count) {
    // A missing star base is tested first, so the tutorial is not asked through null. Both cases
    // raise the same assertion, whose text names only the tutorial.
    if (!a->getStarBase() || !a->getStarBase()->getTutorial().isActive())
        __zev_assert(__FILE__, __LINE__, "mStarBase->getTutorial().isActive()");
    return a->addUnitGroup(army, unitType, level, count, -1);
}
void clearUnitGroups(AttackInfo* a, int32_t army) {
    // Clearing is bound to an active tutorial by the same check as adding.
    if (!a->getStarBase() || !a->getStarBase()->getTutorial().isActive())
        __zev_assert(__FILE__, __LINE__, "mStarBase->getTutorial().isActive()");
    a->clearUnitGroups(army);
}
int32_t getNumTechGroups(AttackInfo* a, int32_t army) { return a->getNumTechGroups(army); }
bool techUse(AttackInfo* a, int32_t army, int32_t group, Vec2 position) { return a->techUse(army, group, position); }
bool isAnyTechUsed(AttackInfo* a, int32_t army) {
    // One use in one group is enough; an army without tech groups gives false.
    for (int32_t g = 0; const AttackInfo::TechGroup* tg = a->getTechGroup(army, g); ++g)
        if (tg->used > 0) return true;
    return false;
}
bool isAllTechsUsed(AttackInfo* a, int32_t army) {
    // Without this line an army with no tech groups would skip the loop and answer true. With
    // counts 2 and 1, uses of 2 and 0 give false, and uses of 2 and 1 give true.
    if (!a->getTechGroup(army, 0)) return false;
    for (int32_t g = 0; const AttackInfo::TechGroup* tg = a->getTechGroup(army, g); ++g)
        if (tg->used < tg->count) return false;
    return true;
}
// AttackInfo gets the flag as a number, hence the explicit 1 or 0.
bool techAction(AttackInfo* a, int32_t kind, int32_t uid, bool flag) { return a->techAction(kind, uid, flag ? 1 : 0); }
bool techUpdateBuff(AttackInfo* a, int32_t x, int32_t y, int32_t z) { return a->techUpdateBuff(x, y, z); }
bool isTechsValid(AttackInfo*) { return true; }
int32_t getNumHeroes(AttackInfo* a) { return a->getNumHeroes(); }
NamedScriptObject<gameAPI::heroes::Hero> getHeroByID(AttackInfo* a, int32_t id) { return {a->getHeroByID(id), "luaL_Hero"}; }
NamedScriptObject<gameAPI::heroes::Hero> getHeroByType(AttackInfo* a, int32_t heroType) { return {a->getHeroByType(heroType), "luaL_Hero"}; }
int32_t getHeroLevelByType(AttackInfo* a, int32_t heroType) { return a->getHeroLevelByType(heroType); }
// The script's number is cast straight to ResourceType, here and in the three resource functions
// that follow, so scripts have to use the enum's own values; renumbering the enum changes what
// they read.
int32_t getAvailableResource(AttackInfo* a, int32_t type) { return a->getLootable(static_cast<ResourceType>(type)); }
int32_t getLootedResource(AttackInfo* a, int32_t type) { return a->getLooted(static_cast<ResourceType>(type)); }
int32_t getLootedResourceWithBonuses(AttackInfo* a, int32_t type) {
    return a->getLootedWithBonuses(static_cast<ResourceType>(type));
}
int32_t getResultResource(AttackInfo* a, int32_t type) { return a->getResultResource(static_cast<ResourceType>(type)); }
// The address of the object AttackInfo refers to, not a copy: later changes show through it, and
// it is good only as long as that object lives.
gameAPI::PlayerInfo* getAttackerInfoPtr(AttackInfo* a) { return &a->getPlayerInfo(); }
bool startPreview(AttackInfo* a) { return a->startPreview(); }
bool goToBattle(AttackInfo* a) { return a->goToBattle(); }
int32_t unitSpawn(AttackInfo* a, int32_t army, int32_t group, GamePosition* position) {
    // A missing position becomes a default Vec2 instead of a call through null.
    return a->unitSpawn(army, group, position ? position->getPosition() : Vec2());
}
bool unitAttack(AttackInfo* a, int32_t uid) { return a->unitAttack(uid); }
// The first `count` points of the path (no more than it has) go to the battle log; without a path a count is
// refused there.
bool unitMove(AttackInfo* a, int32_t uid, GamePosition* position, UnitPath* path, int32_t count, float seconds) {
    const Vec2 at = position ? position->getPosition() : Vec2();
    if (!path) return a->unitMove(uid, at, nullptr, count, seconds);
    const auto& points = path->getPath();
    // With 6 points in the path a count of 10 becomes 6 and a count of -3 becomes 0, so the count
    // handed on does not exceed the points behind the pointer.
    const int32_t used = std::clamp<int32_t>(count, 0, static_cast<int32_t>(points.size()));
    // With no points to send the pointer is null, as in the call without a path.
    return a->unitMove(uid, at, used > 0 ? points.begin() : nullptr, used, seconds);
}
bool canSearchOther(AttackInfo* a) { return a->canSearchOther(); }
int32_t getHQLevel(AttackInfo* a) { return a->getHQLevel(); }
int32_t getMercenariesCooldown(AttackInfo* a) { return static_cast<int32_t>(a->getMercenariesCooldown()); }
void setMaxMercenariesCooldown(AttackInfo* a) { a->setMaxMercenariesCooldown(); }
bool getHasNext(AttackInfo* a) { return a->getHasNext(); }
bool getIgnoreResourceLootCoef(AttackInfo* a) { return a->isIgnoreLootCoef(); }
bool getTimerEnabled(AttackInfo* a) { return a->getTimerEnabled(); }
int32_t getBattleTime(AttackInfo* a) { return a->getBattleTime(); }

}  // namespace

namespace attack_info_export {

void exportAll() {
    using UG = AttackInfo::UnitGroup;
    using TG = AttackInfo::TechGroup;
    // The keys are what scripts call, so spellings such as selectStartPort and
    // getInfo_MercenrariesCooldownTime have to stay as they are. The latter is a static function
    // of AttackInfo and therefore bound with luaStaticMethod. In the template rows the type
    // getters fall back to kNoType and the other fields to -1, so a script has to test a missing
    // group against the value that belongs to the getter it called.
    luaExportClass<AttackInfo>({
        {"isValid", luaMethod<&isValid>},
        {"getStatus", luaMethod<&getStatus>},
        {"getDestroyedPercent", luaMethod<&getDestroyedPercent>},
        {"inBattle", luaMethod<&inBattle>},
        {"getNumStarports", luaMethod<&getNumStarports>},
        {"getStarPortUnitsCapacity", luaMethod<&getStarPortUnitsCapacity>},
        {"selectStartPort", luaMethod<&selectStartPort>},
        {"getStarPortUID", luaMethod<&getStarPortUID>},
        {"getSelectedStarPortIndex", luaMethod<&getSelectedStarPortIndex>},
        {"getNumUnitGroups", luaMethod<&getNumUnitGroups>},
        {"getUnitGroupNumSpawned", luaMethod<&unitGroupValue<&UG::spawned, -1>>},
        {"getUnitGroupSize", luaMethod<&unitGroupValue<&UG::count, -1>>},
        {"getUnitGroupByType", luaMethod<&getUnitGroupByType>},
        {"getUnitGroupLevel", luaMethod<&unitGroupValue<&UG::level, -1>>},
        {"getUnitGroupType", luaMethod<&unitGroupValue<&UG::type, AttackInfo::kNoType>>},
        {"addUnitGroupTutorial", luaMethod<&addUnitGroupTutorial>},
        {"clearUnitGroups", luaMethod<&clearUnitGroups>},
        {"getNumTechGroups", luaMethod<&getNumTechGroups>},
        {"techUse", luaMethod<&techUse>},
        {"getTechGroupType", luaMethod<&techGroupValue<&TG::type, AttackInfo::kNoType>>},
        {"getTechGroupByType", luaMethod<&getTechGroupByType>},
        {"getTechGroupLevel", luaMethod<&techGroupValue<&TG::level, -1>>},
        {"getTechGroupSize", luaMethod<&techGroupValue<&TG::count, -1>>},
        {"getTechGroupNumUsed", luaMethod<&techGroupValue<&TG::used, -1>>},
        {"isAnyTechUsed", luaMethod<&isAnyTechUsed>},
        {"isAllTechsUsed", luaMethod<&isAllTechsUsed>},
        {"techAction", luaMethod<&techAction>},
        {"techUpdateBuff", luaMethod<&techUpdateBuff>},
        {"isTechsValid", luaMethod<&isTechsValid>},
        {"getNumHeroes", luaMethod<&getNumHeroes>},
        {"getHeroByID", luaMethod<&getHeroByID>},
        {"getHeroByType", luaMethod<&getHeroByType>},
        {"getHeroLevelByType", luaMethod<&getHeroLevelByType>},
        {"getAvailableResource", luaMethod<&getAvailableResource>},
        {"getLootedResource", luaMethod<&getLootedResource>},
        {"getLootedResourceWithBonuses", luaMethod<&getLootedResourceWithBonuses>},
        {"getResultResource", luaMethod<&getResultResource>},
        {"getAttackerInfoPtr", luaMethod<&getAttackerInfoPtr>},
        {"startPreview", luaMethod<&startPreview>},
        {"goToBattle", luaMethod<&goToBattle>},
        {"unitSpawn", luaMethod<&unitSpawn>},
        {"unitAttack", luaMethod<&unitAttack>},
        {"unitMove", luaMethod<&unitMove>},
        {"canSearchOther", luaMethod<&canSearchOther>},
        {"getHQLevel", luaMethod<&getHQLevel>},
        {"getMercenariesCooldown", luaMethod<&getMercenariesCooldown>},
        {"setMaxMercenariesCooldown", luaMethod<&setMaxMercenariesCooldown>},
        {"getInfo_MercenrariesCooldownTime",
         luaStaticMethod<AttackInfo, &AttackInfo::getInfo_MercenrariesCooldownTime>},
        {"getHasNext", luaMethod<&getHasNext>},
        {"getIgnoreResourceLootCoef", luaMethod<&getIgnoreResourceLootCoef>},
        {"getTimerEnabled", luaMethod<&getTimerEnabled>},
        {"getBattleTime", luaMethod<&getBattleTime>},
    });
}

}  // namespace attack_info_export
