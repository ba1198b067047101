#include "sources/gameplay/techs_logic/AirStrikeUpdateLogic.h"

#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameplay/update_logic/BuildingUpdateLogic.h"

namespace techs_logic {

void AirStrikeUpdateLogic::setLevel(int32_t level) {
    TechUpdateLogic::setLevel(level);
    if (level < 0) return;
    mDamage = techs::getTechDamage(getTechType(), mLevel);
    mBuildingsDamage.setup(getTechType(), mLevel, getModule());
}

void AirStrikeUpdateLogic::onEnd() {
    if (mIsReplay) return;
    // By hand: the stop is inside a loop, and what it answers depends on where it stopped.
    for (size_t i = 0; i < mTargets.size() && !hasEnded(); ++i) {
        const int32_t uid = mTargets[i];
        const BuildingUpdateLogic* building = hittableBuilding(uid);
        if (building) hitBuilding(uid, mBuildingsDamage.get(building->getModel()->getBuildingType()) * mDamage);
    }
}

}  // namespace techs_logic
