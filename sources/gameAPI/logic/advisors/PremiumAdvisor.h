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
    // 0 to 2 while a subscription level is set, numAdvisorLevels when none.
    int32_t getLevel() const { return mLevel; }
    // A store subscription of the advisor ("advisor", "advisor_chief", "advisor_high" are levels 0 to 2): queues
    // "buy_premium_adviser" or "extend_premium_adviser" and runs the granted time; the current level changes
    // nothing. False for any other product.
    bool buy(const char* transaction, bool extend, const char* productName);

    static constexpr int32_t numAdvisorLevels = 3;

    // 1 minus the configured decrease while active (4 decimals), else 1.
    double getUpgradeTimeCoeff() const;
    // 1 plus the configured speed-up while active, else 1.
    float getUnitsBuildTimeSpeedup() const;
    // The configured mine output factor while active, else 1.
    float getMiningRatio() const;
    // 1 plus the configured loot increase while active, else 1.
    float getLootIncreaseCoeff() const;

private:
    bool mActive = false;
    int32_t mLevel = numAdvisorLevels;
    int64_t mFinishTime = 0;
};

}  // namespace gameAPI
