/*
 * Looks towers up by building uid, null for a building that is no tower, and leaves out a uid that
 * no longer fits.
 */
#include "sources/gameplay/techs_logic/tower_targets.h"

#include "ZEVEngine/native/core/prerequisites.h"

towers_logic::TowerLogicBase* TowerTargets::findTower(int32_t buildingUID) {
    return dynamic_cast<towers_logic::TowerLogicBase*>(BuildingUpdateLogic::findByBuildingUID(buildingUID));
}

void TowerTargets::append(int32_t buildingUID) {
    if (mUIDs.canAdd()) {
        mUIDs.add(buildingUID);
        return;
    }
    __zev_assert(__FILE__, __LINE__, "canAdd()");
}
