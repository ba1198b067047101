// Drops of units, special armies and heroes and uses of technologies: where a drop is permitted, which free cell
// takes it, the battle-state check and the script calls and notices.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ZEVEngine/native/core/lifetime/walk.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/math/math_common.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/border/starbase_border.h"
#include "sources/gameplay/input/input_manager.h"
#include "sources/gameplay/input/input_notices.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/map/map_teleport.h"

namespace {

using namespace input_manager::notices;
using gameAPI::AttackInfo;
using gameAPI::StarBase;

// Offsets are tried in table order, so the straight neighbours at distance 1 come before those at
// 2 and 3; diagonal cells are not in the table.
constexpr int32_t kNumNearOffsets = 12;
constexpr int32_t kNearOffsets[kNumNearOffsets][2] = {{1, 0},  {-1, 0}, {0, 1},  {0, -1}, {2, 0},  {-2, 0},
                                                      {0, 2},  {0, -2}, {3, 0},  {-3, 0}, {0, 3},  {0, -3}};

// Null unless the profile's base is in attack mode, which is why each drop function can simply
// return when it gets null.
StarBase* attackBase() {
    StarBase* base = gameAPI::profile::getStarBase();
    return base && base->getMode() == gameAPI::modeAttack ? base : nullptr;
}

AttackInfo* attackInfo() {
    StarBase* base = attackBase();
    return base ? &base->getAttackInfo() : nullptr;
}

// The group of each unit of the army's groups, in order.
std::vector<int32_t> groupOfEachUnit(const AttackInfo& attack, int32_t army) {
    std::vector<int32_t> groups;
    // Group counts of 2, 0 and 3 give 0, 0, 2, 2, 2. A negative count is raised to 0 first,
    // because as a size_t it would become a huge number.
    for (int32_t g = 0; g < attack.getNumUnitGroups(army); ++g)
        groups.insert(groups.end(), static_cast<size_t>(std::max(attack.getUnitGroup(army, g)->count, 0)), g);
    return groups;
}

// The first teleport zone whose radius holds the cell, whatever its capacity.
TeleportZone* zoneAt(const Vec2& cell, int32_t places) { return places > 0 ? map::findTeleportZone(cell, 0) : nullptr; }

// Battle state: the first touch of a timed preview starts the battle and drops nothing; drops happen only in
// the battle; any other state gets the wrong-state notice.
bool inBattle(AttackInfo& attack) {
    if (attack.getStatus() == AttackInfo::sBattle) return true;
    if (attack.getStatus() == AttackInfo::sPreview && attack.getTimerEnabled()) {
        attack.goToBattle();
        return false;
    }
    once(gWrongNotified, "spawnUnitWrongState");
    return false;
}

// A refused drop: the border is shown and the notice tells a teleport short of capacity from a forbidden cell.
void refuseDrop(const StarBase& base, const Vec2& cell, int32_t places) {
    // The border is shown on each refusal, even when the notice has already been given and the
    // function returns on the next line.
    starbase_border::show();
    if (gWrongNotified) return;
    bool teleportShort = false;
    // Finds the answer that the second step reads. The script function is looked for as well, so
    // that scripts without the teleport notice get the general wrong-place notice.
    const auto askTeleport = [&] {
        TeleportZone* zone = zoneAt(cell, places);
        teleportShort = zone && places > zone->getZoneCapacityLeft() &&
                        hasLuaProc("TechnologyHelper", "spawnUnitFromTeleportError");
    };
    const auto tell = [&] {
        if (teleportShort)
            callLuaProc("TechnologyHelper", "spawnUnitFromTeleportError");
        else
            callLuaProc(nullptr, "spawnUnitWrongPlace");
    };
    base.runWhileStands(askTeleport, tell);
    gWrongNotified = true;
}

// Both offsets can come out as 0, so the cell itself is a possible result. Neither passability nor
// the border is looked at here; the caller tests the cell.
Vec2 randomNeighbour(const Vec2& cell) {
    const int32_t dx = math::getRandomInt(-1, 1);
    const int32_t dy = math::getRandomInt(-1, 1);
    return cell + Vec2(static_cast<float>(dx), static_cast<float>(dy));
}

}  // namespace

