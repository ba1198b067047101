/*
 * Moves the base's currencies and experience and derives the prices, times and speeds that depend
 * on drones, advisors and boosts. Titan and energy lie in storage buildings, with mResources as
 * their running total, while antimatter, crystals, experience and rank are kept by mPlayerInfo. A
 * resource change passes the guards in addResource, collects suitable storages, is spread over
 * them by walkStorages, and then updates the total by what was really moved. Changes are written
 * to the payments journal before the listener hears of them. loadResourceTotals must run once the
 * storages are filled, since spending is checked against the total.
 */
#include <algorithm>
#include <climits>
#include <cmath>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/math/math_common.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::BaseStorage;
using gameAPI::Building;
using gameAPI::resources::ResourceType;

// Applies a percent bonus in single precision and truncates.
int32_t withPercent(float value, int32_t percent) {
    // A positive percent lowers the value: 99 with 10 gives 89.1, cut to 89.
    return static_cast<int32_t>(value * (1.0f + static_cast<float>(percent) * -0.01f));
}

bool validResource(ResourceType type) {
    // The type is used as an index into mResources, so negative values are refused as well as
    // those past the end.
    if (type >= 0 && type < gameAPI::resources::numResourceTypes) return true;
    __zev_assert(__FILE__, __LINE__, "resourceType < numResourceTypes");
    return false;
}

// What the storage has of the walk's measure: free space when storing, whole units held when spending.
int32_t measure(const BaseStorage* storage, ResourceType type, bool storing) {
    return storing ? storage->getFreeSpace(type) : static_cast<int32_t>(storage->getResource(type));
}

// Spreads count over the set in even shares no larger than the smallest measure; a storage whose measure
// runs out leaves the set (the last one taking its place). Each storage takes only what fits, so the answer
// (what found no place) and the storages always agree.
int32_t walkStorages(gameAPI::StarBase::StorageSet& set, ResourceType type, int32_t count, bool storing) {
    int32_t remaining = count;
    while (remaining > 0 && !set.empty()) {
        int32_t smallest = INT32_MAX;
        for (BaseStorage* storage : set) smallest = std::min(smallest, measure(storage, type, storing));
        int32_t share = std::min(remaining / static_cast<int32_t>(set.size()), smallest);
        // The share is 0 when fewer units remain than there are storages, or when one storage has
        // nothing to offer. Offering the whole rest keeps the loop moving: 2 units over 3 storages
        // go to the first one if it can take both. Otherwise a storage that runs out leaves the
        // set, so the outer loop ends.
        if (share <= 0) share = remaining;
        for (uint32_t i = 0; i < set.size() && remaining > 0;) {
            BaseStorage* storage = set[i];
            // The share was worked out before the pass began, so it is bounded again by what is
            // still left and by this storage's own measure.
            const int32_t amount = std::min({share, remaining, measure(storage, type, storing)});
            if (amount > 0) {
                storage->addResource(type, storing ? amount : -amount);
                remaining -= amount;
            }
            if (measure(storage, type, storing) <= 0) {
                // The last storage now sits in slot i and has not been visited in this pass, so i
                // must not advance.
                set.removeAtFast(i);
                continue;
            }
            ++i;
        }
    }
    return remaining;
}

}  // namespace

