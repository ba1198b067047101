#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/units/units.h"

namespace gameAPI {

void CorporateHQ::updateLevelParams() {
    Building::updateLevelParams();
    mReinforcementCapacity = getInfo_reinforcementCapacity(mLevel);
}

int32_t CorporateHQ::getInfo_reinforcementCapacity(int32_t level) {
    using namespace config_reader;
    return getInt(config_reader::entryAt(document(ctCorporateHQ).getElem("corporate_hq"), level), "reinf_capacity", 0);
}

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
    const int64_t needed = static_cast<int64_t>(count) * units::getUnitPlacesCount(unitType, unitLevel);
    return mReinforcementCapacity >= mUsedPlaces + needed;
}

bool CorporateHQ::addReinforcement(int32_t unitType, int32_t unitLevel, int32_t count) {
    if (!canAddReinforcement(unitType, unitLevel, count)) return false;
    Reinforcement* entry = nullptr;
    for (Reinforcement& each : mReinforcements)
        if (each.unitType == unitType && each.unitLevel == unitLevel) entry = &each;
    if (!entry) {
        if (!mReinforcements.canAdd()) {
            ZEV_ASSERT(mReinforcements.canAdd());
            return false;
        }
        entry = mReinforcements.add();
        *entry = {unitType, unitLevel, 0};
    }
    entry->unitCount += count;
    mUsedPlaces += count * units::getUnitPlacesCount(unitType, unitLevel);
    return true;
}

}  // namespace gameAPI
