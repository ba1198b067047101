/*
 * Keeps the protection's countdown in whole seconds. The total left lives in mRemained, while
 * mReload and mActive hold one counter per shield type. Loading fills them from the profile's
 * records, each step takes elapsed seconds off, and a purchase adds time and starts that type's
 * reload. Running out and cancelling both end in reset.
 */
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/logic/shield/Shield.h"

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

// Indexed by shield type; the same strings are the entry keys in the ctShield document, so order
// and spelling both matter.
const char* const gTypeNames[gameAPI::Shield::numShieldTypes] = {"one_day", "two_days", "week", "after_battle"};

constexpr int32_t kShieldPurchase = 32;

bool validType(int32_t type) {
    if (type >= 0 && type < gameAPI::Shield::numShieldTypes) return true;
    __zev_assert(__FILE__, __LINE__, "shieldType < numShieldTypes");
    return false;
}

}  // namespace

namespace gameAPI {

Shield::Shield(StarBase* starBase) : mStarBase(starBase) { ZEV_ASSERT(mStarBase); }

bool Shield::load(const game_logic::profile_data::ProfileData* info) {
    if (!info) {
        ZEV_ASSERT(info);
        return false;
    }
    mRemained = 0;
    mFullTime = 0;
    std::fill(std::begin(mReload), std::end(mReload), 0);
    std::fill(std::begin(mActive), std::end(mActive), 0);
    mAccumulated = 0;
    for (const auto& record : info->shields()) {
        // Records count types from 1: 1 becomes stOneDay and 4 becomes stAfterBattle. A value
        // outside that range is asserted and skipped, and the other records still load.
        const int32_t type = static_cast<int32_t>(record.type()) - 1;
        if (type < 0 || type >= numShieldTypes) {
            __zev_assert(__FILE__, __LINE__, "shieldType < numShieldTypes");
            continue;
        }
        if (record.active()) {
            const int32_t left = static_cast<int32_t>(record.time()) - static_cast<int32_t>(record.passed_time());
            // The longest active record sets the total, they are not summed: with 100 and 250
            // seconds left, mRemained and mFullTime become 250.
            if (left > mRemained) {
                mRemained = left;
                mFullTime = left;
            }
            mActive[type] = left;
        }
        mReload[type] = static_cast<int32_t>(record.reload_time());
    }
    return true;
}

void Shield::update(float dt) {
    // With 0.5 carried over and a step of 1.75 the sum is 2.25: the counters lose 2 seconds and
    // 0.25 stays for the next step.
    mAccumulated += dt;
    if (mAccumulated < 1) return;
    const int32_t seconds = static_cast<int32_t>(mAccumulated);
    mAccumulated -= static_cast<float>(seconds);
    for (int32_t type = 0; type < numShieldTypes; ++type) {
        if (mReload[type] > 0) mReload[type] = std::max(mReload[type] - seconds, 0);
        if (mActive[type] > 0) mActive[type] = std::max(mActive[type] - seconds, 0);
    }
    if (mRemained <= 0) return;
    mRemained -= seconds;
    if (mRemained <= 0) reset();
}

// Puts every type on its full configured reload, whichever one was active, so nothing can be
// bought again until its own reload has run down.
void Shield::reset() {
    for (int32_t type = 0; type < numShieldTypes; ++type) {
        mReload[type] = getInfo_shieldReloadDays(type);
        mActive[type] = 0;
    }
    mRemained = 0;
    mAccumulated = 0;
}

// -1 stands for an invalid type, which keeps it apart from 0, a type that is ready.
int32_t Shield::getReloadTime(int32_t type) const { return validType(type) ? mReload[type] : -1; }
int32_t Shield::getRemainedTimeByType(int32_t type) const { return validType(type) ? mActive[type] : -1; }

bool Shield::canPurchase(int32_t type) const {
    if (type < 0 || type >= numShieldTypes || !mStarBase || type == stAfterBattle) {
        __zev_assert(__FILE__, __LINE__, "shieldType < numShieldTypes && mStarBase && shieldType != stAfterBattle");
        return false;
    }
    if (!mStarBase->canChange()) {
        ZEV_ASSERT(mStarBase->canChange());
        return false;
    }
    // Reload and price are ordinary reasons to refuse, so they answer false without the assertions
    // raised above.
    if (mReload[type] > 0) return false;
    return mStarBase->getCrystals() >= getInfo_shieldCrystalCost(type);
}

bool Shield::purchase(int32_t type) {
    const bool can = canPurchase(type);
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    // New time is added to what is left: 3600 seconds left and a duration of 86400 give 90000,
    // which also becomes the full time and this type's active time.
    mRemained += getInfo_shieldDurationDays(type);
    mFullTime = mRemained;
    mReload[type] = getInfo_shieldReloadDays(type);
    mActive[type] = mRemained;
    mAccumulated = 0;
    payments::Operation payment(*mStarBase, "shield purchase");
    // The action carries the type counted from 1, the reverse of the shift in load.
    const auto shieldType = protocol::ActionParam::makeInt("shield_type", type + 1);
    protocol::addStarBaseAction(kShieldPurchase, &shieldType, 1);
    payment.complete();
    mStarBase->addCrystals(-getInfo_shieldCrystalCost(type), "purchase shield");
    return true;
}

bool Shield::cancel() {
    const bool can = mRemained > 0;
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    reset();
    return true;
}

const char* Shield::getTypeName(int32_t type) { return validType(type) ? gTypeNames[type] : ""; }

plist::Elem Shield::getInfo(int32_t type) {
    return config_reader::entry(config_reader::document(ctShield), validType(type) ? gTypeNames[type] : "");
}

int32_t Shield::getInfo_shieldCrystalCost(int32_t type) { return getInfo(type).getElem("crystal_cost").getInt(0); }

int32_t Shield::getInfo_shieldDurationDays(int32_t type) {
    return config_reader::getDuration(getInfo(type), "duration_days");
}

int32_t Shield::getInfo_shieldReloadDays(int32_t type) {
    return config_reader::getDuration(getInfo(type), "reload_days");
}

}  // namespace gameAPI
