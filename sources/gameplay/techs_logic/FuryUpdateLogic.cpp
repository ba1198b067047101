/*
 * Keeps an attack buff on units in range while it runs, sized for each unit from its group rate,
 * the module bonus and the level's value. Ending or leaving the battle releases the buff.
 */
#include "sources/gameplay/techs_logic/FuryUpdateLogic.h"

#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "sources/gameAPI/logic/modules/Module.h"

namespace techs_logic {

void FuryUpdateLogic::leaveBattle() {
    release(BuffType::attackDPS);
    TechUpdateLogicWTF::leaveBattle();
}

void FuryUpdateLogic::setLevel(int32_t level) {
    TechUpdateLogicWTF::setLevel(level);
    if (level < 0) return;
    mBonus = techs::getTechDPS(getTechType(), mLevel);
}

void FuryUpdateLogic::start() { GameSound::playByName("tech_area_loop", nullptr); }

bool FuryUpdateLogic::updateTech(float) {
    if (mIsReplay) return true;
    stepAura(BuffType::attackDPS, [this](UnitUpdateLogic* unit, bool, float& value, float&) {
        const float bonus = modulePercentForUnit(gameAPI::Module::aDamage, unit->getUnitCType());
        // A rate of 0.5, a 20 percent bonus and an mBonus of 100 give 0.5 * 1.2 * 100 = 60.
        value = unitRate(unit) * (1.0f + bonus * 0.01f) * mBonus;
        return true;
    });
    return true;
}

void FuryUpdateLogic::onEnd() { release(BuffType::attackDPS); }

}  // namespace techs_logic
