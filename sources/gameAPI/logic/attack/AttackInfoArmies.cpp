// The attacker's armies, star ports, technology groups and heroes, the loot and the stakes.
#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {

// The index of the star port chosen last, shared by every AttackInfo object, so the choice carries
// over from one attack to the next within a run. selectStarport writes it and chooseStarport tries
// it first; -1 means nothing is remembered.
int32_t AttackInfo::sLastStarport = -1;

namespace {

// Guards the first index of both mArmies and mTechs, which have kNumArmies entries, so armies run
// from 0 to 3.
bool isArmy(int32_t army) { return army >= 0 && army < AttackInfo::kNumArmies; }

bool isResourceType(resources::ResourceType type) { return type >= 0 && type < resources::numResourceTypes; }

}  // namespace

// Adds a group either to an army that is in play at once or, for army 0 with a star port index, to
// that port's own list. The other armies ignore starportIndex, and -1 puts army 0's group straight
// into mArmies[0].
bool AttackInfo::addUnitGroup(int32_t army, int32_t unitType, int32_t level, int32_t count, int32_t starportIndex) {
    if (!isArmy(army)) {
        __zev_assert(__FILE__, __LINE__, "armyType >= 0 && armyType < (sizeof(mArmies)/sizeof(mArmies[0]))");
        return false;
    }
    std::vector<UnitGroup>* list = &mArmies[army];
    if (army == 0 && starportIndex != -1) {
        if (starportIndex < 0 || starportIndex >= kMaxStarports) {
            __zev_assert(__FILE__, __LINE__,
                         "starPortIndex >= 0 && starPortIndex < (sizeof(mArmiesByStarport)/sizeof(mArmiesByStarport[0]))");
            return false;
        }
        // Units in a port's list do not fight yet: they reach mArmies[0] only when selectStarport
        // copies the list. A group added to a port after its selection needs another selection to
        // take effect.
        list = &mArmiesByStarport[starportIndex];
    }
    // The type range is tested first so that the maximum level is looked up only for a type in
    // range. Level 0 is accepted, a count of 0 is not.
    if (unitType < 0 || unitType >= units::numUnitTypes || count <= 0 || level < 0 ||
        level > units::getInfo_unitMaxLevel(unitType)) {
        __zev_assert(__FILE__, __LINE__,
                     "unitType < numUnitTypes && count > 0 && level >= 0 && level <= getInfo_unitMaxLevel(unitType)");
        return false;
    }
    // Groups of the same type are not merged. A group's position in the list is its number in
    // spawns and in the battle log, so the order of adding matters.
    list->push_back({unitType, level, count, 0, 0});
    return true;
}

bool AttackInfo::addTechGroup(int32_t army, int32_t techType, int32_t level, int32_t count) {
    if (!isArmy(army)) {
        __zev_assert(__FILE__, __LINE__, "armyType >= 0 && armyType < (sizeof(mTechs)/sizeof(mTechs[0]))");
        return false;
    }
    // Types 0 to 9 are accepted, which keeps out kNoType (10), and the level limit is looked up
    // last, with a type already known to be in range.
    if (level < 0 || techType < 0 || techType > 9 || count <= 0 || level > techs::getTechMaxLevel(techType)) {
        ZEV_ASSERT(!"Fail to add tech group!");
        return false;
    }
    mTechs[army].push_back({techType, level, count, 0});
    return true;
}

// Picks a star port without the player: the remembered one if it still has capacity, otherwise the
// one with the largest capacity.
void AttackInfo::chooseStarport() {
    const int32_t count = getNumStarports();
    // The remembered index may come from an attack with more star ports, so it is checked against
    // the current count before it is used.
    if (sLastStarport >= 0 && sLastStarport < count && mStarports[sLastStarport].capacity >= 1) {
        selectStarport(sLastStarport);
        return;
    }
    // The old index is of no use here, so it is dropped; selectStarport stores a new one if the
    // search finds a port.
    sLastStarport = -1;
    int32_t best = -1;
    int32_t bestCapacity = 0;
    // Capacities 20, 30, 30 give index 1, or index 2 when empty ports are allowed. Capacities 0, 0
    // give no port, or index 1 when empty ports are allowed.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t capacity = mStarports[i].capacity;
        // With empty star ports allowed the last of equal capacities wins, empty ones included.
        if (mAllowEmptyStarports ? capacity >= bestCapacity : capacity > bestCapacity) {
            best = i;
            bestCapacity = capacity;
        }
    }
    // With no candidate, the selection and army 0 stay as they were.
    if (best >= 0) selectStarport(best);
}

