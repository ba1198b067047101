/*
 * Gathers building UIDs during the strike and applies all damage in onEnd, multiplying the base
 * damage by each building's factor.
 */
#pragma once

#include <vector>

#include "sources/gameplay/techs_logic/BuildingsDamage.h"
#include "sources/gameplay/techs_logic/TechUpdateLogic.h"

namespace techs_logic {

// Rockets on chosen buildings when the strike ends.
class AirStrikeUpdateLogic final : public TechUpdateLogic {
public:
    using TechUpdateLogic::TechUpdateLogic;

    void setLevel(int32_t level) override;
    int32_t getTechType() const override { return techs::ttAirStrike; }
    void addTarget(int32_t buildingUID) { mTargets.push_back(buildingUID); }

private:
    void onEnd() override;

    // Duplicates are kept, each as a hit of its own.
    std::vector<int32_t> mTargets;
    // Stays 0 until a non-negative level is set.
    float mDamage = 0.0f;
    BuildingsDamage mBuildingsDamage;
};

}  // namespace techs_logic
