/*
 * Gives armour once, in start(), to living attackers in range; units that walk in later get none.
 * Level, range and position must be set before that.
 */
#include "sources/gameplay/techs_logic/KineticArmorUpdateLogic.h"

#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

namespace techs_logic {

void KineticArmorUpdateLogic::setLevel(int32_t level) {
    TechUpdateLogic::setLevel(level);
    if (level < 0) return;
    mValue = techs::getTechShield(getTechType(), mLevel);
}

void KineticArmorUpdateLogic::start() {
    if (mIsReplay) return;
    constexpr int32_t kArmor = static_cast<int32_t>(BuffType::kineticArmor);
    bool added = false;
    UnitUpdateLogic::units().forEach([&](UnitUpdateLogic* unit) {
        if (!isLivingAttacker(unit) || !covers(unit->getCenter())) return;
        const float bonus = modulePercentForUnit(gameAPI::Module::aShieldCapacity, unit->getUnitCType());
        const float armor = unitRate(unit) * (1.0f + bonus * 0.01f) * mValue;
        // The old armour goes first, so the new value and time replace it.
        if (unit->hasBuff(kArmor)) unit->removeBuff(kArmor);
        // addBuff stands before the || because the other order would skip it after the first
        // success.
        added = unit->addBuff(kArmor, armor, mLiveTime) || added;
    });
    if (added) GameSound::playByName("tech_kinetic_armor_drop", nullptr);
}

}  // namespace techs_logic
