#pragma once

#include <cstdint>

#include "sources/gameAPI/logic/advisors/BaseAdvisor.h"
#include "sources/gameAPI/logic/resources/resources.h"

namespace game_logic::advisers {
class PremiumAdviser;
}

namespace gameAPI {

// The premium advisor: while its time runs it shortens upgrades, speeds up unit production, raises mine output
// and loot and may exchange resources; each of its three levels reads its values from "advisor_premium".
class PremiumAdvisor : public BaseAdvisor {
public:
    enum Level : int32_t {
        alLevel1 = 0,
        alLevel2,
        alLevel3,
        numAdvisorLevels,
    };
    enum BonusType : int32_t {
        btDron = 1,
        btMining,
        btUnits,
        btExchange,
        btLoot,
        btBuilding,
        btEnd,
    };

    explicit PremiumAdvisor(StarBase* starBase = nullptr) : BaseAdvisor(starBase, atPremium) {}

    // An active record runs its expiry (90 days without one) and sets its level; else the buying window.
    bool load(const game_logic::advisers::PremiumAdviser& record);
    // A store subscription of the advisor ("advisor", "advisor_chief", "advisor_high" are levels 0 to 2): queues
    // "buy_premium_adviser" or "extend_premium_adviser" and runs the granted time; the level already held changes
    // nothing. False for any other product.
    bool buy(const char* transaction, bool extend, const char* productName);

    // 0 to 2 once a level is set, numAdvisorLevels before.
    int32_t getLevel() const { return mLevel; }
    double getExchangeRatio() const { return mExchangeRatio; }
    bool isCanBuy() const { return mIsCanBuy; }
    bool isHasFinishTime() const { return mHasFinishTime; }
    // The buying window's end minus the server time.
    int64_t canBuyTimeLeft() const;
    bool isActiveBonus(int32_t kind) const;

    // The largest source amount whose exchange fits the destination's free storage.
    int32_t getMaxNumResourceForExchange(int32_t source, int32_t destination) const;
    // The destination amount count source units give, rounded up.
    int32_t getNumDestResourceAfterExchange(int32_t source, int32_t destination, int32_t count) const;
    bool canExchangeResource(int32_t source, int32_t count, int32_t destination) const;
    // Moves both amounts or neither, the source first, and queues "financial_adviser_resource_exchange".
    bool exchangeResource(int32_t source, int32_t count, int32_t destination);

    // The level's daily crystals or antimatter.
    static uint32_t getDailyResourceCount(bool crystals, int32_t level);

    // While active 1 - the level's decrease (4 decimals), else 1.
    double getUpgradeTimeCoeff() const;
    // While active 1 + the level's speed-up, else 1.
    float getUnitsBuildTimeSpeedup() const;
    // While active the level's mine factor, else 1.
    float getMiningRatio() const;
    // While active 1 + the level's loot increase, else 1.
    float getLootIncreaseCoeff() const;

    // One purchase's duration: "buy_extend_time" in seconds, 30 days when it gives none.
    static int32_t getFullTime();
    // A level's value of "advisor_premium" to 4 decimals; 0 with an assertion for a level out of range.
    static double getLevelInfo(int32_t level, const char* key);
    // x to 4 decimals, half up.
    static double q4(double x);

private:
    void setLevel(int32_t level);
    // Both types valid and different; asserts otherwise.
    static bool isExchangePair(int32_t source, int32_t destination, const char* text);

    int32_t mLevel = numAdvisorLevels;
    double mUpgradeTimeDecreaseCoeff = 0.0;
    bool mCanExchange = false;
    double mExchangeRatio = 1.0;
    double mMiningRatio = 1.0;
    double mUnitsBuildTimeSpeedup = 0.0;
    double mLootIncreaseCoeff = 0.0;
    bool mIsCanBuy = false;
    uint32_t mCanBuyUntil = 0;
    bool mHasFinishTime = false;
};

}  // namespace gameAPI
