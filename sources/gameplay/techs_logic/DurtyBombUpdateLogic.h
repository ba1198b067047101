#pragma once

#include <vector>

#include "sources/gameplay/techs_logic/BuildingsDamage.h"
#include "sources/gameplay/techs_logic/TechUpdateLogic.h"

namespace techs_logic {

// Damages its target buildings once a second: a first blow, then damage over time.
class DurtyBombUpdateLogic final : public TechUpdateLogic {
public:
    using TechUpdateLogic::TechUpdateLogic;

    void setLevel(int32_t level) override;
    int32_t getTechType() const override { return techs::ttDurtyBomb; }
    void addTarget(int32_t buildingUID);

private:
    bool updateTech(float dt) override;

    float mFirstDamage = 0.0f;
    float mDamagePerSecond = 0.0f;
    float mTickTimer = 1.0f;
    bool mFirstTick = true;
    std::vector<int32_t> mTargets;
    BuildingsDamage mBuildingsDamage;
};

}  // namespace techs_logic
