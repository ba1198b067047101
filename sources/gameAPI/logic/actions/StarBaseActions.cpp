/*
 * Carries out player actions on the star base: buying resources and crystals, removing
 * reinforcements, chat complaints, interface events and video ad speed-ups. Purchases and removals
 * change the base first and queue a numbered action for the server only afterwards, so a refused
 * change is not reported. The shop item calls turn an item into a resource type and count and
 * leave the checks of balance and storage to canBuyResource and buyResource. The speed-ups queue
 * no action here; they shorten a running job and then notify the scripts' GUICallbackCenter.
 */
#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/ads/video_ads.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/military/StarPort.h"
#include "sources/gameAPI/logic/buildings/military/TechCenter.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/logic/resources/resources.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::protocol::ActionParam;

// These ids tell the server which action is meant, so they must agree with its numbering.
constexpr int32_t kBuyCrystals = 33;
constexpr int32_t kBuyResource = 34;
constexpr int32_t kRemoveReinforcements = 63;
constexpr int32_t kChatIgnore = 75;
constexpr int32_t kChatBlame = 76;
constexpr int32_t kCloseRateWindow = 88;
constexpr int32_t kUiAction = 95;
// One day: 24 * 3600.
constexpr int32_t kFreebieDelaySeconds = 86400;

const char* buyReason(gameAPI::resources::ResourceType type) {
    switch (type) {
        case gameAPI::resources::rtTitan: return "buy titan";
        case gameAPI::resources::rtEnergy: return "buy energy";
        default: return "buy resource";
    }
}

// The speed-ups use the service number for this check alone; it has no effect on the seconds
// granted.
bool validAdService(int32_t service) {
    if (service >= 0 && service < video_ads::numAdServices) return true;
    __zev_assert(__FILE__, __LINE__, "service >= 0 && service < platform::numAdServices");
    return false;
}

bool queueText(int32_t action, const char* name, const char* text) {
    // A null text is sent as an empty one, so the action still carries its parameter.
    const ActionParam param = ActionParam::makeText(name, text ? text : "");
    return gameAPI::protocol::addStarBaseAction(action, &param, 1);
}

}  // namespace

