#pragma once

#include <cstdint>

namespace game_logic::advisers {
class PremiumAdviser;
}

namespace gameAPI {

// The premium advisor: while active it speeds up upgrades and unit production.
class PremiumAdvisor {
public:
    bool load(const game_logic::advisers::PremiumAdviser& record);
    // Real seconds since the previous step.
    void update(float dt);
    bool isActive() const;

    // 1 minus the configured decrease while active (4 decimals), else 1.
    double getUpgradeTimeCoeff() const;
    // 1 plus the configured speed-up while active, else 1.
    float getUnitsBuildTimeSpeedup() const;
    // The configured mine output factor while active, else 1.
    float getMiningRatio() const;

private:
    bool mActive = false;
    int64_t mFinishTime = 0;
};

}  // namespace gameAPI
