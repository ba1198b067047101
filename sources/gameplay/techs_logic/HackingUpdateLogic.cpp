/*
 * Hacks its target towers once, in start(), for the live time set by then; no per-step work
 * follows. Targets must therefore be added, and the level set, before start(). The running
 * hackings share one looped sound, held from start() until the end or until leaving the battle.
 */
#include "sources/gameplay/techs_logic/HackingUpdateLogic.h"

#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "sources/gameAPI/logic/buildings/defensive/DefensiveBuildings.h"
#include "sources/gameAPI/logic/modules/Module.h"

namespace techs_logic {

namespace {

SharedLoopSound gLoop("tech_hacking_loop");

}  // namespace

void HackingUpdateLogic::leaveBattle() {
    leaveLoop();
    TechUpdateLogic::leaveBattle();
}

void HackingUpdateLogic::setLevel(int32_t level) {
    TechUpdateLogic::setLevel(level);
    if (level < 0) return;
    mDamageCoef = techs::getTechPerfomance(getTechType(), mLevel) * towersRate();
}

void HackingUpdateLogic::addTarget(int32_t buildingUID) {
    mTargets.add(buildingUID, [](const towers_logic::TowerLogicBase* tower) { return tower->isEmpBlocking(); });
}

void HackingUpdateLogic::start() {
    if (mIsReplay) return;
    mTargets.forEachHittable([this](towers_logic::TowerLogicBase* tower) {
        const int32_t type = tower->getModel()->getBuildingType();
        const float bonus = modulePercentForBuilding(gameAPI::Module::aPerfomance, type);
        // A 25 percent bonus and an mDamageCoef of 0.8 pass 1.25 * 0.8 = 1.0 to the tower.
        tower->addHacking(mLiveTime, (1.0f + bonus * 0.01f) * mDamageCoef);
        return true;
    });
    if (mTargets.size() == 0 || mInLoop) return;
    GameSound::playByName("tech_hacking_hit", nullptr);
    GameSound::playByName("tech_emp_hit", nullptr);
    mInLoop = true;
    gLoop.acquire();
}

void HackingUpdateLogic::onEnd() { leaveLoop(); }

void HackingUpdateLogic::leaveLoop() {
    // A hacking that ended and then leaves the battle comes here twice; without the flag it would
    // give back another hacking's share.
    if (!mInLoop) return;
    mInLoop = false;
    gLoop.release();
}

const SharedLoopSound& HackingUpdateLogic::loopSound() { return gLoop; }

}  // namespace techs_logic