namespace gameAPI {

void StarBase::collectStorages(resources::ResourceType type, StorageFilter filter, StorageSet& storages) const {
    // Clearing first lets a caller reuse one set for several types, as loadResourceTotals does.
    storages.clear();
    for (const Building::BuildingType buildingType :
         {Building::btHeadquarters, Building::btTitanStorage, Building::btEnergyStorage}) {
        for (Building* building : mBuildings[buildingType]) {
            auto* storage = static_cast<BaseStorage*>(building);
            // Storages at level 0 count for nothing here, neither as capacity nor as a place to
            // store or spend.
            if (storage->getLevel() == 0 || !storage->canStoreResource(type)) continue;
            if (filter == sfHolding && storage->getResource(type) <= 0) continue;
            if (filter == sfWithFreeSpace && storage->getFreeSpace(type) <= 0) continue;
            // The set has a fixed size. Once it is full the collection stops, and the caller works
            // with the storages gathered so far.
            if (!storages.canAdd()) {
                ZEV_ASSERT(storages.canAdd());
                return;
            }
            storages.add(storage);
        }
    }
}

// Rebuilds the totals from the storages and overwrites what was there. Each storage's amount is
// cut to whole units before it is added, the same way measure counts it, so a total never promises
// units that walkStorages could not take. Antimatter is left out because getResource reads it from
// the player.
void StarBase::loadResourceTotals() {
    StorageSet storages;
    for (const resources::ResourceType type : {resources::rtTitan, resources::rtEnergy}) {
        collectStorages(type, sfHolding, storages);
        int32_t total = 0;
        for (const BaseStorage* storage : storages) total += static_cast<int32_t>(storage->getResource(type));
        mResources[type] = total;
    }
}

int32_t StarBase::getResource(resources::ResourceType type) const {
    if (!validResource(type)) return 0;
    return type == resources::rtAntimatter ? getAntimatter() : mResources[type];
}

int32_t StarBase::getResourceCapacity(resources::ResourceType type) const {
    if (!validResource(type)) return 0;
    StorageSet storages;
    collectStorages(type, sfAll, storages);
    int32_t capacity = 0;
    // Full storages count too, hence sfAll. The capacity is asked without a type, so a storage
    // that accepts both titan and energy adds its full capacity to each.
    for (const BaseStorage* storage : storages) capacity += storage->getCapacity();
    return capacity;
}

int32_t StarBase::getResourceFreeSpace(resources::ResourceType type) const {
    if (!validResource(type)) return 0;
    StorageSet storages;
    collectStorages(type, sfWithFreeSpace, storages);
    int32_t space = 0;
    for (const BaseStorage* storage : storages) space += storage->getFreeSpace(type);
    return space;
}

bool StarBase::hasResource(resources::ResourceType type, int32_t count) const {
    ZEV_ASSERT(count >= 0);
    if (isDeveloper()) return true;
    if (!validResource(type)) return false;
    // A negative count is refused, since nearly every balance would otherwise cover it.
    return count >= 0 && getResource(type) >= count;
}

int32_t StarBase::getAntimatter() const { return mPlayerInfo->getAntimatter(); }

bool StarBase::hasAntimatter(int32_t count) const {
    if (count < 0) {
        ZEV_ASSERT(count >= 0);
        // A negative price counts as affordable only on a developer base, which can afford
        // everything.
        return isDeveloper();
    }
    return isDeveloper() || getAntimatter() >= count;
}

// An ended base's economy changes no more: a frame below the script that ended it may still go on to pay or grant.
bool StarBase::addResource(resources::ResourceType type, int32_t count) {
    // The ended check stands before the developer check, so even a developer base reports failure
    // once it has ended.
    if (hasEnded()) return false;
    // A developer base reports success without touching storages, journal or listener.
    if (isDeveloper()) return true;
    if (!canChange()) {
        ZEV_ASSERT(canChange());
        return false;
    }
    if (!validResource(type)) return false;
    bool result = false;
    if (type == resources::rtAntimatter) {
        result = count != 0 && addAntimatter(count);
    } else if (count != 0) {
        // The journal gets what the storages took or gave: a store beyond their room places only what fits.
        const int32_t before = mResources[type];
        // The sign picks the direction, and both helpers receive a positive count. They update
        // mResources themselves, so the difference from before is the amount really moved: storing
        // 100 with room for 60 is recorded as 100 asked and 60 moved.
        result = count > 0 ? storeResource(type, count) : spendResource(type, -count);
        payments::record(*this, payments::currencyOf(type), count, mResources[type] - before);
    }
    // A stored antimatter change has told the listener already.
    const bool told = type == resources::rtAntimatter && result;
    // The listener is called even when nothing changed, such as for a count of 0 or a refused
    // spend.
    if (mListener && !told) mListener->onChangeResourcesCount();
    return result;
}

// True means that at least one storage had room, not that everything fitted. With room for 60, a
// count of 100 raises the total by 60 and still returns true.
bool StarBase::storeResource(resources::ResourceType type, int32_t count) {
    StorageSet storages;
    collectStorages(type, sfWithFreeSpace, storages);
    if (storages.empty()) return false;
    const int32_t remaining = walkStorages(storages, type, count, true);
    mResources[type] += count - remaining;
    return true;
}

bool StarBase::spendResource(resources::ResourceType type, int32_t count) {
    // The whole price must be covered before any storage is touched, so a refused spend takes
    // nothing.
    if (mResources[type] < count) {
        __zev_assert(__FILE__, __LINE__, "mResources[resourceType] >= count");
        return false;
    }
    StorageSet storages;
    collectStorages(type, sfHolding, storages);
    if (storages.empty()) return false;
    const int32_t remaining = walkStorages(storages, type, count, false);
    // The total falls by what the storages gave, not by what was asked, which keeps the two in
    // step.
    mResources[type] -= count - remaining;
    return true;
}

// Scripts and addResource may both end up here, so the guards are repeated and the journal and
// listener are served here, not by the caller.
bool StarBase::addAntimatter(int32_t count) {
    if (hasEnded()) return false;
    if (isDeveloper()) return true;
    if (!canChange()) {
        ZEV_ASSERT(canChange());
        return false;
    }
    // The sum is formed in 64 bits so that it cannot overflow before the range check. A result
    // below 0 or above INT32_MAX leaves the balance as it was.
    const int64_t newAntimatter = static_cast<int64_t>(getAntimatter()) + count;
    if (newAntimatter < 0 || newAntimatter > INT32_MAX) {
        ZEV_ASSERT(newAntimatter >= 0);
        return false;
    }
    mPlayerInfo->setAntimatter(static_cast<int32_t>(newAntimatter));
    payments::record(*this, payments::cAntimatter, count);
    if (mListener) mListener->onChangeResourcesCount();
    return true;
}

int32_t StarBase::getCrystals() const { return mPlayerInfo->getCrystals(); }

bool StarBase::hasCrystals(int32_t count) const {
    if (count < 0) {
        ZEV_ASSERT(count >= 0);
        return isDeveloper();
    }
    return isDeveloper() || getCrystals() >= count;
}

bool StarBase::addCrystals(int32_t count, const char* reason) {
    if (hasEnded()) return false;
    if (isDeveloper()) return true;
    if (!reason || !*reason) __zev_assert(__FILE__, __LINE__, "reason && strlen(reason) > 0");
    // Crystals have a permission of their own, separate from the canChange used by the other
    // currencies.
    if (!canAddCrystals()) {
        ZEV_ASSERT(canAddCrystals());
        return false;
    }
    const int64_t newCrystals = static_cast<int64_t>(getCrystals()) + count;
    if (newCrystals < 0 || newCrystals > INT32_MAX) {
        ZEV_ASSERT(newCrystals >= 0);
        return false;
    }
    mPlayerInfo->setCrystals(static_cast<int32_t>(newCrystals));
    payments::record(*this, payments::cCrystals, count);
    if (mListener) mListener->onCrystalsChange(count, reason);
    return true;
}

int32_t StarBase::getExp() const { return mPlayerInfo->getExperience(); }

int32_t StarBase::getRank() const { return mPlayerInfo->getRank(); }

int32_t StarBase::getTrophies() const { return mPlayerInfo->getTrophies(); }

// This is the same threshold the climb in addExp uses: at 100 points per rank, rank 3 needs 300.
// It is the full amount for the rank, not the part still missing.
int32_t StarBase::getExpForRankUp() const {
    const int32_t expPerRank = resources::getExpPerRank();
    ZEV_ASSERT(expPerRank > 0);
    return expPerRank * getRank();
}

bool StarBase::addExp(int32_t exp) {
    if (hasEnded()) return false;
    if (isDeveloper()) return true;
    if (!canChange()) {
        ZEV_ASSERT(canChange());
        return false;
    }
    // Losses go through takeBackExp, which can also lower the rank; here they are refused.
    if (exp < 0) {
        ZEV_ASSERT(exp >= 0);
        return false;
    }
    int64_t value = static_cast<int64_t>(getExp()) + exp;
    int32_t rank = getRank();
    const int32_t expPerRank = resources::getExpPerRank();
    // Without a positive step the threshold would never outgrow the value and the climb would not
    // end, so the rank stays and only the points grow.
    if (expPerRank <= 0) {
        ZEV_ASSERT(expPerRank > 0);
    } else if (rank >= 0) {
        // Rank r needs r x expPerRank points to reach r + 1; the rest carries over. A corrupt negative rank
        // is left alone rather than climbed through.
        while (value >= static_cast<int64_t>(rank) * expPerRank) {
            // With 100 points per rank, rank 2, 150 points and a gain of 400, the value starts at
            // 550. Rank 2 takes 200 and leaves 350, rank 3 takes 300 and leaves 50, and rank 4
            // needs 400, so the climb stops there. Rank 0 has a threshold of 0 and is left at
            // once.
            value -= static_cast<int64_t>(rank) * expPerRank;
            ++rank;
        }
    }
    // Gained experience counts as a change even when the rest within the new rank is the old number.
    const bool expChanged = exp > 0;
    // This must be compared before setRank, while getRank still gives the old rank.
    const bool rankChanged = rank != getRank();
    if (expChanged) mPlayerInfo->setExperience(static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX)));
    if (rankChanged) mPlayerInfo->setRank(rank);
    payments::record(*this, payments::cExp, exp);
    // Both values are stored before the first call, so a listener that reads the rank or the
    // experience sees the new state.
    if (mListener) {
        if (rankChanged) mListener->onRankChanged();
        if (expChanged) mListener->onExpChanged();
    }
    return true;
}

