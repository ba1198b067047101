/*
 * Turns a server record or a store purchase into a remaining time and a level, then answers bonus
 * queries and resource exchanges from the values that level has in the configuration. load() and
 * buy() both go through setLevel(), which copies the level's values into members. The getters hand
 * those out only while time is left and a neutral 1 otherwise, so expiry needs no reset of the
 * members. An exchange is checked first, applied to the base next, and sent to the server last.
 */
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"

#include <algorithm>
#include <cmath>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/BaseObject.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/protocol/proto/advisers.pb.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/purchases/purchase_items.h"

namespace gameAPI {

namespace {

constexpr int32_t kExchangeAction = 47;
constexpr int32_t kBuyAction = 48;
constexpr int32_t kExtendAction = 49;
constexpr int32_t kDay = 86400;
// Stands for the time left when the record has no finish time, and is what buy() grants when the
// configured duration is below one second.
constexpr int32_t kNoExpirySeconds = 90 * kDay;
constexpr int32_t kFullTimeFallback = 30 * kDay;
constexpr double kFallbackExchangeRatio = 0.5;
// Keeps a bonus of rounding size from counting: a factor has to differ from 1 by more than 0.0001.
constexpr float kBonusEpsilon = 0.0001f;
// Indexed by the zero-based level, so the order here is the order of the levels. A new level needs
// its name added, or its slot is a null pointer.
const char* const kLevelNames[PremiumAdvisor::numAdvisorLevels] = {"level_1", "level_2", "level_3"};

// Only 0 to 2 have an entry. Any other level asserts and returns an empty element, which callers
// must test with isValid() or read through levelValue().
plist::Elem levelEntry(int32_t level) {
    if (level < 0 || level >= PremiumAdvisor::numAdvisorLevels) {
        __zev_assert(__FILE__, __LINE__, "level < numAdvisorLevels");
        return {};
    }
    return config_reader::entry(config_reader::document(ctAdvisorPremium), kLevelNames[level]);
}

// Reads a key of a level; an absent level reads the default without asserting again.
double levelValue(plist::Elem level, const char* key) {
    return level.isValid() ? config_reader::getFloat(level, key, 0.0f) : 0.0;
}

int32_t purchaseDuration() {
    const plist::Elem document = config_reader::document(ctAdvisorPremium);
    return game_tools::parseTimeStr(document.getElem("buy_extend_time").getString("30d"));
}

}  // namespace

// Rounds a non-negative value to four decimals: 0.12346 becomes 1234.6, plus 0.5 is 1235.1, cut to
// 1235, giving 0.1235. The cast cuts toward zero, so the added half rounds properly only from zero
// up.
double PremiumAdvisor::q4(double x) { return static_cast<int64_t>(x * 10000.0 + 0.5) * 0.0001; }

bool PremiumAdvisor::load(const game_logic::advisers::PremiumAdviser& record) {
    mIsCanBuy = record.can_buy();
    const int64_t now = game_tools::getServerTime();
    if (record.active()) {
        mHasFinishTime = record.finish_time() != 0;
        // The record holds an absolute server time, and 0 there means no expiry. The difference
        // stays in 64 bits and is clamped before narrowing, so a far-off time cannot wrap into a
        // negative one.
        const int64_t left = mHasFinishTime ? record.finish_time() - now : kNoExpirySeconds;
        setTimeLeft(static_cast<int32_t>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)));
        // Records number the levels from 1, the code from 0: a recorded 3 becomes level 2.
        setLevel(static_cast<int32_t>(record.level()) - 1);
    } else if (record.can_buy()) {
        const int32_t until = config_reader::getInt(config_reader::document(ctAdvisorPremium),
                                                    "can_buy_until_timestamp", 0);
        mCanBuyUntil = static_cast<uint32_t>(std::max(until, 0));
        // The configured deadline overrides the record's flag. A missing or negative timestamp
        // becomes 0, which leaves the offer closed.
        mIsCanBuy = now < mCanBuyUntil;
    }
    return true;
}

void PremiumAdvisor::setLevel(int32_t level) {
    mLevel = level;
    const plist::Elem entry = levelEntry(level);
    mUpgradeTimeDecreaseCoeff = q4(levelValue(entry, "decrease_upgrade_time_coeff"));
    mCanExchange = entry.isValid() && config_reader::entry(entry, "exchange_resources").getBool(false);
    if (mCanExchange) {
        const plist::Elem ratio = entry.getElem("exchange_ratio");
        if (!ratio.isValid() || ratio.getFloat(0.0f) <= 0)
            __zev_assert(__FILE__, __LINE__, "attr.isValid() && attr.getFloat() > 0");
        const double sourcePerDestination = ratio.getFloat(0.0f);
        // The configuration gives source units per destination unit, and the stored ratio is the
        // inverse: 4 becomes 0.25 and 3 becomes 0.3333. Values outside 0 to 10, both ends
        // excluded, use 0.5. The ratio set here is therefore at least 0.1, which the division in
        // getMaxNumResourceForExchange() relies on.
        mExchangeRatio = sourcePerDestination > 0.0 && sourcePerDestination < 10.0 ? q4(1.0 / sourcePerDestination)
                                                                                  : kFallbackExchangeRatio;
    }
    mMiningRatio = levelValue(entry, "mining_ratio");
    mUnitsBuildTimeSpeedup = levelValue(entry, "units_build_time_speedup_percent");
    mLootIncreaseCoeff = levelValue(entry, "loot_increase_coeff");
}

