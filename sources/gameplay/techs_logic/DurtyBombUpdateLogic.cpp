/*
 * Deals damage to its targets in one-second ticks, a first hit and then a repeated one. setLevel
 * prepares both amounts and the building factors, and updateTech spends them.
 */
#include "sources/gameplay/techs_logic/DurtyBombUpdateLogic.h"

#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameplay/update_logic/BuildingUpdateLogic.h"

namespace techs_logic {

void DurtyBombUpdateLogic::setLevel(int32_t level) {
    TechUpdateLogic::setLevel(level);
    if (level < 0) return;
    // A base of 200 with a 10 percent bonus gives 220.
    mFirstDamage = techs::getTechDamage(getTechType(), mLevel) * (1.0f + modulePercent(gameAPI::Module::aDamage) * 0.01f);
    mDamagePerSecond =
        techs::getTechDPS(getTechType(), mLevel) * (1.0f + modulePercent(gameAPI::Module::aDamageDOT) * 0.01f);
    mBuildingsDamage.setup(getTechType(), mLevel, getModule());
}

void DurtyBombUpdateLogic::addTarget(int32_t buildingUID) {
    const BuildingUpdateLogic* building = BuildingUpdateLogic::findByBuildingUID(buildingUID);
    // Unknown or already destroyed buildings are never listed.
    if (building && !building->isStateDestroyed()) mTargets.push_back(buildingUID);
}

bool DurtyBombUpdateLogic::updateTech(float dt) {
    if (mIsReplay) return true;
    mTickTimer -= dt;
    // By hand: the stop is inside a loop, and what it answers depends on where it stopped.
    while (mTickTimer <= 0.0f && !hasEnded()) {
        // Adding keeps the remainder, so long frames catch up: timer 0.2 and dt 1.5 give two ticks
        // and leave 0.7.
        mTickTimer += 1.0f;
        const float damage = mFirstTick ? mFirstDamage : mDamagePerSecond;
        mFirstTick = false;
        // A copy, so the pass is unaffected if mTargets changes during a hit.
        const std::vector<int32_t> targets = mTargets;
        for (size_t i = 0; i < targets.size() && !hasEnded(); ++i) {
            const BuildingUpdateLogic* building = hittableBuilding(targets[i]);
            if (building) hitBuilding(targets[i], damage * mBuildingsDamage.get(building->getModel()->getBuildingType()));
        }
    }
    return true;
}

}  // namespace techs_logic
