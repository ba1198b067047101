/*
 * Keeps an invulnerability aura on units in range, up to a capacity that setLevel works out from
 * the level and the module. The aura is stepped on each update outside replays, and released both
 * on ending and on leaving the battle.
 */
#include "sources/gameplay/techs_logic/EnergyShieldUpdateLogic.h"

#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "sources/gameAPI/logic/modules/Module.h"

namespace techs_logic {

void EnergyShieldUpdateLogic::leaveBattle() {
    release(BuffType::invulnerability);
    TechUpdateLogicWTF::leaveBattle();
}

void EnergyShieldUpdateLogic::setLevel(int32_t level) {
    TechUpdateLogicWTF::setLevel(level);
    if (level < 0) return;
    const float capacity = static_cast<float>(techs::getTechCapacity(getTechType(), mLevel));
    // The cast drops the fraction: 10 with a 25 percent bonus is 12.5, so 12 units.
    mCapacity = static_cast<int32_t>(capacity * (1.0f + modulePercent(gameAPI::Module::aCapacity) * 0.01f));
    const float extra = modulePercent(gameAPI::Module::aShieldDuration) * 0.001f;
    // The base setLevel has already set both times, so this adds on top: an attribute of 500 gives
    // 0.5 more.
    mLiveTime += extra;
    mTotalLiveTime += extra;
}

void EnergyShieldUpdateLogic::start() { GameSound::playByName("tech_area_loop", nullptr); }

bool EnergyShieldUpdateLogic::updateTech(float) {
    if (mIsReplay) return true;
    int32_t inside = 0;
    stepAura(BuffType::invulnerability, [&](UnitUpdateLogic*, bool, float& value, float&) {
        // Every unit inside counts; only those within the capacity are protected.
        value = 1.0f;
        return inside++ < mCapacity;
    });
    return true;
}

void EnergyShieldUpdateLogic::onEnd() { release(BuffType::invulnerability); }

}  // namespace techs_logic