namespace input_manager {

// Either reason is enough: a teleport zone with room for the places, or a cell outside the border.
// A zone that is too full does not forbid the drop by itself: 5 places on a zone with 3 left are
// still permitted if the cell lies outside the border. With 0 places or fewer no zone is looked up
// and the border alone decides.
bool isDropPermitted(const Vec2& cell, int32_t places) {
    if (TeleportZone* zone = zoneAt(cell, places)) {
        if (zone->getZoneCapacityLeft() >= places) return true;
    }
    return !starbase_border::isInsideBorder(cell);
}

// Works on the cell in place and leaves a passable cell as it is. The first pass takes only
// neighbours where the drop is also permitted, the second takes the first passable one, and the
// last resort is a free cell of the teleport zone.
void findFreeCellNear(Vec2& cell, int32_t places) {
    if (map::isCellPassable(cell)) return;
    for (const auto& offset : kNearOffsets) {
        const Vec2 near = cell + Vec2(static_cast<float>(offset[0]), static_cast<float>(offset[1]));
        if (isDropPermitted(near, places) && map::isCellPassable(near)) {
            cell = near;
            return;
        }
    }
    // Passability alone counts in this pass, so the cell chosen here can be one that
    // isDropPermitted would refuse.
    for (const auto& offset : kNearOffsets) {
        const Vec2 near = cell + Vec2(static_cast<float>(offset[0]), static_cast<float>(offset[1]));
        if (map::isCellPassable(near)) {
            cell = near;
            return;
        }
    }
    if (places > 0 && zoneAt(cell, places) && map::findFreeCellInTeleportZone(cell)) return;
    ZEV_ASSERT(false);
}

// Permission is asked for the cell as it was passed in, before it is moved. The zone is also
// looked up from that first cell and is filled in even when the result is false.
bool findSpawnCell(Vec2& cell, int32_t places, TeleportZone** zone) {
    if (zone) *zone = zoneAt(cell, places);
    if (!isDropPermitted(cell, places)) return false;
    findFreeCellNear(cell, places);
    return true;
}

int32_t getSpecialUnitsPlaces(int32_t armyType) {
    AttackInfo* attack = attackInfo();
    // The battle's map may step on after its attack ended: no attack, no places.
    if (!attack) return 0;
    // Groups of 3 units at 2 places and 1 unit at 5 places add up to 3 * 2 + 1 * 5 = 11.
    int32_t places = 0;
    if (armyType >= 1 && armyType <= 3) {
        for (int32_t g = 0; g < attack->getNumUnitGroups(armyType); ++g) {
            const AttackInfo::UnitGroup* group = attack->getUnitGroup(armyType, g);
            places += group->count * units::getUnitPlacesCount(group->type, 1);
        }
    }
    if (places > 0) return places;
    ZEV_ASSERT(!"Logic error!!!");
    return -1;
}

// Adds up all own groups of the type, so a type split over two groups counts as one stock: sizes 5
// and 3 with 5 and 2 spawned give 7 < 8, and one unit is left.
bool hasUnitsLeft(int32_t type) {
    AttackInfo* attack = attackInfo();
    if (!attack) return false;
    int32_t size = 0;
    int32_t spawned = 0;
    for (int32_t g = 0; g < attack->getNumUnitGroups(kArmyOwn); ++g) {
        const AttackInfo::UnitGroup* group = attack->getUnitGroup(kArmyOwn, g);
        if (group->type != type) continue;
        size += group->count;
        spawned += group->spawned;
    }
    return spawned < size;
}

void spawnUnit(int32_t type, const Vec2& cell, bool released) {
    StarBase* base = attackBase();
    if (!base) return;
    AttackInfo* attack = &base->getAttackInfo();
    if (!hasUnitsLeft(type)) {
        once(gEmptyNotified, "spawnUnitEmptyUnitGroups");
        return;
    }
    const int32_t places = units::getUnitPlacesCount(type, 1);
    // The search may move this copy; a refusal is still judged by the cell that was asked for.
    Vec2 dropCell = cell;
    TeleportZone* zone = nullptr;
    if (!findSpawnCell(dropCell, places, &zone)) {
        refuseDrop(*base, cell, places);
        return;
    }
    // Asked after the place check, so a touch on a forbidden cell does not start the battle of a
    // timed preview.
    if (!inBattle(*attack)) return;
    const auto takeZone = [&] {
        if (zone) zone->useZone(places);
    };
    const auto tell = [&] {
        callLuaProc(nullptr, "spawnUnit", type, dropCell, released);
        gWrongNotified = false;
    };
    base->runWhileStands(takeZone, tell);
}

void spawnSpecialUnits(const Vec2& cell, int32_t armyType) {
    StarBase* base = attackBase();
    if (!base) return;
    AttackInfo* attack = &base->getAttackInfo();
    const int32_t places = getSpecialUnitsPlaces(armyType);
    Vec2 dropCell = cell;
    TeleportZone* zone = nullptr;
    // Unlike a unit or a hero, a special army refused for its place gets neither the border nor a
    // notice from here.
    if (!findSpawnCell(dropCell, places, &zone)) return;
    // The army is dropped as a whole, so a single unit already spawned in one of its groups means
    // that it has been used.
    for (int32_t g = 0; g < attack->getNumUnitGroups(armyType); ++g) {
        if (attack->getUnitGroup(armyType, g)->spawned > 0) {
            once(gEmptyNotified, "spawnUnitEmptyUnitGroups");
            return;
        }
    }
    if (!inBattle(*attack)) return;
    if (armyType < 1 || armyType > 3) return;
    // The units go first and the zone is charged afterwards, the reverse of spawnUnit. Each
    // neighbour cell is tested for the places of the whole army, and a zone charged beforehand
    // might no longer have that room.
    const auto tellEach = [&] {
        lifetime::forEachStanding(groupOfEachUnit(*attack, armyType), [&](int32_t group) {
            // The units are scattered around the drop cell; one whose random neighbour is blocked
            // or forbidden lands on the drop cell itself.
            const Vec2 near = randomNeighbour(dropCell);
            const bool fits = map::isCellPassable(near) && isDropPermitted(near, places);
            callLuaProc(nullptr, "spawnSpecialUnit", armyType, group, fits ? near : dropCell);
            gWrongNotified = false;
        }, {base});
    };
    const auto takeZone = [&] {
        if (places > 0 && zone) zone->useZone(places);
    };
    base->runWhileStands(tellEach, takeZone);
}

void spawnHero(int32_t heroType, const Vec2& cell) {
    StarBase* base = attackBase();
    if (!base) return;
    AttackInfo* attack = &base->getAttackInfo();
    if (!gameAPI::heroes::isValidHeroType(heroType) || heroType < 0) {
        if (map::isCellPassable(cell) && !isDropPermitted(cell, 0)) return;
        once(gWrongNotified, "spawnUnitWrongState");
        return;
    }
    if (!attack->isHeroAvailable(heroType)) {
        once(gEmptyNotified, "spawnUnitEmptyUnitGroups");
        return;
    }
    const int32_t places = gameAPI::heroes::getHeroPlacesCount(heroType, 1);
    Vec2 dropCell = cell;
    // The hero's places count for the permission, but no zone is asked for, so a hero uses up no
    // teleport capacity here.
    if (!findSpawnCell(dropCell, places)) {
        refuseDrop(*base, cell, places);
        return;
    }
    if (!inBattle(*attack)) return;
    // The attack has to accept the hero before the script is told; a refusal at this point is
    // silent.
    if (!attack->heroSpawn(heroType, dropCell)) return;
    const int32_t level = attack->getHeroLevelByType(heroType);
    callLuaProc(nullptr, "spawnHero", heroType, level, dropCell);
    gWrongNotified = false;
}

void useTech(int32_t type, const Vec2& worldPoint) {
    AttackInfo* attack = attackInfo();
    if (!attack) return;
    // Cleared first, so that every early return below leaves no aim behind; it is raised again
    // only just before the script call.
    gTechAiming = false;
    const AttackInfo::TechGroup* found = nullptr;
    // The search ends at the first group of the type, and that group's count alone decides whether
    // a use is left.
    for (int32_t g = 0; g < attack->getNumTechGroups(kArmyOwn) && !found; ++g) {
        const AttackInfo::TechGroup* group = attack->getTechGroup(kArmyOwn, g);
        if (group->type == type) found = group;
    }
    if (!found || found->used >= found->count) {
        once(gTechEmptyNotified, "useTechEmptyTechGroups");
        return;
    }
    if (attack->getStatus() != AttackInfo::sBattle) return;
    gTechAiming = true;
    callLuaProc(nullptr, "useTech", type, worldPoint);
}

}  // namespace input_manager
