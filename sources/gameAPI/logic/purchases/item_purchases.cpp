/*
 * Starts store purchases for the player's own base and turns their results into grants. A started
 * purchase is answered later by the purchase-finished event, so subscribe must have run for the
 * result to be applied. The result is matched to an item by its name; then either the special
 * offer selling it is told, or crystals or the premium advisor are granted directly. The base's
 * script listener hears of the start and of the success or failure.
 */
#include "sources/gameAPI/logic/purchases/item_purchases.h"

#include <cstdio>
#include <cstdlib>

#include "ZEVEngine/native/common/purchase.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/game_analytics.h"
#include "sources/gameAPI/logic/SpecialOffers/SpecialOffers.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/purchases/purchase_items.h"

namespace {

using gameAPI::SpecialOffers;
using gameAPI::StarBase;
namespace profile = gameAPI::profile;

// Indexed directly by item number in grant, so the order and length must follow the purchase items
// up to piCrystal14000. An entry is used when the item's custom info has no amount.
constexpr int32_t kDefaultCrystals[] = {500, 1200, 2500, 6500, 14000};

const char* resultName(int32_t result) {
    switch (result) {
        case purchase::prPurchased: return "purchased";
        case purchase::prRestored: return "restored";
        case purchase::prAlreadyConsumed: return "already_consumed";
        default: return "failed";
    }
}

// A base in another mode counts as no base here, so callers have a single null check.
StarBase* ownBase() {
    StarBase* base = profile::getStarBase();
    return base && base->getMode() == gameAPI::modeOwn ? base : nullptr;
}

// The store price only goes to the purchase report, which this platform does not send.
void checkDefaultPrice(const char* name) {
    const char* price = purchase::getItemDefaultPrice(name);
    // Only a price that begins with a dollar sign is parsed: "$4.99" is read from its second
    // character as 4.99. Any other price asserts and ends this check, while the purchase itself
    // goes on.
    if (!price || price[0] != '$') {
        ZEV_ASSERT(!"!defPriceStr.empty() && defPriceStr[0] == '$'");
        return;
    }
    const double dollars = std::strtod(price + 1, nullptr);
    ZEV_ASSERT(dollars > 0 && "dollarPrice > 0");
    ZEV_LOG_INFO("Price for '%s' is %lf\n", name, dollars);
}

// Grants the purchased item; false when nothing was granted.
bool grant(StarBase& base, int32_t item, const purchase::PurchaseFinished& result) {
    const char* name = result.itemName.c_str();
    // The report may carry no transaction id; an empty text then stands in, so the grant calls
    // don't get a null pointer.
    const char* transaction = result.transactionId ? result.transactionId : "";
    if (item <= profile::piCrystal14000) {
        const int32_t amount = purchase::getItemCustomInfo(name).getElem("amount").getInt(kDefaultCrystals[item]);
        return base.addPurchasedCrystals(amount, transaction, name);
    }
    // The second argument of buy tells an extension from a first purchase, and it is true for
    // piAdvisorPremiumExtend alone.
    if (item == profile::piAdvisorPremium || item == profile::piAdvisorPremiumExtend)
        return base.getPremiumAdvisor().buy(transaction, item == profile::piAdvisorPremiumExtend, name);
    if (item >= profile::piAdvisor && item <= profile::piAdvisorHigh) {
        ZEV_LOG_INFO("Advisor '%s' purchased!\n", name);
        return base.getPremiumAdvisor().buy(transaction, false, name);
    }
    // Offer products are granted by the offer that accepts them; none does here.
    return false;
}

// These items bypass a selling offer once they are purchased. The items from piAdvisor to
// piAdvisorHigh are not named here, so an offer that sells one of them keeps it.
bool isGrantedAsItself(int32_t item) {
    return item <= profile::piCrystal14000 || item == profile::piAdvisorPremium ||
           item == profile::piAdvisorPremiumExtend;
}

void reportNotGranted(StarBase& base, const char* name) {
    char message[128];
    // Messages beyond 127 characters are cut, which a long product name can cause.
    std::snprintf(message, sizeof(message), "Purchase of '%s' granted nothing", name);
    ZEV_LOG_ERROR("%s\n", message);
    game_analytics::trackException("purchase", message, false);
    if (GameAPIEventHandler* listener = base.getListener()) listener->onPurchaseFailed(name);
}

// The constructor offer first, then the discount offer, when one of them sells the product.
SpecialOffers* offerSelling(const StarBase& base, const char* name) {
    for (int32_t kind : {SpecialOffers::SOT_CONSTRUCTOR, SpecialOffers::SOT_CRYSTALS_DISCOUNT}) {
        SpecialOffers* offers = base.getSpecialOffers(kind);
        if (offers && offers->isValidPurchase(name)) return offers;
    }
    return nullptr;
}


// The payload is read during the call and not kept; an event without one is ignored.
void onEvent(unsigned char, void* data) {
    if (data) gameAPI::purchases::onItemPurchased(*static_cast<const purchase::PurchaseFinished*>(data));
}

}  // namespace

