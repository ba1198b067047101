#pragma once

#include "sources/gameplay/towers_logic/TowerLogicBase.h"

namespace towers_logic {

// Immediate hits; the turret spins while it has a target.
class GatlingUpdateLogic final : public TowerLogicBase {
public:
    using TowerLogicBase::TowerLogicBase;
    bool update(float dt) override;
    void shoot() override;
    void createSprites() override;

private:
    void leaveBattle() override;
    int32_t mCurrentDirection = -1;
};

}  // namespace towers_logic
