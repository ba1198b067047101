#pragma once

#include <vector>

#include "sources/gameplay/techs_logic/BuildingsDamage.h"
#include "sources/gameplay/techs_logic/TechUpdateLogic.h"

namespace techs_logic {

// Hits its target buildings one after another, spread evenly over its live time; ending early hits the rest.
class EarthquakeUpdateLogic final : public TechUpdateLogic {
public:
    using TechUpdateLogic::TechUpdateLogic;

    void setLevel(int32_t level) override;
    int32_t getTechType() const override { return techs::ttEarthQuake; }
    void addTarget(int32_t buildingUID);

private:
    bool updateTech(float dt) override;
    void onEnd() override;
    // Hits the next target (when it can still be hit) and moves on.
    void hitNext();

    std::vector<int32_t> mTargets;
    size_t mNextTarget = 0;
    float mAccumulator = 0.0f;
    float mDamage = 0.0f;
    BuildingsDamage mBuildingsDamage;
    float mHitInterval = 0.0f;
};

}  // namespace techs_logic