namespace gameAPI {

// Tests only the price and the balance; room in the storages is checked by buyResource. A price of
// 0 or less counts as not for sale, which also stops a purchase of nothing.
bool StarBase::canBuyResource(resources::ResourceType type, int32_t count) const {
    if (!canChange()) return false;
    const int32_t price = resources::getCrystalCost(type, count);
    return price > 0 && getCrystals() >= price;
}

bool StarBase::buyResource(resources::ResourceType type, int32_t count) {
    if (!canChange()) {
        ZEV_ASSERT(canChange());
        return false;
    }
    if (!canBuyResource(type, count)) {
        __zev_assert(__FILE__, __LINE__, "can");
        return false;
    }
    // Crystals are spent only for what the storages can take.
    const bool fits = type == resources::rtAntimatter || getResourceFreeSpace(type) >= count;
    // Antimatter skips the storage test. Other resources must fit whole: 500 wanted with 499 free
    // is refused, not trimmed.
    if (!fits) {
        ZEV_LOG_ERROR("buyResource: %d of %s do not fit the storages (%d free)\n", count, resources::getTypeName(type),
                      getResourceFreeSpace(type));
        return false;
    }
    // One price serves the spending, the report to the server and a possible return, so the three
    // cannot differ.
    const int32_t price = resources::getCrystalCost(type, count);
    const ActionParam params[] = {ActionParam::makeInt("resource_type", resources::toProto(type)),
                                  ActionParam::makeInt("resource_count", count),
                                  ActionParam::makeInt("crystals_count", price)};
    // A base that its scripts end on hearing of the crystals goes with them: the server was never asked. A
    // resource that finds no place any more (the scripts ended its storages) is not bought: the crystals come back.
    payments::Operation payment(*this, "resource buy");
    // Set inside the steps below, because the single result of runWhileStands does not tell which
    // step stopped the purchase.
    bool paid = false;
    bool stored = false;
    // Spend, store, report, in this order: the action is queued only once the crystals are taken
    // and the resource is in place.
    const bool sent = runWhileStands([&] { return paid = addCrystals(-price, buyReason(type)); },
                                     [&] { return stored = addResource(type, count); },
                                     [&] {
                                         protocol::addStarBaseAction(kBuyResource, params, 3);
                                         payment.complete();
                                     });
    // Nothing is returned when the spending itself was refused, as that would hand out crystals
    // for free.
    if (paid && !stored) addCrystals(price, "buy resource cancel");
    return sent;
}

// An item's size is a percentage of the capacity, cut to the free space: with capacity 10000 and
// size 50 the share is 5000, but only 3000 if just 3000 is free. -1 means an unknown item, while 0
// can simply mean full storages.
int32_t StarBase::getShopItemResourceCount(const char* item) const {
    const resources::ResourceType type = resources::getShopItemResourceType(item);
    const int32_t size = resources::getShopItemSize(item);
    if (type > resources::rtAntimatter || type < 0 || size < 0) return -1;
    // The product can pass the 32-bit range before the division: 50000000 * 100 is 5000000000.
    const int64_t share = static_cast<int64_t>(getResourceCapacity(type)) * size / 100;
    return static_cast<int32_t>(std::min<int64_t>(getResourceFreeSpace(type), share));
}

int32_t StarBase::getShopItemCrystalCost(const char* item) const {
    const int32_t count = getShopItemResourceCount(item);
    // An unknown item costs 0, so a price of 0 does not mean it can be had for free;
    // canBuyShopItem decides that.
    if (count < 0) return 0;
    return resources::getCrystalCost(resources::getShopItemResourceType(item), count);
}

bool StarBase::canBuyShopItem(const char* item) const {
    const int32_t count = getShopItemResourceCount(item);
    return count >= 0 && canBuyResource(resources::getShopItemResourceType(item), count);
}

bool StarBase::buyShopItem(const char* item) {
    // Counted anew at the purchase, so the amount and price may differ from those shown earlier if
    // the storages have changed since.
    const int32_t count = getShopItemResourceCount(item);
    if (count < 0) return false;
    return buyResource(resources::getShopItemResourceType(item), count);
}

// Credits the crystals first and reports the receipt only if that succeeded.
bool StarBase::addPurchasedCrystals(int32_t crystals, const char* transactionId, const char* purchaseKey) {
    if (crystals < 1 || !transactionId || !purchaseKey) {
        __zev_assert(__FILE__, __LINE__, "crystals > 0 && transactionId && purchaseItem");
        // Only a count below 1 stops the purchase. Missing receipt texts raise the assertion, but
        // the crystals are still credited and the texts are sent empty.
        if (crystals < 1) return false;
    }
    payments::Operation purchase(*this, "crystals purchase");
    if (!addCrystals(crystals, "buy crystals")) return false;
    // Receipt texts go whole, whatever their length.
    const ActionParam params[] = {ActionParam::makeInt("count", crystals),
                                  ActionParam::makeText("transaction_id", transactionId ? transactionId : ""),
                                  ActionParam::makeText("purchase_key", purchaseKey ? purchaseKey : "")};
    protocol::addStarBaseAction(kBuyCrystals, params, 3);
    purchase.complete();
    return true;
}

bool StarBase::removeReinforcementsFromStarport(int32_t starPortUID, int32_t unitType, int32_t count) {
    if (unitType < 0 || unitType >= units::numUnitTypes || count < 0) {
        __zev_assert(__FILE__, __LINE__, "unitType < numUnitTypes && count >= 0");
        return false;
    }
    // Zero units is valid input without effect, so it returns false with no assertion and no
    // action.
    if (count == 0) return false;
    // The dynamic cast yields null both for an unknown UID and for a building of another kind, so
    // one test covers both.
    auto* port = dynamic_cast<StarPort*>(getBuildingByUID(starPortUID));
    if (!port) {
        __zev_assert(__FILE__, __LINE__, "starport");
        return false;
    }
    // Units the store does not hold are not reported as removed.
    if (!port->removeUnitFromStore(unitType, count)) return false;
    // The server counts unit types from 1, so local type 0 is sent as 1.
    const ActionParam params[] = {ActionParam::makeInt("star_port_id", starPortUID),
                                  ActionParam::makeInt("unit_type", unitType + 1), ActionParam::makeInt("count", count)};
    protocol::addStarBaseAction(kRemoveReinforcements, params, 3);
    return true;
}

bool StarBase::ignorePlayerInChat(const char* playerId) { return queueText(kChatIgnore, "player_id", playerId); }

bool StarBase::blamePlayerInChat(const char* playerId) { return queueText(kChatBlame, "player_id", playerId); }

// The end second is already free: with an end time of 1000 the player is banned at 999 but not at
// 1000.
bool StarBase::isBannedInChat() const { return game_tools::getServerTime() < static_cast<int64_t>(mChatBanEndTime); }

void StarBase::rateOnPopupCloseWithoutAction() { protocol::addStarBaseAction(kCloseRateWindow, nullptr, 0); }

void StarBase::hudAnalytics(const char* eventType, const char* labelType) {
    const ActionParam params[] = {ActionParam::makeText("event_type", eventType ? eventType : ""),
                                  ActionParam::makeText("label_type", labelType ? labelType : "")};
    protocol::addStarBaseAction(kUiAction, params, 2);
}

bool StarBase::speedUpUpgradeForVideoAd(int32_t service, int32_t buildingUID) {
    if (!validAdService(service)) return false;
    Building* building = getBuildingByUID(buildingUID);
    const int32_t seconds = video_ads::getVideoAdSpeedUpTimeSeconds();
    // Scripts hear of the speed-up only if forceUpgrade accepted it. Unlike the two calls below,
    // this one takes a building of any type.
    if (!building || !building->forceUpgrade(seconds)) return false;
    callLuaProc("GUICallbackCenter", "onSpeedUpUpgradeForVideoAd", seconds);
    return true;
}

bool StarBase::speedUpUnitProductionForVideoAd(int32_t service, int32_t starPortUID) {
    if (!validAdService(service)) return false;
    Building* building = getBuildingByUID(starPortUID);
    const int32_t seconds = video_ads::getVideoAdSpeedUpTimeSeconds();
    // The type must be tested before the static cast, which does not check it; the order of the
    // conditions also keeps a null building from being used.
    if (!building || building->getBuildingType() != Building::btStarPort ||
        !static_cast<StarPort*>(building)->speedUpUnitProduction(seconds))
        return false;
    callLuaProc("GUICallbackCenter", "onSpeedUpUnitProductionForVideoAd", seconds);
    return true;
}

bool StarBase::speedUpTechProductionForVideoAd(int32_t service, int32_t facilityUID) {
    if (!validAdService(service)) return false;
    Building* building = getBuildingByUID(facilityUID);
    const int32_t seconds = video_ads::getVideoAdSpeedUpTimeSeconds();
    // Same order as for the star port: null, then type, then the cast.
    if (!building || building->getBuildingType() != Building::btTechCenter ||
        !static_cast<TechCenter*>(building)->speedUpTechProduction(seconds))
        return false;
    callLuaProc("GUICallbackCenter", "onSpeedUpTechProductionForVideoAd", seconds);
    return true;
}

// The count replaces the old one rather than adding to it.
void StarBase::setVideoWatchCount(int32_t count) {
    mVideoWatchCount = count;
    // Zero means no freebie time is set yet. Once set, it is not moved by later counts.
    if (mVideoFreebieTime != 0) return;
    const int32_t needed = config_reader::getInt(config_reader::document(ctPlayerSettings), "video_watch_freebie_count", 15);
    // With the default of 15, a count of 15 at server time 1000 sets 87400.
    if (count >= needed) mVideoFreebieTime = static_cast<int32_t>(game_tools::getServerTime()) + kFreebieDelaySeconds;
}

}  // namespace gameAPI
