#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"

#include <cmath>

#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/protocol/proto/advisers.pb.h"
#include "sources/tools/game_tools.h"

namespace {

int32_t percentSetting(const char* key) {
    using namespace gameAPI::config_reader;
    return getInt(entry(document(ctAdvisorPremium), "premium"), key, 0);
}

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

}  // namespace gameAPI
