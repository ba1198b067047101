#include "sources/gameplay/techs_logic/EarthquakeUpdateLogic.h"

#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameplay/update_logic/BuildingUpdateLogic.h"

namespace techs_logic {

void EarthquakeUpdateLogic::setLevel(int32_t level) {
    TechUpdateLogic::setLevel(level);
    if (level < 0) return;
    mDamage = techs::getTechDamage(getTechType(), mLevel);
    mNextTarget = 0;
    mAccumulator = 0.0f;
    mBuildingsDamage.setup(getTechType(), mLevel, getModule());
}

void EarthquakeUpdateLogic::addTarget(int32_t buildingUID) {
    const BuildingUpdateLogic* building = BuildingUpdateLogic::findByBuildingUID(buildingUID);
    if (!building || building->isStateDestroyed()) return;
    mTargets.push_back(buildingUID);
    mHitInterval = mLiveTime / static_cast<float>(mTargets.size());
}

void EarthquakeUpdateLogic::hitNext() {
    const int32_t uid = mTargets[mNextTarget++];
    const BuildingUpdateLogic* building = hittableBuilding(uid);
    if (building) hitBuilding(uid, mBuildingsDamage.get(building->getModel()->getBuildingType()) * mDamage);
}

bool EarthquakeUpdateLogic::updateTech(float dt) {
    if (mIsReplay || mNextTarget >= mTargets.size()) return true;
    mAccumulator += dt;
    // By hand: the stop is inside a loop, and what it answers depends on where it stopped.
    while (mAccumulator >= mHitInterval && mNextTarget < mTargets.size() && !hasEnded()) {
        mAccumulator -= mHitInterval;
        hitNext();
    }
    return true;
}

void EarthquakeUpdateLogic::onEnd() {
    if (mIsReplay) return;
    // By hand: the stop is inside a loop, and what it answers depends on where it stopped.
    while (mNextTarget < mTargets.size() && !hasEnded()) hitNext();
}

}  // namespace techs_logic
