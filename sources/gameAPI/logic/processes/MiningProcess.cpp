/*
 * Turns elapsed time into resource in batches of whole seconds and runs the mine's boost down by
 * the same seconds. The fraction left over stays in mAccumulated for the next update.
 */
#include "sources/gameAPI/logic/processes/MiningProcess.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"

namespace gameAPI {

MiningProcess::MiningProcess(StarBase* starBase, BaseMine* mine) : Process(starBase, mine, false) {}

bool MiningProcess::update(float dt) {
    mAccumulated += dt;
    const int32_t seconds = static_cast<int32_t>(mAccumulated);
    if (seconds < 1) return true;
    auto* mine = static_cast<BaseMine*>(mOwner);
    if (!mine) {
        ZEV_ASSERT(mine);
        mAccumulated -= static_cast<float>(seconds);
        return true;
    }
    const bool boosting = mine->isBoosting();
    // An upgrading mine yields nothing, yet its seconds are still used up below, so no output
    // piles up for the end of the upgrade.
    if (!mine->isUpgrading()) {
        float factor = 1.0f;
        if (boosting) {
            ZEV_ASSERT(mBoostTimeRemained > 0);
            factor = mine->getBoostCoef();
        }
        const resources::ResourceType type = mine->getMineResourceType();
        // With 7200 per hour and a boost of 2 this is 4 per second, so a batch of 3 seconds adds
        // 12 before the production factor.
        const float perSecond = factor * static_cast<float>(mine->getProductionPerHour()) / 3600.0f;
        mine->addResource(type, seconds * perSecond * BaseMine::getProductionFactor(mStarBase, type));
    }
    mAccumulated -= static_cast<float>(seconds);
    if (boosting) {
        mBoostTimeRemained -= seconds;
        if (mBoostTimeRemained <= 0) mine->stopBoost();
    }
    return true;
}

bool MiningProcess::cancel() {
    ZEV_ASSERT(!"WTF!? Can't cancel mining process!");
    return false;
}

}  // namespace gameAPI
