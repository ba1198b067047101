#pragma once

#include "sources/gameplay/techs_logic/TechUpdateLogicWTF.h"

namespace techs_logic {

// An aura of health recovery; once a second (one timer for all nano heals) the attackers holding it are healed.
class NanoHealUpdateLogic final : public TechUpdateLogicWTF {
public:
    explicit NanoHealUpdateLogic(GamePosition* position);

    void setLevel(int32_t level) override;
    void start() override;
    int32_t getTechType() const override { return techs::ttNanoHeal; }

private:
    void leaveBattle() override;
    bool updateTech(float dt) override;
    void onEnd() override;
    // The running nano heal made last counts the shared timer.
    bool isMaster() const;
    void healHolders();

    float mHealPerSecond = 0.0f;
};

}  // namespace techs_logic