bool PremiumAdvisor::buy(const char* transaction, bool extend, const char* productName) {
    // Relies on the advisor products being consecutive purchase items starting at piAdvisor, so
    // the distance from it is the level.
    const int32_t level = profile::getPurchaseItemByName(productName ? productName : "") - profile::piAdvisor;
    if (level < 0 || level >= numAdvisorLevels) {
        ZEV_ASSERT(!"Invalid purchase item for Advisor!");
        return false;
    }
    if (level == mLevel) return true;
    ZEV_LOG_INFO("Activating premium advisor with level '%d'...\n", level);
    const protocol::ActionParam params[] = {
        protocol::ActionParam::makeString("subscription_transaction", transaction ? transaction : ""),
        protocol::ActionParam::makeString("purchase_key", productName)};
    protocol::addStarBaseAction(extend ? kExtendAction : kBuyAction, params, 2);
    setLevel(level);
    int32_t granted = purchaseDuration();
    if (granted < 1) granted = kNoExpirySeconds;
    if (extend) {
        // An extension adds to what is left: 30 days granted with 10 remaining gives 40. The sum
        // is made in 64 bits and capped, as two large 32-bit times could overflow.
        setTimeLeft(static_cast<int32_t>(std::min<int64_t>(int64_t{granted} + getTimeLeft(), INT32_MAX)));
        return true;
    }
    setTimeLeft(granted);
    onHire();
    // Extensions have returned above, so they add no drone.
    if (mStarBase) mStarBase->getDrones().addAdditionalDrone(Drones::kNoEnd, -1);
    return true;
}

// Turns negative once the deadline has passed. The subtraction is done in 64 bits because the
// deadline is unsigned.
int64_t PremiumAdvisor::canBuyTimeLeft() const { return int64_t{mCanBuyUntil} - game_tools::getServerTime(); }

int32_t PremiumAdvisor::getFullTime() {
    const int32_t seconds = purchaseDuration();
    return seconds > 0 ? seconds : kFullTimeFallback;
}

double PremiumAdvisor::getLevelInfo(int32_t level, const char* key) { return q4(levelValue(levelEntry(level), key)); }

uint32_t PremiumAdvisor::getDailyResourceCount(bool crystals, int32_t level) {
    const plist::Elem entry = levelEntry(level);
    if (!entry.isValid()) return 0;
    // Negative amounts are raised to 0 before the cast, since -1 would otherwise turn into
    // 4294967295.
    return static_cast<uint32_t>(
        std::max(config_reader::getInt(entry, crystals ? "daily_crystals" : "daily_antimatter", 0), 0));
}

bool PremiumAdvisor::isActiveBonus(int32_t kind) const {
    if (!isActive()) return false;
    switch (kind) {
        case btDron: return true;
        case btMining: return static_cast<float>(mMiningRatio) > 1.0f + kBonusEpsilon;
        // The speed-up is stored as an addition to 1: 0.2 gives 1.2 and counts, while 0 gives 1.0
        // and does not.
        case btUnits: return static_cast<float>(1.0 + mUnitsBuildTimeSpeedup) > 1.0f + kBonusEpsilon;
        case btExchange: return mCanExchange;
        case btLoot: return static_cast<float>(1.0 + mLootIncreaseCoeff) > 1.0f + kBonusEpsilon;
        // The test is reversed here because a shorter upgrade is the bonus: a decrease of 0.2
        // gives 0.8, which is below 0.9999.
        case btBuilding: return static_cast<float>(getUpgradeTimeCoeff()) < 1.0f - kBonusEpsilon;
        default: return false;
    }
}

// Both types must be in range and differ. The caller passes its own condition as text, so the
// assertion names the check that failed there.
bool PremiumAdvisor::isExchangePair(int32_t source, int32_t destination, const char* text) {
    if (source < 0 || destination < 0 || source >= resources::numResourceTypes ||
        destination >= resources::numResourceTypes) {
        __zev_assert(__FILE__, __LINE__, text);
        return false;
    }
    if (source == destination) {
        __zev_assert(__FILE__, __LINE__, "resourceTypeSrc != resourceTypeDest");
        return false;
    }
    return true;
}

