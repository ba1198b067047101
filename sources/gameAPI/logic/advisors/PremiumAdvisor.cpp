#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"

#include <cmath>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/purchases/purchase_items.h"
#include "sources/gameAPI/protocol/proto/advisers.pb.h"
#include "sources/tools/game_tools.h"

namespace {

int32_t percentSetting(const char* key) {
    using namespace gameAPI::config_reader;
    return getInt(entry(document(ctAdvisorPremium), "premium"), key, 0);
}

constexpr int32_t kBuyAction = 48;
constexpr int32_t kExtendAction = 49;
constexpr int32_t kFallbackSeconds = 90 * 86400;

}  // namespace

namespace gameAPI {

bool PremiumAdvisor::load(const game_logic::advisers::PremiumAdviser& record) {
    mActive = record.active();
    mFinishTime = record.finish_time();
    return true;
}

void PremiumAdvisor::update(float) {
    if (mActive && game_tools::getServerTime() >= mFinishTime) mActive = false;
}

bool PremiumAdvisor::isActive() const { return mActive; }

bool PremiumAdvisor::buy(const char* transaction, bool extend, const char* productName) {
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
    mLevel = level;
    const plist::Elem extendTime = plist::Elem(config::get(ctAdvisorPremium)).getElem("buy_extend_time");
    int32_t granted = game_tools::parseTimeStr(extendTime.getString("30d"));
    if (granted < 1) granted = kFallbackSeconds;
    const int64_t now = game_tools::getServerTime();
    mFinishTime = (extend && mActive ? mFinishTime : now) + granted;
    mActive = true;
    return true;
}

double PremiumAdvisor::getUpgradeTimeCoeff() const {
    if (!isActive()) return 1.0;
    const double coeff = 1.0 - percentSetting("upgrade_time_decrease_percent") / 100.0;
    return std::round(coeff * 10000.0) / 10000.0;
}

float PremiumAdvisor::getUnitsBuildTimeSpeedup() const {
    if (!isActive()) return 1.0f;
    return 1.0f + static_cast<float>(percentSetting("units_build_speedup_percent")) / 100.0f;
}

float PremiumAdvisor::getMiningRatio() const {
    if (!isActive()) return 1.0f;
    using namespace config_reader;
    return getFloat(entry(document(ctAdvisorPremium), "premium"), "mining_ratio", 1.0f);
}

float PremiumAdvisor::getLootIncreaseCoeff() const {
    if (!isActive()) return 1.0f;
    using namespace config_reader;
    return 1.0f + getFloat(entry(document(ctAdvisorPremium), "premium"), "loot_increase_coeff", 0.0f);
}

}  // namespace gameAPI
