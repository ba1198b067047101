/*
 * Keeps the resources held by a building and works out what an attack takes from them. Capacity
 * follows the level, and amounts are doubles so that fractions can build up between whole units.
 * Before an attack, onAttackPrepare records the stock and the part open to looting; each hit in
 * applyDamage then derives both from the share of health left and reports the loss to the attack.
 * The headquarters' test for losing a level is here as well.
 */
#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/buildings/building_level_table.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"

namespace gameAPI {

bool BaseStorage::load(const game_logic::builds::Build* info) {
    if (!Building::load(info)) return false;
    bool ok = true;
    // A record of a type that this building cannot hold is skipped and makes the result false, but
    // the remaining records are still read. Counts above the capacity are cut down to it, so
    // mCapacity must be set by this point.
    for (const auto& resource : info->resources()) {
        const resources::ResourceType type = resources::fromProto(resource.type());
        if (type >= resources::numResourceTypes || !canStoreResource(type)) {
            __zev_assert(__FILE__, __LINE__, "canStore");
            ok = false;
            continue;
        }
        mStored[type] = static_cast<int32_t>(std::min<double>(resource.count(), mCapacity));
    }
    return ok;
}

void BaseStorage::updateLevelParams() {
    Building::updateLevelParams();
    mCapacity = getInfo_capacity(getBuildingType(), mLevel);
}

int32_t BaseStorage::getInfo_capacity(BuildingType type, int32_t level) {
    using namespace config_reader;
    static LevelTable table = buildingLevelTable(ctMining, "capacity");
    if (const auto value = table.value(type, level)) return *value;
    plist::Elem levels = document(ctMining).getElem(getTypeName(type));
    return getInt(entryAt(levels, level), "capacity", 0);
}

// A destroyed building holds nothing, so getResource then answers -1 even if an amount is left in
// mStored.
bool BaseStorage::canStoreResource(resources::ResourceType type) const {
    return !mDestroyed && type >= 0 && type < resources::numResourceTypes && holdsType(type);
}

double BaseStorage::getResource(resources::ResourceType type) const {
    return canStoreResource(type) ? mStored[type] : -1;
}

bool BaseStorage::addResource(resources::ResourceType type, double delta) {
    if (!canStoreResource(type)) {
        __zev_assert(__FILE__, __LINE__, "canStoreResource(resourceType)");
        return false;
    }
    // Taking more than is stored is refused and changes nothing, while adding too much succeeds
    // and loses the excess: 900 plus 200 at a capacity of 1000 gives 1000 and true.
    const double stored = mStored[type] + delta;
    if (stored < 0) return false;
    mStored[type] = std::min(stored, static_cast<double>(mCapacity));
    return true;
}

int32_t BaseStorage::getFreeSpace(resources::ResourceType type) const {
    if (!canStoreResource(type)) {
        __zev_assert(__FILE__, __LINE__, "canStoreResource(resourceType)");
        return -1;
    }
    // The upper bound is kept at 0 or more because std::clamp requires it not to be below the
    // lower one.
    return std::clamp(static_cast<int32_t>(mCapacity - mStored[type]), 0, std::max(mCapacity, 0));
}

int32_t BaseStorage::getResourceAvailableForLoot(resources::ResourceType type) const {
    const bool canStore = canStoreResource(type);
    if (!canStore) {
        ZEV_ASSERT(canStore);
        return -1;
    }
    return static_cast<int32_t>(getHealthPercent() * 0.01 * mLootable[type]);
}

int32_t BaseStorage::getLootable(resources::ResourceType type) const {
    return type >= 0 && type < resources::numResourceTypes ? mLootable[type] : 0;
}

double BaseStorage::getLootFactor() const {
    const AttackInfo& attack = mStarBase->getAttackInfo();
    if (attack.isIgnoreLootCoef()) return 1.0;
    int32_t percent = 0;
    if (isMine()) percent = attack.getMinesGrabPercent();
    else if (isStorage()) percent = attack.getStoragesGrabPercent();
    // A percentage below 1 counts as not set, and the one for the building type is used.
    if (percent < 1) percent = AttackInfo::getInfo_resourceLootPercent(getBuildingType());
    return percent * 0.01;
}

void BaseStorage::onAttackPrepare() {
    if (mMaxHealth < 1) return;
    const double factor = getLootFactor();
    for (int32_t i = 0; i < resources::numResourceTypes; ++i) {
        const auto type = static_cast<resources::ResourceType>(i);
        // The stock at the start is the fixed base for applyDamage, so successive hits do not
        // compound. With 400 stored and a factor of 0.25, 400 is recorded here and 100 becomes
        // lootable.
        mAmountsAtAttackStart[i] = static_cast<int32_t>(mStored[i]);
        if (mStored[i] <= 0) continue;
        const double lootable = factor * mStored[i];
        if (lootable <= 0) continue;
        mLootable[i] = static_cast<int32_t>(lootable);
        mStarBase->getAttackInfo().addLootable(type, mLootable[i]);
    }
}

bool BaseStorage::applyDamage(double damage) {
    const double before = mHealth;
    if (!Building::applyDamage(damage)) return false;
    if (mHealth >= before || mMaxHealth < 1) return true;
    const double oldFraction = before / mMaxHealth;
    const double newFraction = mHealth / mMaxHealth;
    for (int32_t i = 0; i < resources::numResourceTypes; ++i) {
        mStored[i] = mAmountsAtAttackStart[i] > 0 ? newFraction * mAmountsAtAttackStart[i] : 0;
        // Subtracts rounded totals instead of rounding each loss, so the hits add up to the full
        // amount. With 5 lootable and health falling by quarters, the losses are 2, 1, 1 and 1.
        const int32_t lost = static_cast<int32_t>(oldFraction * mLootable[i]) -
                             static_cast<int32_t>(newFraction * mLootable[i]);
        if (lost > 0)
            mStarBase->getAttackInfo().onResourceLooted(this, static_cast<resources::ResourceType>(i), lost);
    }
    return true;
}

// The headquarters may drop a level only if the last step of each other building would still be
// allowed one level lower. At level 5, a building whose step requires 5 blocks the drop, and one
// that requires 4 does not.
bool Headquarters::canDecreaseLevel() const {
    if (mLevel < 2) return false;
    for (int32_t t = 0; t < numBuildingTypes; ++t) {
        if (t == btHeadquarters) continue;
        const auto type = static_cast<BuildingType>(t);
        for (const Building* building : *mStarBase->getBuildingsOfType(type)) {
            int32_t level = building->getLevel();
            // The step to judge starts one level below a finished building, but at the current
            // level of one that is upgrading, as that step is still under way.
            if (level > 0 && !building->isUpgrading()) --level;
            if (getInfo_hqMinLevel(type, level) >= mLevel) return false;
        }
    }
    return true;
}

}  // namespace gameAPI
