#pragma once

#include "sources/gameplay/techs_logic/TechUpdateLogicWTF.h"

namespace techs_logic {

// An aura that raises the attack of the attackers inside its range.
class FuryUpdateLogic final : public TechUpdateLogicWTF {
public:
    using TechUpdateLogicWTF::TechUpdateLogicWTF;

    void setLevel(int32_t level) override;
    void start() override;
    int32_t getTechType() const override { return techs::ttFury; }

private:
    void leaveBattle() override;
    bool updateTech(float dt) override;
    void onEnd() override;

    float mBonus = 0.0f;
};

}  // namespace techs_logic
