/*
 * Keeps a building's store of reinforcements and the number of places they take up. The capacity
 * comes from the config whenever the level parameters are updated, and an addition is checked
 * against it before anything is stored. An accepted addition grows the entry of the same type and
 * level or opens a new one, then writes the new total of used places. A refused one leaves both
 * the list and the total as they were.
 */
#include <cstdint>
#include <limits>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/units/units.h"

namespace gameAPI {

namespace {

bool fitsInt32(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

void CorporateHQ::updateLevelParams() {
    Building::updateLevelParams();
    mReinforcementCapacity = getInfo_reinforcementCapacity(mLevel);
}

int32_t CorporateHQ::getInfo_reinforcementCapacity(int32_t level) {
    using namespace config_reader;
    // A level without the key gets capacity 0, which leaves room only for units that take no
    // places.
    return getInt(config_reader::entryAt(document(ctCorporateHQ).getElem("corporate_hq"), level), "reinf_capacity", 0);
}

// Returns null for an index outside the list, so the getters test the result and answer with their
// own marker values.
const CorporateHQ::Reinforcement* CorporateHQ::entryAt(int32_t index) const {
    if (index < 0 || index >= getReinforcementsCount()) {
        __zev_assert(__FILE__, __LINE__, "(uint)index < mReinforcements.size()");
        return nullptr;
    }
    return &mReinforcements[static_cast<uint32_t>(index)];
}

int32_t CorporateHQ::getReinforcementUnitType(int32_t index) const {
    const Reinforcement* entry = entryAt(index);
    return entry ? entry->unitType : units::numUnitTypes;
}

int32_t CorporateHQ::getReinforcementUnitLevel(int32_t index) const {
    const Reinforcement* entry = entryAt(index);
    return entry ? entry->unitLevel : -1;
}

int32_t CorporateHQ::getReinforcementUnitCount(int32_t index) const {
    const Reinforcement* entry = entryAt(index);
    return entry ? entry->unitCount : -1;
}

bool CorporateHQ::canAddReinforcement(int32_t unitType, int32_t unitLevel, int32_t count) const {
    if (count <= 0) {
        ZEV_ASSERT(count > 0);
        return false;
    }
    // Widened before multiplying: 100000 units of 50000 places need 5000000000, which 32 bits
    // cannot hold. With 20 places used, 3 units of 4 places bring the total to 32, which passes a
    // capacity of 32 but not one of 31.
    const int64_t needed = static_cast<int64_t>(count) * units::getUnitPlacesCount(unitType, unitLevel);
    return mReinforcementCapacity >= mUsedPlaces + needed;
}

bool CorporateHQ::addReinforcement(int32_t unitType, int32_t unitLevel, int32_t count) {
    if (!canAddReinforcement(unitType, unitLevel, count)) return false;
    Reinforcement* entry = nullptr;
    for (Reinforcement& each : mReinforcements)
        if (each.unitType == unitType && each.unitLevel == unitLevel) entry = &each;
    // Units that take no places pass any capacity: the counts themselves must still fit.
    const int64_t unitCount = static_cast<int64_t>(entry ? entry->unitCount : 0) + count;
    const int64_t usedPlaces =
        mUsedPlaces + static_cast<int64_t>(count) * units::getUnitPlacesCount(unitType, unitLevel);
    if (!fitsInt32(unitCount) || !fitsInt32(usedPlaces)) {
        ZEV_LOG_ERROR("addReinforcement refused: %d more units of type %d level %d would make %lld units in %lld "
                      "places, more than a count holds\n",
                      count, unitType, unitLevel, static_cast<long long>(unitCount),
                      static_cast<long long>(usedPlaces));
        return false;
    }
    if (!entry) {
        // A full list refuses here, before the count or the used places change.
        if (!mReinforcements.canAdd()) {
            ZEV_ASSERT(mReinforcements.canAdd());
            return false;
        }
        entry = mReinforcements.add();
        *entry = {unitType, unitLevel, 0};
    }
    entry->unitCount = static_cast<int32_t>(unitCount);
    mUsedPlaces = static_cast<int32_t>(usedPlaces);
    return true;
}

}  // namespace gameAPI
