#pragma once

#include "sources/gameplay/techs_logic/SharedLoopSound.h"
#include "sources/gameplay/techs_logic/TechUpdateLogic.h"
#include "sources/gameplay/techs_logic/tower_targets.h"

namespace techs_logic {

// Turns its target towers against the defence for its live time.
class HackingUpdateLogic final : public TechUpdateLogic {
public:
    using TechUpdateLogic::TechUpdateLogic;

    void setLevel(int32_t level) override;
    void start() override;
    int32_t getTechType() const override { return techs::ttHacking; }
    void addTarget(int32_t buildingUID);

    // The loop the running hackings share.
    static const SharedLoopSound& loopSound();

private:
    void leaveBattle() override;
    void onEnd() override;
    void leaveLoop();

    TowerTargets mTargets;
    float mDamageCoef = 0.0f;
    bool mInLoop = false;
};

}  // namespace techs_logic