bool AttackInfo::selectStarport(int32_t index) {
    if (index < 0 || index >= getNumStarports()) {
        __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mStarports.size()");
        return false;
    }
    // An empty port is an ordinary refusal, so it returns false without an assert.
    if (mStarports[index].capacity <= 0 && !mAllowEmptyStarports) return false;
    mSelectedStarport = sLastStarport = index;
    // This is a copy that replaces the whole of army 0, its spawned and killed counts included.
    // The port's own list stays untouched, so the player can switch between ports and back before
    // the battle.
    mArmies[0] = mArmiesByStarport[index];
    return true;
}

// Clears only the list in play. For army 0 the lists kept per star port remain, and selecting a
// port brings its units back.
void AttackInfo::clearUnitGroups(int32_t army) {
    if (!isArmy(army)) {
        __zev_assert(__FILE__, __LINE__, "armyType >= 0 && armyType < (sizeof(mArmies)/sizeof(mArmies[0]))");
        return;
    }
    mArmies[army].clear();
}

// Returns null without an assert, so it also serves for mSelectedStarport while that is still -1.
const AttackInfo::Starport* AttackInfo::getStarport(int32_t index) const {
    if (index < 0 || index >= getNumStarports()) return nullptr;
    return &mStarports[index];
}

// The pointer leads into the army's vector, so adding groups, clearing the army or selecting
// another star port can make it invalid; don't keep it across those calls.
const AttackInfo::UnitGroup* AttackInfo::getUnitGroup(int32_t army, int32_t group) const {
    if (!isArmy(army) || group < 0 || group >= static_cast<int32_t>(mArmies[army].size())) return nullptr;
    return &mArmies[army][group];
}

AttackInfo::UnitGroup* AttackInfo::unitGroup(int32_t army, int32_t group) {
    return const_cast<UnitGroup*>(getUnitGroup(army, group));
}

// Returns -1 for a wrong army, which callers can tell from the 0 of an empty one.
int32_t AttackInfo::getNumUnitGroups(int32_t army) const {
    if (!isArmy(army)) {
        __zev_assert(__FILE__, __LINE__, "armyType >= 0 && armyType < (sizeof(mArmies)/sizeof(mArmies[0]))");
        return -1;
    }
    return static_cast<int32_t>(mArmies[army].size());
}

const AttackInfo::TechGroup* AttackInfo::getTechGroup(int32_t army, int32_t group) const {
    if (!isArmy(army) || group < 0 || group >= static_cast<int32_t>(mTechs[army].size())) return nullptr;
    return &mTechs[army][group];
}

int32_t AttackInfo::getNumTechGroups(int32_t army) const {
    if (!isArmy(army)) {
        __zev_assert(__FILE__, __LINE__, "armyType >= 0 && armyType < (sizeof(mTechs)/sizeof(mTechs[0]))");
        return -1;
    }
    return static_cast<int32_t>(mTechs[army].size());
}

// Asserts and returns 0 when no star port is selected, the same value as for a cooldown that has
// run out.
float AttackInfo::getMercenariesCooldown() const {
    const Starport* port = getStarport(mSelectedStarport);
    if (!port) {
        __zev_assert(__FILE__, __LINE__, "index < mNumElems");
        return 0;
    }
    return port->mercenariesCooldown;
}

void AttackInfo::setMaxMercenariesCooldown() {
    if (mSelectedStarport < 0 || mSelectedStarport >= getNumStarports()) {
        __zev_assert(__FILE__, __LINE__, "index < mNumElems");
        return;
    }
    mStarports[mSelectedStarport].mercenariesCooldown = static_cast<float>(getInfo_MercenrariesCooldownTime());
}

bool AttackInfo::isHeroAvailable(int32_t heroType) const { return heroType >= 0 && heroType < 3 && mHeroAvailable[heroType]; }

// Gives 0 for an invalid type as well as for a negative level. Unlike getHeroByType it does not
// ask whether the hero is enabled for attack.
int32_t AttackInfo::getHeroLevelByType(int32_t heroType) {
    return heroes::isValidHeroType(heroType) ? std::max(mHeroes.getHero(heroType)->getLevel(), 0) : 0;
}

namespace {

// Dereferences the hero at once, so both callers check the id or type before they look the hero
// up.
heroes::Hero* takingPart(heroes::Hero* hero) { return hero->isValid() && hero->isEnabledForAttack() ? hero : nullptr; }

}  // namespace

