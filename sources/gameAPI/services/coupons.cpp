/*
 * Keeps at most one coupon request under way and listens for finished requests only while waiting
 * for it. useKey stores the handle and subscribes; onEvent recognises the handle, drops both
 * again, credits the reward and reports the outcome. The own base is looked up afresh when the
 * answer arrives, so nothing is credited or reported here if the player has left it by then.
 */
#include "sources/gameAPI/services/coupons.h"

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::StarBase;

constexpr const char* kApplyCouponPath = "proto_gs_api/star_base/owner/apply_coupon";

struct Reason {
    int32_t code;
    const char* text;
};
constexpr Reason kReasons[] = {
    {30003, "coupon_already_applied"},
    {30002, "key_not_found"},
    {30001, "wrong_key"},
};

GSRequest* gCouponRequest = nullptr;
bool gSubscribed = false;

void subscribe(bool on) {
    // Repeating the current value does nothing, so the handler is registered at most once.
    if (on == gSubscribed) return;
    if (on)
        event::subscribeHandler(EVENT_GS_REQUEST_FINISHED, &coupons::onEvent);
    else
        event::unsubscribeHandler(EVENT_GS_REQUEST_FINISHED, &coupons::onEvent);
    gSubscribed = on;
}

StarBase* ownBase() {
    StarBase* base = gameAPI::profile::getStarBase();
    return base && base->getMode() == gameAPI::modeOwn ? base : nullptr;
}

const char* reasonOf(int32_t code) {
    // Code 30002 gives "key_not_found"; a code outside the table gives an empty text, not null, so
    // the result can be passed on unchecked.
    for (const Reason& reason : kReasons)
        if (reason.code == code) return reason.text;
    return "";
}

}  // namespace

namespace coupons {

void init() { gCouponRequest = nullptr; }

void shutdown() {
    subscribe(false);
    gCouponRequest = nullptr;
}

bool useKey(const char* code) {
    if (!code || !*code) {
        ZEV_LOG_ERROR("Coupon key is invalid!\n");
        return false;
    }
    // The handle doubles as the busy flag: it stays set until the answer arrives or init or
    // shutdown clears it.
    if (gCouponRequest) {
        ZEV_LOG_ERROR("Get coupon request is in progress yet!\n");
        return false;
    }
    if (!ownBase()) return false;
    ZEV_LOG_INFO("Try to use key '%s'\n", game_tools::maskSecret(code).c_str());
    KeyValues args;
    addKeyValue(args, "coupon_code", code);
    gCouponRequest = gameAPI::protocol::makeRequest(kApplyCouponPath, args, gameAPI::profile::getGameAPIQueue());
    // Subscribing waits until a handle exists, so a request that could not be made leaves no
    // handler behind and the next try is not blocked.
    if (!gCouponRequest) return false;
    subscribe(true);
    return true;
}

void onEvent(unsigned char event, void* data) {
    if (event != EVENT_GS_REQUEST_FINISHED || !data) return;
    const auto& response = *static_cast<const GSProtocol::Response*>(data);
    if (!gCouponRequest || response.request != gCouponRequest) return;
    // Both are reset before the listener runs, so a script can submit the next code from inside
    // its callback.
    gCouponRequest = nullptr;
    subscribe(false);
    // A completed request can still carry an error code, so both are tested before a reward is
    // read.
    const bool ok = response.status == GSProtocol::Response::sCompleted && response.errorCode == 0;
    const char* reason = ok ? "" : reasonOf(response.errorCode);
    const int32_t reward = ok ? plist::Elem(response.info).getElem("reward_crystals").getInt(0) : 0;
    StarBase* base = ownBase();
    if (!base) return;
    if (reward > 0) {
        // The operation object lives to the end of this block, so the crystals are added while it
        // exists.
        payments::Operation grant(*base, "coupon", payments::Kind::serverAnswer);
        base->addCrystals(reward, "coupon");
    }
    // Failures are told as well, with a reward of 0 and the reason. A reward of 50 arrives as 50
    // with an empty text, after the crystals have been added.
    if (GameAPIEventHandler* listener = base->getListener()) listener->onCouponApplyResult(reward, reason);
}

}  // namespace coupons