namespace gameAPI::purchases {

// Both calls must name the same event and handler, or the subscription would stay in place.
void subscribe() { event::subscribeHandler(EVENT_PURCHASE_FINISHED, &onEvent); }
void unsubscribe() { event::unsubscribeHandler(EVENT_PURCHASE_FINISHED, &onEvent); }

// True means that the store accepted the start, not that anything was granted. The grant waits for
// onItemPurchased.
bool startPurchase(int32_t item) {
    if (item < 0 || item >= profile::numPurchaseItems) {
        ZEV_ASSERT(!"item < numPurchaseItems");
        return false;
    }
    StarBase* base = ownBase();
    if (!base) {
        ZEV_ASSERT(!"gStarBase && gStarBase->getMode() == gameAPI::modeOwn");
        return false;
    }
    const char* name = profile::getPurchaseItemName(item);
    if (GameAPIEventHandler* listener = base->getListener()) listener->onPurchaseStart(name);
    // A base that a script ended at the call buys nothing: the store's result would find no base to grant.
    if (base->hasEnded()) return false;
    // The payload names the product of the running level, found by offset from piAdvisor: level 1
    // gives the item piAdvisor + 1. Advisor items must therefore stay in level order. A level
    // outside the range asserts, and the purchase then starts without a payload.
    if (item >= profile::piAdvisor && base->getPremiumAdvisor().isActive()) {
        const int32_t level = base->getPremiumAdvisor().getLevel();
        if (level >= 0 && level < PremiumAdvisor::numAdvisorLevels)
            return purchase::startWithPayload(name, profile::getPurchaseItemName(profile::piAdvisor + level));
        ZEV_ASSERT(!"Fail to cancel advisor prev subscription!");
    }
    return purchase::start(name);
}

bool startPurchaseByName(const char* name) {
    const int32_t item = profile::getPurchaseItemByName(name);
    // A name that maps to no item is refused here quietly, before startPurchase would assert on
    // the index.
    return item < profile::numPurchaseItems && startPurchase(item);
}

void onItemPurchased(const purchase::PurchaseFinished& result) {
    StarBase* base = ownBase();
    if (!base) return;
    const char* name = result.itemName.c_str();
    // The index may lie past the item list and still be usable, since an offer can sell a product
    // by name. It is therefore not rejected until the offers have been asked.
    const int32_t item = profile::getPurchaseItemByName(name);
    ZEV_LOG_INFO("Purchase result for item '%s' is '%s'.\n", name, resultName(result.result));
    // Neither result grants anything or reaches the listener; the log line above is their one
    // trace here.
    if (result.result == purchase::prRestored || result.result == purchase::prAlreadyConsumed) return;
    // An offer's product is granted by the offer's apply answer; the offer hears the result here. Crystal packs and
    // the premium advisor are granted as themselves, whichever offer sells them.
    SpecialOffers* offers = offerSelling(*base, name);
    if (result.result != purchase::prPurchased) {
        if (offers) offers->onSpecialOfferPurchaseFailed();
        if (GameAPIEventHandler* listener = base->getListener()) listener->onPurchaseFailed(name);
        return;
    }
    // Cleared after the failure branch on purpose: an offer selling a crystal pack still hears
    // that its purchase failed, but a successful pack goes to grant.
    if (isGrantedAsItself(item)) offers = nullptr;
    if (!offers && item >= profile::numPurchaseItems) {
        reportNotGranted(*base, name);
        return;
    }
    checkDefaultPrice(name);
    if (offers) {
        offers->onSpecialOfferPurchased();
    } else if (!grant(*base, item, result)) {
        // From here the listener gets onPurchaseFailed although the store took the purchase, and
        // no actions are flushed.
        reportNotGranted(*base, name);
        return;
    }
    // For items granted here the base has already been changed, so a script called now finds the
    // new state.
    if (GameAPIEventHandler* listener = base->getListener()) listener->onPurchaseSuccess(name);
    protocol::flushActions(false);
}

}  // namespace gameAPI::purchases
