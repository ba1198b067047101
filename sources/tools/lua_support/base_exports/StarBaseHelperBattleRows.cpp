/*
 * Gives scripts read access to an attack and a few ways to act on it, through the StarBase passed
 * in; nothing is stored here between calls. Armies are lists of unit groups addressed by an army
 * constant and an index, and the templates fix the army at compile time. A lookup by index reports
 * a missing group and yields a fallback value, while a scan over an army treats a missing group as
 * its normal end. Functions that take a resource type go through one range check first. The
 * tutorial functions check that a tutorial is active before they touch the groups.
 */
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/Tutorial/Tutorial.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/guest/GuestInfo.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/tools/lua_support/base_exports/StarBaseHelperRows.h"

namespace star_base_helper_rows {

using gameAPI::AttackInfo;
using units::atDailyUnits;
using units::atMerc;
using units::atOwn;
using units::atReinf;

namespace {

constexpr UnitType kNoUnitType = static_cast<UnitType>(units::numUnitTypes);

// A group of an army; a missing group is reported.
const AttackInfo::UnitGroup* groupOf(StarBase* b, int32_t army, int32_t group) {
    const AttackInfo::UnitGroup* found = b->getAttackInfo().getUnitGroup(army, group);
    // The scans in this file call getUnitGroup directly and stop at its null. Going through
    // groupOf there would raise this report at the end of each full walk. If the assert returns,
    // the null goes on to the caller, so callers test the result before they use it.
    if (!found) __zev_assert(__FILE__, __LINE__, "(uint)group < groups.size()");
    return found;
}

// Sums a field over the groups of a unit type in the given armies.
template <int32_t AttackInfo::UnitGroup::*Field>
int32_t sumOver(StarBase* b, UnitType unit, std::initializer_list<int32_t> armies) {
    int32_t sum = 0;
    // Indexes run from 0 until getUnitGroup returns null, so an empty army adds nothing. Several
    // groups of one type all count: with counts 10 and 5 in one army and 3 in another, the count
    // sum is 18. An army listed twice would be added twice.
    for (const int32_t army : armies)
        for (int32_t g = 0; const AttackInfo::UnitGroup* group = b->getAttackInfo().getUnitGroup(army, g); ++g)
            if (group->type == unit) sum += group->*Field;
    return sum;
}

void checkTutorial(StarBase* b) {
    if (!b->getTutorial().isActive()) __zev_assert(__FILE__, __LINE__, "mStarBase->getTutorial().isActive()");
}

}  // namespace

bool inBattle(StarBase* b) { return b->getAttackInfo().getStatus() == AttackInfo::sBattle; }

template <int32_t Army>
int32_t getNumGroups(StarBase* b) {
    return b->getAttackInfo().getNumUnitGroups(Army);
}
template <int32_t Army>
UnitType getGroupUnitType(StarBase* b, int32_t group) {
    const AttackInfo::UnitGroup* found = groupOf(b, Army, group);
    return found ? static_cast<UnitType>(found->type) : kNoUnitType;
}
template <int32_t Army>
const char* getGroupUnitName(StarBase* b, int32_t group) {
    const AttackInfo::UnitGroup* found = groupOf(b, Army, group);
    return units::getUnitName(found ? found->type : kNoUnitType);
}
template <int32_t Army>
int32_t getGroupLevel(StarBase* b, int32_t group) {
    const AttackInfo::UnitGroup* found = groupOf(b, Army, group);
    return found ? found->level : -1;
}
template <int32_t Army>
int32_t getGroupCount(StarBase* b, int32_t group) {
    const AttackInfo::UnitGroup* found = groupOf(b, Army, group);
    // A group that exists but is empty gives 0, so a caller can tell it from a missing one, which
    // gives -1.
    return found ? found->count : -1;
}
template <int32_t Army>
int32_t getGroupSpawned(StarBase* b, int32_t group) {
    const AttackInfo::UnitGroup* found = groupOf(b, Army, group);
    return found ? found->spawned : -1;
}
template <int32_t Army>
int32_t getGroupKilled(StarBase* b, int32_t group) {
    const AttackInfo::UnitGroup* found = groupOf(b, Army, group);
    return found ? found->killed : -1;
}
template <int32_t Army>
bool isArmySpawned(StarBase* b) {
    // One group with a spawned unit is enough, and the walk stops there: spawned values of 0, 0
    // and 3 give true at index 2. An army with no groups gives false.
    for (int32_t g = 0; const AttackInfo::UnitGroup* group = b->getAttackInfo().getUnitGroup(Army, g); ++g)
        if (group->spawned > 0) return true;
    return false;
}
template <int32_t Army>
int32_t spawn(StarBase* b, int32_t group, Vec2 cell) {
    return b->getAttackInfo().unitSpawn(Army, group, cell);
}

// The template bodies live in this file, so other files can link only to instances created here.
// The macro makes the set of functions the armies have in common; a script row for another army or
// reader needs a line here too, or the link fails.
#define ZEV_ARMY_READERS(Army)                                                  \
    template int32_t getNumGroups<Army>(StarBase*);                             \
    template UnitType getGroupUnitType<Army>(StarBase*, int32_t);               \
    template const char* getGroupUnitName<Army>(StarBase*, int32_t);           \
    template int32_t getGroupLevel<Army>(StarBase*, int32_t);                   \
    template int32_t getGroupCount<Army>(StarBase*, int32_t);                   \
    template int32_t spawn<Army>(StarBase*, int32_t, Vec2);
ZEV_ARMY_READERS(atOwn)
ZEV_ARMY_READERS(atReinf)
ZEV_ARMY_READERS(atMerc)
ZEV_ARMY_READERS(atDailyUnits)
#undef ZEV_ARMY_READERS
template int32_t getGroupSpawned<atOwn>(StarBase*, int32_t);
template int32_t getGroupKilled<atMerc>(StarBase*, int32_t);
template bool isArmySpawned<atReinf>(StarBase*);
template bool isArmySpawned<atMerc>(StarBase*);
template bool isArmySpawned<atDailyUnits>(StarBase*);

int32_t getUnitGroupByType(StarBase* b, UnitType unit) {
    // The lowest index wins when own groups share a type. The result fits the atOwn readers and
    // spawn, but -1 has to be ruled out first.
    for (int32_t g = 0; const AttackInfo::UnitGroup* group = b->getAttackInfo().getUnitGroup(atOwn, g); ++g)
        if (group->type == unit) return g;
    return -1;
}

int32_t getAllUnitLevel(StarBase* b, UnitType unit) {
    // The order decides which level is reported when armies hold the type at different levels: own
    // units at level 4 hide reinforcements at level 6. A type found nowhere gives 1, so the result
    // can't be used to test whether the type is present.
    for (const int32_t army : {atOwn, atReinf, atDailyUnits})
        for (int32_t g = 0; const AttackInfo::UnitGroup* group = b->getAttackInfo().getUnitGroup(army, g); ++g)
            if (group->type == unit) return group->level;
    return 1;
}

int32_t spawnUnitAll(StarBase* b, UnitType unit, Vec2 cell) {
    // Own units go first, then daily units, then reinforcements, and groups with spawned equal to
    // count are passed over. With own units at 5 of 5 and daily units at 2 of 3, the call spawns
    // from the daily group. One call makes at most one unitSpawn, and the final -1 means these
    // armies have nothing of this type left. Mercenaries aren't searched.
    for (const int32_t army : {atOwn, atDailyUnits, atReinf})
        for (int32_t g = 0; const AttackInfo::UnitGroup* group = b->getAttackInfo().getUnitGroup(army, g); ++g)
            if (group->type == unit && group->spawned < group->count)
                return b->getAttackInfo().unitSpawn(army, g, cell);
    return -1;
}

int32_t getAllUnitCount(StarBase* b, UnitType unit) {
    // Mercenaries stay out of these totals. Taking a getAdd figure from the matching getAll figure
    // leaves the atOwn part.
    return sumOver<&AttackInfo::UnitGroup::count>(b, unit, {atReinf, atDailyUnits, atOwn});
}
int32_t getAllUnitNumKilled(StarBase* b, UnitType unit) {
    return sumOver<&AttackInfo::UnitGroup::killed>(b, unit, {atReinf, atDailyUnits, atOwn});
}
int32_t getAllUnitNumSpawned(StarBase* b, UnitType unit) {
    return sumOver<&AttackInfo::UnitGroup::spawned>(b, unit, {atReinf, atDailyUnits, atOwn});
}
int32_t getAddUnitCount(StarBase* b, UnitType unit) {
    return sumOver<&AttackInfo::UnitGroup::count>(b, unit, {atReinf, atDailyUnits});
}
int32_t getAddUnitNumKilled(StarBase* b, UnitType unit) {
    return sumOver<&AttackInfo::UnitGroup::killed>(b, unit, {atReinf, atDailyUnits});
}
int32_t getAddUnitNumSpawned(StarBase* b, UnitType unit) {
    return sumOver<&AttackInfo::UnitGroup::spawned>(b, unit, {atReinf, atDailyUnits});
}

const char* getAttackerName(StarBase* b) { return b->getOpponentInfo().getName(); }
bool getAttackerGoldNick(StarBase* b) { return b->getOpponentInfo().isGoldName(); }
int32_t getAttackerTrophies(StarBase* b) { return b->getOpponentInfo().getTrophies(); }

namespace {
bool isResourceType(ResourceType type) {
    // Valid values run from 0 to numResourceTypes - 1, so numResourceTypes itself fails, as does a
    // negative value. Callers then return -1 and don't pass the type on to the model.
    if (type >= 0 && type < gameAPI::resources::numResourceTypes) return true;
    __zev_assert(__FILE__, __LINE__, "resourceType < numResourceTypes");
    return false;
}
}  // namespace

int32_t getAttackerResourcesCapacity(StarBase* b, ResourceType type) {
    return isResourceType(type) ? b->getOpponentInfo().getCapacity(type) : -1;
}
int32_t getAttackerResources(StarBase* b, ResourceType type) {
    return isResourceType(type) ? b->getOpponentInfo().getResource(type) : -1;
}
int32_t getAttackerCrystals(StarBase* b) { return b->getOpponentInfo().getCrystals(); }
int32_t getAvailableResource(StarBase* b, ResourceType type) {
    return isResourceType(type) ? b->getAttackInfo().getLootable(type) : -1;
}
int32_t getLootedResource(StarBase* b, ResourceType type) {
    return isResourceType(type) ? b->getAttackInfo().getLooted(type) : -1;
}
int32_t getLootedResourceWithBonuses(StarBase* b, ResourceType type) {
    return isResourceType(type) ? b->getAttackInfo().getLootedWithBonuses(type) : -1;
}
int32_t getResultResource(StarBase* b, ResourceType type) {
    return isResourceType(type) ? b->getAttackInfo().getResultResource(type) : -1;
}
// The pointer borrows the id string's characters, so it must be used or copied before that string
// changes or goes away.
const char* getFinishedMatchId(StarBase* b) { return b->getAttackInfo().getMatchLog().getMatchId().c_str(); }
ForeignObject<gameAPI::MatchLog, kMatchLog> getBattleMatchLog(StarBase* b) {
    // Wraps the address of the log that the attack info hands out, not a copy, so later changes to
    // the log show through it.
    return {&b->getAttackInfo().getMatchLog()};
}
// 0 and 3 stars are taken as the two ends of the range, here and for war points.
int32_t getAttackerMinTrophies(StarBase* b) { return b->getAttackInfo().getTrophiesForStars(0); }
int32_t getAttackerMaxTrophies(StarBase* b) { return b->getAttackInfo().getTrophiesForStars(3); }
int32_t getAttackerMinWarPoints(StarBase* b) { return b->getAttackInfo().getWarPointsForStars(0); }
int32_t getAttackerMaxWarPoints(StarBase* b) { return b->getAttackInfo().getWarPointsForStars(3); }

bool removeReinforcementsFromStarport(StarBase* b, int32_t starPortUID, UnitType unit, int32_t count) {
    return b->removeReinforcementsFromStarport(starPortUID, unit, count);
}

int32_t getGuestCrystals(StarBase* b) { return b->getGuestInfo().getPlayerInfo().getCrystals(); }
int32_t getGuestResources(StarBase* b, ResourceType type) {
    return isResourceType(type) ? b->getGuestInfo().getPlayerInfo().getResource(type) : -1;
}
int32_t getGuestResourcesCapacity(StarBase* b, ResourceType type) {
    return isResourceType(type) ? b->getGuestInfo().getPlayerInfo().getCapacity(type) : -1;
}

bool hitUnit(StarBase* b, int32_t uid, float percent) { return b->getAttackInfo().hitUnit(uid, percent); }

bool addUnitGroupTutorial(StarBase* b, ArmyType army, UnitType unit, int32_t level, int32_t count) {
    checkTutorial(b);
    return b->getAttackInfo().addUnitGroup(army, unit, level, count, -1);
}

void clearUnitGroups(StarBase* b) {
    checkTutorial(b);
    b->getAttackInfo().clearUnitGroups(atOwn);
}

void setReplaySpeed(StarBase* b, int32_t speed) { b->getAttackInfo().getAttackLog().setSpeed(speed); }

ArmyType getArmyType(StarBase* b, int32_t uid) {
    return static_cast<ArmyType>(b->getAttackInfo().getSpawnedUnitArmyType(uid));
}

}  // namespace star_base_helper_rows