int32_t PremiumAdvisor::getMaxNumResourceForExchange(int32_t source, int32_t destination) const {
    if (!isExchangePair(source, destination,
                        "resourceTypeSrc < gameAPI::resources::numResourceTypes && "
                        "resourceTypeDest < gameAPI::resources::numResourceTypes") ||
        !isActive() || !mStarBase)
        return 0;
    const int32_t have = mStarBase->getResource(static_cast<resources::ResourceType>(source));
    const int32_t free = mStarBase->getResourceFreeSpace(static_cast<resources::ResourceType>(destination));
    // When the full amount would not fit, the free space is converted back to source units. With
    // 1000 held at 0.25 the gain would be 250; room for only 100 limits the source to 100 / 0.25 =
    // 400.
    if (free < static_cast<int64_t>(have * mExchangeRatio)) return static_cast<int32_t>(free / mExchangeRatio);
    return have;
}

int32_t PremiumAdvisor::getNumDestResourceAfterExchange(int32_t source, int32_t destination, int32_t count) const {
    if (!isExchangePair(source, destination,
                        "resourceTypeSrc < gameAPI::resources::numResourceTypes && "
                        "resourceTypeDest < gameAPI::resources::numResourceTypes") ||
        !isActive())
        return 0;
    // The clamp works on doubles because casting a double outside the int32_t range is undefined.
    return static_cast<int32_t>(std::clamp(std::ceil(count * mExchangeRatio), double{INT32_MIN}, double{INT32_MAX}));
}

// A negative count is a caller's error and asserts, while a count of 0, an inactive advisor or a
// base that is not the player's own just answers false.
bool PremiumAdvisor::canExchangeResource(int32_t source, int32_t count, int32_t destination) const {
    if (count < 0) {
        __zev_assert(__FILE__, __LINE__,
                     "resourceTypeSrc < gameAPI::resources::numResourceTypes && "
                     "resourceTypeDest < gameAPI::resources::numResourceTypes && count >= 0");
        return false;
    }
    if (!isExchangePair(source, destination,
                        "resourceTypeSrc < gameAPI::resources::numResourceTypes && "
                        "resourceTypeDest < gameAPI::resources::numResourceTypes && count >= 0") ||
        !isActive() || !mStarBase || count == 0 || mStarBase->getMode() != gameAPI::modeOwn)
        return false;
    const auto from = static_cast<resources::ResourceType>(source);
    const auto to = static_cast<resources::ResourceType>(destination);
    // Room is needed for the gain cut to whole units, the same cut exchangeResource() makes: 10 at
    // 0.3333 needs space for 3.
    return mStarBase->hasResource(from, count) &&
           mStarBase->getResourceFreeSpace(to) >= static_cast<int64_t>(count * mExchangeRatio);
}

bool PremiumAdvisor::exchangeResource(int32_t source, int32_t count, int32_t destination) {
    const bool can = canExchangeResource(source, count, destination);
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    const auto from = static_cast<resources::ResourceType>(source);
    const auto to = static_cast<resources::ResourceType>(destination);
    const int32_t gained = static_cast<int32_t>(count * mExchangeRatio);
    const protocol::ActionParam params[] = {
        protocol::ActionParam::makeInt("from_resource_type", resources::toProto(from)),
        protocol::ActionParam::makeInt("from_resource_count", count),
        protocol::ActionParam::makeInt("to_resource_type", resources::toProto(to))};
    // What a base that its scripts end on hearing of the resources held went with it: the server was never asked.
    payments::Operation payment(*mStarBase, "resource exchange");
    // The source is taken first. If the deposit is refused, the next step gives the source back
    // and returns false, so the request is not queued and the payment is not completed.
    return mStarBase->runWhileStands([&] { return mStarBase->addResource(from, -count); },
                                     [&] {
                                         if (gained <= 0 || mStarBase->addResource(to, gained)) return true;
                                         mStarBase->addResource(from, count);
                                         return false;
                                     },
                                     [&params, &payment] {
                                         protocol::addStarBaseAction(kExchangeAction, params, 3);
                                         payment.complete();
                                     });
}

// Rounded again because the subtraction from 1 can bring back binary noise after the fourth
// decimal.
double PremiumAdvisor::getUpgradeTimeCoeff() const { return isActive() ? q4(1.0 - mUpgradeTimeDecreaseCoeff) : 1.0; }

float PremiumAdvisor::getUnitsBuildTimeSpeedup() const {
    return isActive() ? static_cast<float>(1.0 + mUnitsBuildTimeSpeedup) : 1.0f;
}

float PremiumAdvisor::getMiningRatio() const { return isActive() ? static_cast<float>(mMiningRatio) : 1.0f; }

float PremiumAdvisor::getLootIncreaseCoeff() const {
    return isActive() ? static_cast<float>(1.0 + mLootIncreaseCoeff) : 1.0f;
}

}  // namespace gameAPI