bool StarBase::takeBackExp(int32_t exp) {
    if (hasEnded() || exp <= 0) return false;
    if (isDeveloper()) return true;
    int64_t value = static_cast<int64_t>(getExp()) - exp;
    int32_t rank = getRank();
    // The reverse of the climb in addExp: each rank given back returns the points it took.
    const int32_t expPerRank = resources::getExpPerRank();
    // Undoing the gain of 400 from rank 4 with 50 points: the value is -350, rank 3 returns 300
    // and leaves -50, rank 2 returns 200 and leaves 150. That is the state before the gain. The
    // descent stops at rank 1.
    while (value < 0 && rank > 1 && expPerRank > 0) {
        --rank;
        value += static_cast<int64_t>(rank) * expPerRank;
    }
    const bool rankChanged = rank != getRank();
    // A debt still open at rank 1 is dropped, so experience does not go below 0.
    mPlayerInfo->setExperience(static_cast<int32_t>(std::max<int64_t>(value, 0)));
    if (rankChanged) mPlayerInfo->setRank(rank);
    payments::record(*this, payments::cExp, -exp);
    if (mListener) {
        if (rankChanged) mListener->onRankChanged();
        mListener->onExpChanged();
    }
    return true;
}

bool StarBase::addExpForTime(int32_t seconds) {
    if (seconds < 1) return false;
    // The reward grows with the square root of the time: 3600 seconds give 60 points, and 10
    // seconds give 3.
    return addExp(static_cast<int32_t>(std::sqrt(static_cast<float>(seconds))));
}

