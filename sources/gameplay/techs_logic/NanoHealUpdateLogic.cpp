/*
 * Marks units in range with a recovery buff and heals the holders once a second. Every running
 * nano heal steps its own aura, but a single master counts the shared timer and heals for all, so
 * overlapping auras do not multiply the healing.
 */
#include "sources/gameplay/techs_logic/NanoHealUpdateLogic.h"

#include <limits>

#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "sources/gameAPI/logic/modules/Module.h"

namespace techs_logic {

namespace {

float gTickTimer = 0.0f;
// Goes up in the constructor and down in leaveBattle, so each nano heal must leave the battle
// once, or the next battle would not reset the timer.
int32_t gNanoHeals = 0;

}  // namespace

NanoHealUpdateLogic::NanoHealUpdateLogic(GamePosition* position) : TechUpdateLogicWTF(position) {
    // A battle's first nano heal heals on its first step.
    if (gNanoHeals++ == 0) gTickTimer = 0.0f;
}

void NanoHealUpdateLogic::leaveBattle() {
    release(BuffType::healthRecover);
    --gNanoHeals;
    TechUpdateLogicWTF::leaveBattle();
}

void NanoHealUpdateLogic::setLevel(int32_t level) {
    TechUpdateLogicWTF::setLevel(level);
    if (level < 0) return;
    mHealPerSecond = techs::getTechHPS(getTechType(), mLevel);
}

void NanoHealUpdateLogic::start() { GameSound::playByName("tech_area_loop", nullptr); }

bool NanoHealUpdateLogic::isMaster() const {
    for (const TechUpdateLogic* tech : techs()) {
        const auto* other = dynamic_cast<const NanoHealUpdateLogic*>(tech);
        if (other && other->getSerial() > getSerial() && !other->hasExpired()) return false;
    }
    return true;
}

bool NanoHealUpdateLogic::updateTech(float dt) {
    if (mIsReplay) return true;
    stepAura(BuffType::healthRecover, [](UnitUpdateLogic*, bool, float&, float& time) {
        // An infinite time keeps the buff from running out by itself.
        time = std::numeric_limits<float>::infinity();
        return true;
    });
    // Without this test two nano heals would each take dt off the timer and it would run twice as
    // fast.
    if (!isMaster()) return true;
    gTickTimer -= dt;
    if (gTickTimer > 0.0f) return true;
    // Adding keeps the overshoot: from -0.02 the next wait is 0.98, not a full second.
    gTickTimer += 1.0f;
    healHolders();
    return true;
}

// Holders are healed whichever nano heal gave them the buff, at the master's rate and with the
// master's module.
void NanoHealUpdateLogic::healHolders() {
    constexpr int32_t kRecover = static_cast<int32_t>(BuffType::healthRecover);
    forEachUnit([&](UnitUpdateLogic* unit) {
        // By hand: inside a walk's callback, whose answer the walk skips or stops on; no list of steps.
        if (hasEnded() || !isLivingAttacker(unit) || !unit->hasBuff(kRecover)) return;
        const float bonus = modulePercentForUnit(gameAPI::Module::aHealth, unit->getUnitCType());
        unit->heal(unitRate(unit) * (1.0f + bonus * 0.01f) * mHealPerSecond);
    });
}

void NanoHealUpdateLogic::onEnd() { release(BuffType::healthRecover); }

}  // namespace techs_logic
