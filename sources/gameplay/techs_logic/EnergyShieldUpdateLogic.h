#pragma once

#include "sources/gameplay/techs_logic/TechUpdateLogicWTF.h"

namespace techs_logic {

// An aura of invulnerability for at most its capacity of attackers inside its range.
class EnergyShieldUpdateLogic final : public TechUpdateLogicWTF {
public:
    using TechUpdateLogicWTF::TechUpdateLogicWTF;

    void setLevel(int32_t level) override;
    void start() override;
    int32_t getTechType() const override { return techs::ttEnergyShield; }

private:
    void leaveBattle() override;
    bool updateTech(float dt) override;
    void onEnd() override;

    int32_t mCapacity = 0;
};

}  // namespace techs_logic