int32_t StarBase::getBuildingUpgradeCost(Building::BuildingType type, int32_t level) const {
    const int32_t percent = Drones::getDronesBuildCostDecreasePercent(mDrones->getDronesCount());
    return withPercent(static_cast<float>(Building::getInfo_upgradeCost(type, level)), percent);
}

int32_t StarBase::getBuildingUpgradeTime(Building::BuildingType type, int32_t level) const {
    const double advised = Building::getInfo_buildTime(type, level) * mPremiumAdvisor->getUpgradeTimeCoeff();
    const int32_t percent = Drones::getDronesBuildTimeSpeedupPercent(mDrones->getDronesCount());
    // The advisor's result is cut to a whole number before the drones' percent is applied, so
    // truncation happens twice and the order matters.
    return withPercent(static_cast<float>(static_cast<int32_t>(advised)), percent);
}

float StarBase::getCommandCenterSpeed() const {
    const BuildingList& centres = mBuildings[Building::btCommandCenter];
    // Without a command centre the speed is 1, which is neutral for callers that multiply as well
    // as for those that divide by it. With several, the first in the list counts.
    return centres.empty() ? 1.0f : static_cast<const CommandCenter*>(centres.front())->getProductionSpeedCoef();
}

float StarBase::getTechFacilitySpeed() const {
    const BuildingList& facilities = mBuildings[Building::btTechCenter];
    return facilities.empty() ? 1.0f : static_cast<const TechCenter*>(facilities.front())->getProductionSpeedCoef();
}

int32_t StarBase::getUnitProductionTimeForCrystals(int32_t time) const {
    // While the player has forced units left, the time to be paid for is 0, whatever is in
    // production. The technology version below reads the same counter.
    if (mPlayerInfo->getForceUnitCounter() > 0) return 0;
    // Multiplying takes the command centre's speedup back out: 100 at speed 1.5 becomes 150.
    return math::truncToInt32(static_cast<float>(time) * getCommandCenterSpeed());
}

int32_t StarBase::getTechProductionTimeForCrystals(int32_t time) const {
    if (mPlayerInfo->getForceUnitCounter() > 0) return 0;
    return math::truncToInt32(static_cast<float>(time) * getTechFacilitySpeed());
}

int32_t StarBase::convertToUnitsProductionTimeWithCommandCenter(int32_t time) const {
    // The opposite of the multiplication above, though truncation can lose a unit on the way: 100
    // at speed 1.5 becomes 66, and 66 turns back into 99.
    return math::truncToInt32(static_cast<float>(time) / getCommandCenterSpeed());
}

uint32_t StarBase::getMiniBoostValue(MiniBoost::Key key) const {
    const MiniBoost* boost = mMiniBoosts->findBoost(key);
    // A missing boost reads as 0, so callers cannot tell it from a boost whose value is 0.
    return boost ? boost->getValue() : 0;
}

void StarBase::grantMiniBoost(MiniBoost::Key key) { mMiniBoosts->buy(key, false); }

void StarBase::updateStarPortsCapacity() {
    for (Building* port : mBuildings[Building::btStarPort]) static_cast<StarPort*>(port)->recomputeCapacity();
}

}  // namespace gameAPI
