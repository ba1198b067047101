#pragma once

#include "sources/gameplay/techs_logic/SharedLoopSound.h"
#include "sources/gameplay/techs_logic/TechUpdateLogic.h"
#include "sources/gameplay/techs_logic/tower_targets.h"

namespace techs_logic {

// Blocks its target towers for its live time and damages them in whole-second pulses.
class EmpStrikeUpdateLogic final : public TechUpdateLogic {
public:
    using TechUpdateLogic::TechUpdateLogic;

    void setLevel(int32_t level) override;
    void start() override;
    int32_t getTechType() const override { return techs::ttEMPBlock; }
    void addTarget(int32_t buildingUID);

    // The loop the running strikes share.
    static const SharedLoopSound& loopSound();

private:
    void leaveBattle() override;
    bool updateTech(float dt) override;
    void onEnd() override;
    void leaveLoop();

    TowerTargets mTargets;
    int32_t mTicksLeft = 0;
    int32_t mTotalTicks = 0;
    float mDamageFraction = 0.0f;
    bool mInLoop = false;
};

}  // namespace techs_logic