heroes::Hero* AttackInfo::getHeroByID(int32_t id) {
    return id >= 0 && id < mHeroes.getHeroesCount() ? takingPart(mHeroes.getHeroByID(id)) : nullptr;
}

heroes::Hero* AttackInfo::getHeroByType(int32_t heroType) {
    return heroes::isValidHeroType(heroType) ? takingPart(mHeroes.getHero(heroType)) : nullptr;
}

void AttackInfo::setHeroAvailable(int32_t heroType, bool available) {
    if (heroType >= 0 && heroType < 3) mHeroAvailable[heroType] = available;
}

void AttackInfo::addLootable(resources::ResourceType type, int32_t amount) {
    if (!isResourceType(type)) {
        __zev_assert(__FILE__, __LINE__, "resourceType < numResourceTypes");
        return;
    }
    mLootable[type] += amount;
}

// Moves loot within the local totals and reports it to the server with the building it came from.
bool AttackInfo::onResourceLooted(Building* storage, resources::ResourceType type, int32_t amount) {
    if (mStatus != sBattle) return false;
    if (!isResourceType(type) || amount <= 0) {
        __zev_assert(__FILE__, __LINE__, "resourceType < numResourceTypes && count > 0");
        return false;
    }
    // With 500 available and 0 looted, an amount of 120 leaves 380 and 120. The amount is not
    // compared with what is left, so the caller must keep it within that.
    mLootable[type] -= amount;
    mLooted[type] += amount;
    // Without a storage, or for antimatter, only the local totals change. Otherwise the call
    // carries titan and energy side by side, with 0 for the one not looted.
    if (storage && type != resources::rtAntimatter)
        protocol::addBuildingGrab(storage->getUID(), type == resources::rtTitan ? amount : 0,
                                  type == resources::rtEnergy ? amount : 0);
    return true;
}

int32_t AttackInfo::getLootable(resources::ResourceType type) const {
    if (!isResourceType(type)) {
        __zev_assert(__FILE__, __LINE__, "resourceType < numResourceTypes");
        return -1;
    }
    return mLootable[type];
}

int32_t AttackInfo::getLooted(resources::ResourceType type) const {
    if (!isResourceType(type)) {
        __zev_assert(__FILE__, __LINE__, "resourceType < numResourceTypes");
        return -1;
    }
    return mLooted[type];
}

int32_t AttackInfo::getLootedWithBonuses(resources::ResourceType type) const {
    const int32_t looted = getLooted(type);
    // Looting adds only positive amounts, so a negative value here means that getLooted refused
    // the type.
    if (looted < 0) return -1;
    const uint32_t boostPercent =
        mStarBase ? mStarBase->getMiniBoostValue(MiniBoost::makeKey(MiniBoost::mbpResourceSteal, type)) : 0;
    // The factor and the boost multiply each other, and the fraction is cut off at the end: 1001
    // looted with factor 1.25 and a boost of 50 percent gives 1876.875, so 1876.
    return static_cast<int32_t>(looted * static_cast<double>(mLootFactor) * (1.0 + boostPercent * 0.01));
}

// Uses the plain looted amount, without the loot factor or boost. Calling getLooted first keeps a
// wrong type from reaching getResource.
int32_t AttackInfo::getResultResource(resources::ResourceType type) {
    const int32_t looted = getLooted(type);
    if (looted < 0) return -1;
    return mPlayerInfo.getResource(type) + looted;
}

// Zero stars is a valid case with its own entry, so the table has four.
int32_t AttackInfo::getTrophiesForStars(int32_t stars) const {
    if (stars < 0 || stars > 3) {
        __zev_assert(__FILE__, __LINE__, "star >= 0 && star < (sizeof(mTrophiesByStars)/sizeof(mTrophiesByStars[0]))");
        return 0;
    }
    return mTrophiesByStars[stars];
}

int32_t AttackInfo::getWarPointsForStars(int32_t stars) const {
    if (stars < 0 || stars > 3) {
        __zev_assert(__FILE__, __LINE__, "star >= 0 && star < (sizeof(mWarPointsByStars)/sizeof(mWarPointsByStars[0]))");
        return 0;
    }
    return mWarPointsByStars[stars];
}

// Looks only at the lists in play: units waiting at a star port that is not selected do not count,
// nor do technology groups.
bool AttackInfo::areArmiesEmpty() const {
    for (const std::vector<UnitGroup>& army : mArmies)
        if (!army.empty()) return false;
    return true;
}

}  // namespace gameAPI
