/*
 * Works an EMP strike: it blocks target towers at the start, then damages them in pulses taken
 * from the falling live time. setLevel fixes the damage share and pulse count, and update() lowers
 * mLiveTime before calling updateTech, which fires a pulse when a whole second is passed. The
 * strikes share one looped sound, and mInLoop records whether this strike holds a share of it.
 */
#include "sources/gameplay/techs_logic/EmpStrikeUpdateLogic.h"

#include <cmath>

#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "sources/gameAPI/logic/buildings/defensive/DefensiveBuildings.h"
#include "sources/gameAPI/logic/modules/Module.h"

namespace techs_logic {

namespace {

SharedLoopSound gLoop("tech_emp_loop");

}  // namespace

void EmpStrikeUpdateLogic::leaveBattle() {
    leaveLoop();
    TechUpdateLogic::leaveBattle();
}

void EmpStrikeUpdateLogic::setLevel(int32_t level) {
    TechUpdateLogic::setLevel(level);
    if (level < 0) return;
    mDamageFraction = techs::getTechDamage(getTechType(), mLevel) * towersRate();
    // The fraction is cut off, and counts below 2 go up by one: 5.5 gives 5 pulses, 1.5 gives 2
    // and 0.4 gives 1.
    mTotalTicks = static_cast<int32_t>(mTotalLiveTime);
    if (mTotalTicks < 2) ++mTotalTicks;
    mTicksLeft = mTotalTicks;
}

void EmpStrikeUpdateLogic::addTarget(int32_t buildingUID) {
    mTargets.add(buildingUID, [](const towers_logic::TowerLogicBase* tower) { return tower->isHacking(); });
}

void EmpStrikeUpdateLogic::start() {
    if (mIsReplay) return;
    mTargets.forEachHittable([this](towers_logic::TowerLogicBase* tower) {
        tower->addEmpBlock(mLiveTime);
        return true;
    });
    if (mTargets.size() == 0 || mInLoop) return;
    GameSound::playByName("tech_emp_hit", nullptr);
    GameSound::playByName("tech_emp_drop", nullptr);
    mInLoop = true;
    gLoop.acquire();
}

bool EmpStrikeUpdateLogic::updateTech(float) {
    // With 5 ticks left the pulse waits until the live time is below 5, the next until it is below
    // 4.
    if (mIsReplay || mTicksLeft <= 0 || static_cast<float>(mTicksLeft) <= mLiveTime) return true;
    --mTicksLeft;
    const float fraction = mDamageFraction / static_cast<float>(mTotalTicks);
    mTargets.forEachHittable([&](towers_logic::TowerLogicBase* tower) {
        const gameAPI::BaseTower* model = tower->getTowerModel();
        if (!model) return true;
        const float bonus = modulePercentForBuilding(gameAPI::Module::aDamage, model->getBuildingType());
        // With 1000 health, a 20 percent bonus, a damage fraction of 0.5 and 5 pulses, each pulse
        // deals 1000 * 1.2 * 0.1 = 120.
        hitBuilding(tower->getBuildingUID(), static_cast<float>(model->getMaxHealth()) * (1.0f + bonus * 0.01f) * fraction);
        // By hand: inside a walk's callback, whose answer the walk skips or stops on; no list of steps.
        return !hasEnded();
    });
    return true;
}

void EmpStrikeUpdateLogic::onEnd() { leaveLoop(); }

void EmpStrikeUpdateLogic::leaveLoop() {
    // Both onEnd and leaveBattle come here; the flag lets only the first give the share back.
    if (!mInLoop) return;
    mInLoop = false;
    gLoop.release();
}

const SharedLoopSound& EmpStrikeUpdateLogic::loopSound() { return gLoop; }

}  // namespace techs_logic
