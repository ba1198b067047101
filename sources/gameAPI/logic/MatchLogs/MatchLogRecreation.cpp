/*
 * Decides whether the units spent in a finished attack can be recreated, and asks the server to do
 * it, paid by resources, crystals or corporation crystals. Each recreate method repeats its
 * matching check and passes an action name to sendRecreation. The two crystal payments are
 * awaited: their handle is kept in mRecreationUnitsRequest, with a bus subscription, until onEvent
 * sees the answer and tells the star base's listener. The resource payment is sent without waiting
 * for a result.
 */
#include <cstdio>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {
namespace {

// The star base whose attack just finished, or null.
StarBase* finishedAttackBase() {
    StarBase* base = profile::getStarBase();
    if (!base || base->getMode() != gameAPI::modeAttack) return nullptr;
    return base->getAttackInfo().getStatus() == AttackInfo::sFinished ? base : nullptr;
}

}  // namespace

// Adds the units' cost to the techs' cost of the same resource, then compares each resource with
// what was grabbed plus what the attacker holds. With techs at 100 and units at 50 of one type the
// price is 150, so 30 grabbed and 120 held are just enough.
bool MatchLog::canRecreateUnitsForResource() const {
    StarBase* base = finishedAttackBase();
    if (!base) return false;
    int32_t price[resources::numResourceTypes];
    for (int32_t type = 0; type < resources::numResourceTypes; ++type) price[type] = mTechsRecreationCost[type];
    // A zero cost or a type outside the resources adds nothing, which also keeps the index inside
    // price.
    if (mUnitsRecreationCost > 0 && mUnitsRecreationCostType >= 0 &&
        mUnitsRecreationCostType < resources::numResourceTypes)
        price[mUnitsRecreationCostType] += mUnitsRecreationCost;
    for (int32_t type = 0; type < resources::numResourceTypes; ++type) {
        const auto resource = static_cast<resources::ResourceType>(type);
        // The cast makes the sum 64 bits wide, so two large amounts can't overflow.
        if (static_cast<int64_t>(mGrabResources[type]) + mAttacker.getResource(resource) < price[type]) return false;
    }
    return true;
}

// A force unit counter above 0 is enough whatever the crystals. A negative cost refuses even then,
// while a cost of 0 passes with no crystals.
bool MatchLog::canRecreateUnitsForCrystals() const {
    StarBase* base = finishedAttackBase();
    if (!base) return false;
    // One awaited recreation at a time. This is tested after the base, so outside a finished
    // attack the answer is false without the assertion.
    if (mRecreationUnitsRequest) {
        __zev_assert(__FILE__, __LINE__, "mRecreationUnitsRequest == 0");
        return false;
    }
    if (mUnitsRecreationCostCrystals < 0) return false;
    return base->getAttackInfo().getPlayerInfo().getForceUnitCounter() > 0 ||
           mAttacker.getCrystals() >= mUnitsRecreationCostCrystals;
}

bool MatchLog::canRecreateUnitsForCorporationCrystals() const {
    if (!finishedAttackBase()) return false;
    if (mRecreationUnitsRequest) {
        __zev_assert(__FILE__, __LINE__, "mRecreationUnitsRequest == 0");
        return false;
    }
    return mUnitsRecreationCostCrystals >= 0 && mAttackerCorpCrystals >= mUnitsRecreationCostCrystals;
}

bool MatchLog::recreateUnitsForResource() {
    const bool can = canRecreateUnitsForResource();
    // Callers are expected to ask the can method first. The result is tested again below, so
    // nothing is sent where the assertion doesn't stop the program.
    ZEV_ASSERT(can);
    return can && sendRecreation("recreate_spawn_units", false);
}

bool MatchLog::recreateUnitsForCrystals() {
    const bool can = canRecreateUnitsForCrystals();
    ZEV_ASSERT(can);
    return can && sendRecreation("recreate_spawn_units_instantly", true);
}

bool MatchLog::recreateUnitsForCorporationCrystals() {
    const bool can = canRecreateUnitsForCorporationCrystals();
    ZEV_ASSERT(can);
    return can && sendRecreation("recreate_units_for_corp_crystals", true);
}

// True means that the request was made, not that the server agreed. With awaited false the handle
// is not kept and no answer is reported.
bool MatchLog::sendRecreation(const char* action, bool awaited) {
    char url[512];
    std::snprintf(url, sizeof(url), "%s/%s", profile::getBaseUrl(), action);
    KeyValues args;
    addKeyValue(args, "match_id", mMatchId.c_str());
    GSRequest* handle = protocol::makeRequest(url, args, profile::getGameAPIQueue());
    if (!handle) {
        ZEV_ASSERT(handle != 0);
        return false;
    }
    if (!awaited) return true;
    // The existing subscription passes to the new request, so subscribing belongs to the other
    // branch alone.
    if (mRecreationUnitsRequest) {
        ZEV_ASSERT(!"mRecreationUnitsRequest invalid!");
        GSProtocol::cancelRequest(mRecreationUnitsRequest);
    } else {
        event::subscribe(EVENT_GS_REQUEST_FINISHED, this);
    }
    mRecreationUnitsRequest = handle;
    return true;
}

void MatchLog::onEvent(unsigned char event, void* data) {
    auto* response = static_cast<GSProtocol::Response*>(data);
    if (event != EVENT_GS_REQUEST_FINISHED || !response || !mRecreationUnitsRequest ||
        response->request != mRecreationUnitsRequest)
        return;
    // The handle and subscription are dropped before the listener is called, so that the listener
    // can start another awaited recreation from inside the call.
    mRecreationUnitsRequest = nullptr;
    event::unsubscribe(EVENT_GS_REQUEST_FINISHED, this);
    StarBase* base = profile::getStarBase();
    // The current base is looked up anew, as it may have gone while the request was under way;
    // without a base or listener the result is dropped.
    if (GameAPIEventHandler* listener = base ? base->getListener() : nullptr)
        listener->onUnitsRecreationFinish(response->status == GSProtocol::Response::sCompleted);
}

// A missing or negative setting raises the assertion and counts as no discount.
int32_t MatchLog::getInfo_unitsRecreationCrystalsDiscountPercent() {
    const plist::Elem info = config_reader::document(ctAttack).getElem("after_pvp_units_cost_discount");
    if (!info.isValid()) {
        ZEV_ASSERT(info.isValid());
        return 0;
    }
    const int32_t discountPercent = info.getInt(0);
    if (discountPercent < 0) {
        ZEV_ASSERT(discountPercent >= 0);
        return 0;
    }
    return discountPercent;
}

}  // namespace gameAPI
