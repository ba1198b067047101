/*
 * Runs one kind of special offer for a star base, from fetching it to showing, buying and applying
 * it. Requests are followed by handles kept in members, and onRequestFinished() chooses the next
 * step by the handle that matches. startPurchase() leads straight to applyPurchase(), through
 * payThenApply() when crystals are paid, or through a start_buy_offer answer that opens the store
 * or the share dialog. Listener callbacks can cancel the offer in the middle of a call, so keys
 * are copied before they run and mOffer is tested again afterwards.
 */
#include "sources/gameAPI/logic/SpecialOffers/SpecialOffers.h"

#include <cstdio>
#include <string>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/logic/purchases/item_purchases.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/image_loader/image_loader.h"
#include "sources/gameAPI/protocol/proto/special_offers.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {

namespace {

namespace proto = game_logic::special_offers;

constexpr size_t kMaxPath = 255;
constexpr int32_t kPlayerRepeatSeeAction = 97;
// One list serves both subscribing and unsubscribing, so an event added here is also given up in
// leaveBase().
const unsigned char kEvents[] = {EVENT_GAME_IMAGE_LOADED, EVENT_GS_REQUEST_FINISHED, EVENT_VIDEO_PACK_READY,
                                 EVENT_VIDEO_PACK_DROPPED};
// Indexed by offer type, so the order must follow the SOT_ values; the SOT_CONSTRUCTOR entry is
// also the text that makeRequestPath() looks for.
const char* const kKindWords[SpecialOffers::SOT_END] = {"/special_offer_discount/", "/special_offer/",
                                                        "/special_offer_fortune/", "/special_offer_monetizer/",
                                                        "/special_offer_buildings/"};

// Holds the path last built by makeRequestPath() for every offer object; the pointer that function
// returns is good only until its next call.
std::string gRequestPath;

// Takes the pointer by reference and nulls it, so releasing the same slot twice does no harm.
void releaseMaterial(Material*& material) {
    if (material) material->release();
    material = nullptr;
}

void addFlag(KeyValues& args, const char* key, bool flag) {
    const uint8_t byte = flag ? 1 : 0;
    addKeyValueData(args, key, &byte, 1);
}

}  // namespace

SpecialOffers::Offer::~Offer() {
    releaseMaterial(buttonMaterial);
    releaseMaterial(backgroundMaterial);
}

// The type number becomes part of both folder names, which keeps the kinds apart: type 2 uses
// "specialoffervideo2" and "specialofferimage2".
SpecialOffers::SpecialOffers(StarBase* starBase, int32_t type)
    : mStarBase(starBase),
      mType(type),
      mVideoFolder("specialoffervideo" + std::to_string(type)),
      mImageFolder("specialofferimage" + std::to_string(type)) {
    for (unsigned char event : kEvents) event::subscribe(event, this);
}

// Leaving here as well means an object destroyed without an earlier leaveBase() gets no events
// after its end.
SpecialOffers::~SpecialOffers() { leaveBase(); }

void SpecialOffers::leaveBase() {
    // Its handles answer gone from now on.
    endLife();
    for (unsigned char event : kEvents) event::unsubscribe(event, this);
}

// Turns the general path into the one for an offer kind by swapping the "/special_offer/" part.
// With the fortune word, "proto_gs_api/special_offer/get_current" becomes
// "proto_gs_api/special_offer_fortune/get_current". The constructor kind and unknown types keep
// the path as given, and a null path counts as empty.
const char* SpecialOffers::makeRequestPath(const char* path, int32_t type) {
    gRequestPath = std::string(path ? path : "").substr(0, kMaxPath);
    if (type == SOT_CONSTRUCTOR || type < 0 || type >= SOT_END) return gRequestPath.c_str();
    const std::string from = kKindWords[SOT_CONSTRUCTOR];
    const std::string to = kKindWords[type];
    for (size_t at = gRequestPath.find(from); at != std::string::npos; at = gRequestPath.find(from, at)) {
        // A swap that would push the path over 255 characters is not made, and the search ends
        // there.
        if (gRequestPath.size() - from.size() + to.size() > kMaxPath) break;
        gRequestPath.replace(at, from.size(), to);
        // The search goes on behind the inserted word, so replaced text is not looked at again.
        at += to.size();
    }
    return gRequestPath.c_str();
}

GameAPIEventHandler* SpecialOffers::listener() const { return mStarBase ? mStarBase->getListener() : nullptr; }

// Callers keep the returned handle to recognise the answer in onRequestFinished(); they treat null
// as a request that could not be made.
GSRequest* SpecialOffers::request(const char* path, const KeyValues& args, bool gameQueue) const {
    GSQueue* queue = gameQueue ? profile::getGameAPIQueue() : GSProtocol::getDefaultQueue();
    return GSProtocol::makeRequest(path, args, queue);
}

// A video is due on the first showing, or again when a repeat was asked for; setPlayerRepeatSee()
// ends the repeat.
bool SpecialOffers::isVideoToShow() const {
    return mOffer && mOffer->mNeedShowVideo && (!mOffer->mIsPlayerSee || mOffer->mNeedPlayerRepeatSee);
}

int32_t SpecialOffers::getOfferTimeLeft() const {
    if (!mOffer) {
        __zev_assert(__FILE__, __LINE__, "false");
        ZEV_LOG_WARNING("getOfferTimeLeft(): mOffer is NULL.\n");
        return -1;
    }
    // Until the player has seen the offer no time runs off, so the full duration is what is left.
    if (!mOffer->mIsTimerRunning) return static_cast<int32_t>(mOffer->mDuration);
    // Subtracted as signed 64-bit values, so an offer past its end gives a negative number and no
    // huge one: an end of 1000 at server time 1030 gives -30.
    return static_cast<int32_t>(static_cast<int64_t>(mOffer->mEndTime) - GSProtocol::getServerTimeCurrent());
}

int32_t SpecialOffers::getOfferDuration() const {
    if (!mOffer) {
        __zev_assert(__FILE__, __LINE__, "false");
        ZEV_LOG_WARNING("getOfferDuration(): mOffer is NULL.\n");
        return -1;
    }
    return static_cast<int32_t>(mOffer->mDuration);
}

bool SpecialOffers::needShowTimer() const {
    if (!mOffer) {
        __zev_assert(__FILE__, __LINE__, "false");
        ZEV_LOG_WARNING("needShowTimer(): mOffer is NULL.\n");
        return false;
    }
    return mOffer->mNeedShowTimer && mOffer->mIsTimerRunning;
}

// Decides whether the offer can be shown now: it must be switched on, not run out, and have its
// media loaded. The event handlers ask this before they tell the listener of an update, so the
// scripts hear of the offer when the last needed piece is there.
bool SpecialOffers::isOfferActive() const {
    if (!mOffer || !mOffer->mIsActive) return false;
    if (mOffer->mIsTimerRunning && getOfferTimeLeft() <= 0) return false;
    // An offer with a video due is held back until the video is ready. EVENT_VIDEO_PACK_DROPPED
    // clears mNeedShowVideo, and from then on the offer passes this test without one.
    if (isVideoToShow() && !mOffer->mIsVideoReady) return false;
    switch (mType) {
        case SOT_CONSTRUCTOR:
            // The background is waited for only when the offer names one.
            return mOffer->buttonMaterial && (mOffer->backgroundMaterial || mOffer->mBackgroundName.empty());
        case SOT_WHELL_OF_FORTUNE:
            // The forced-video form can do without a button image.
            return mOffer->mFortuneApplyType == fatWithForceVideo || mOffer->buttonMaterial;
        case SOT_MONETIZER:
            return true;
        default:
            return mOffer->backgroundMaterial != nullptr;
    }
}

bool SpecialOffers::isNeedShowVideo() const { return isVideoToShow(); }

int32_t SpecialOffers::crystalsCountForBuy() const {
    // 0 stands for every offer that is not paid in crystals, so a caller cannot tell it from a
    // crystal price of 0.
    return mOffer && mOffer->mPurchaseType == PT_ON_CRYSTALS ? mOffer->mCrystalsPrice : 0;
}

const char* SpecialOffers::getInAppProductName() const {
    return mOffer && mOffer->mPurchaseType == PT_INN_APP_PURCHASE ? mOffer->mInAppProductName.c_str() : "";
}

void SpecialOffers::onNewSpecialOffer(const char* name) {
    // The offer already held is not fetched again. A null name skips this test and always asks the
    // server, which the cancel answer relies on.
    if (name && mOffer && mOffer->mKey == name) return;
    KeyValues args;
    // A newer request replaces the handle of one still under way, whose answer then matches
    // nothing and is dropped.
    mOfferRequestHandle = request(makeRequestPath("proto_gs_api/special_offer/get_current", mType), args, false);
    if (!mOfferRequestHandle) {
        __zev_assert(__FILE__, __LINE__, "mOfferRequestHandle != 0");
        ZEV_LOG_ERROR("onNewSpecialOffer():error in request \"/proto_gs_api/special_offer/get_current\".\n");
    }
}

// Starts the offer's clock on the first showing; later calls change nothing, so the end cannot be
// pushed back.
void SpecialOffers::setPlayerSee() {
    if (!mOffer || mOffer->mIsPlayerSee) return;
    mOffer->mIsPlayerSee = true;
    // A local end time that holds until the server's answer brings its own: seen at 1000 with a
    // duration of 3600, the offer ends at 4600.
    mOffer->mEndTime = static_cast<uint64_t>(GSProtocol::getServerTimeCurrent()) + mOffer->mDuration;
    mOffer->mIsTimerRunning = true;
    KeyValues args;
    mPlayerSeenHandle =
        request(makeRequestPath("proto_gs_api/special_offer/set_current_player_see", mType), args, false);
    if (!mPlayerSeenHandle)
        ZEV_LOG_ERROR(
            "setPlayerSee():error in request \"/proto_gs_api/special_offer/set_current_player_see\".\n");
}

void SpecialOffers::setPlayerRepeatSee() {
    if (!mOffer || !mOffer->mNeedPlayerRepeatSee) return;
    // Cleared before the action is queued, so each repeat is reported once.
    mOffer->mNeedPlayerRepeatSee = false;
    const bool known = mType >= 0 && mType < SOT_END;
    if (!known) __zev_assert(__FILE__, __LINE__, "false && \"Unknown special offer type\"");
    // The action counts offer types from 1, so type 0 is sent as 1; an unknown type is sent as 3.
    const protocol::ActionParam param = protocol::ActionParam::makeInt("offer_type", known ? mType + 1 : 3);
    protocol::addStarBaseAction(kPlayerRepeatSeeAction, &param, 1);
}

const char* SpecialOffers::getButtonMaterial() const {
    if (!mOffer || !mOffer->buttonMaterial) {
        ZEV_LOG_ERROR("getButtonMaterial():mOffer or mOffer->buttonMaterial is NULL.\n");
        return nullptr;
    }
    return mOffer->buttonMaterial->getName();
}

const char* SpecialOffers::getBackgroundMaterial() const {
    if (!mOffer || !mOffer->backgroundMaterial) {
        ZEV_LOG_ERROR("getBackgroundMaterial():mOffer or mOffer->backgroundMaterial is NULL.\n");
        return nullptr;
    }
    return mOffer->backgroundMaterial->getName();
}

// Needs a current offer, which startPurchase() has checked. An empty product and a null autoPopup
// are left out of the request, so the server can tell a flag that is not given from one that is
// false.
void SpecialOffers::startBuy(const std::string& product, const bool* autoPopup) {
    KeyValues args;
    addKeyValue(args, "offer_key", mOffer->mKey.c_str());
    if (!product.empty()) addKeyValue(args, "purchase_product_key", product.c_str());
    if (autoPopup) addFlag(args, "start_by_offer_with_auto_popup", *autoPopup);
    mStartBuyHandle = request(makeRequestPath("proto_gs_api/special_offer/start_buy_offer", mType), args, false);
}

// The meaning of name depends on the offer: the product key for a crystals discount, the text to
// share for a sharing offer, and unused otherwise. Without an offer the call does nothing.
void SpecialOffers::startPurchase(const char* name, bool autoPopup) {
    if (!mOffer) return;
    protocol::flushActions(false);
    switch (mType) {
        case SOT_CRYSTALS_DISCOUNT: {
            // A handle still set means the server has not answered the last start, so a second tap
            // cannot start a second purchase.
            if (mStartBuyHandle) {
                ZEV_LOG_INFO("startPurchase():purchase already started.\n");
                return;
            }
            mStartBuyName.clear();
            for (const Purchase& purchase : mOffer->mPurchases) {
                if (!name || purchase.productKey != name) continue;
                startBuy(purchase.productKey, &autoPopup);
                // mStartBuyName is what the store is opened with once the server agrees;
                // mInAppProductName keeps the chosen product on the offer beyond that answer.
                mOffer->mInAppProductName = mStartBuyName = purchase.productKey;
                return;
            }
            ZEV_LOG_ERROR("startPurchase(): incorrect purchase name '%s'.\n", name ? name : "");
            __zev_assert(__FILE__, __LINE__, "!mStartBuyName.empty()");
            return;
        }
        case SOT_CONSTRUCTOR:
            switch (mOffer->mPurchaseType) {
                case PT_ON_CRYSTALS: {
                    const int32_t price = mOffer->mCrystalsPrice;
                    // A negative price is refused, because paying it would add crystals.
                    // Developers skip the balance check here.
                    if (!mStarBase || price < 0 || !(mStarBase->isDeveloper() || mStarBase->hasCrystals(price))) return;
                    // Paid, the offer is applied, even one a script cancelled on hearing of the crystals.
                    const std::string key = mOffer->mKey;
                    // The lambda may take key and autoPopup by reference because payThenApply()
                    // runs it before returning. The key is a copy, so it survives a callback that
                    // resets mOffer.
                    payThenApply(price, [this, &key, &autoPopup] { return applyPurchase(key, &autoPopup, nullptr); });
                    return;
                }
                case PT_INN_APP_PURCHASE:
                    if (mStartBuyHandle) {
                        ZEV_LOG_INFO("startPurchase():purchase already started.\n");
                        return;
                    }
                    startBuy(mOffer->mInAppProductName, &autoPopup);
                    mStartBuyName = mOffer->mInAppProductName;
                    return;
                case PT_FOR_SHARING:
                    if (mStartBuyHandle) {
                        ZEV_LOG_INFO("startPurchase(): purchase already started.\n");
                        return;
                    }
                    // No product and no popup flag go along. The share text waits on the offer
                    // until the answer opens the share dialog.
                    startBuy("", nullptr);
                    mOffer->mShareText = name ? name : "";
                    return;
                case PT_FREE_GIFT:
                    // Nothing has to be paid or confirmed, so a gift skips start_buy_offer and is
                    // applied at once.
                    applyPurchase(mOffer->mKey, nullptr, nullptr);
                    return;
                default:
                    return;
            }
        case SOT_WHELL_OF_FORTUNE:
            applyPurchase(mOffer->mKey, nullptr, nullptr);
            protocol::resetNoActionTime();
            return;
        case SOT_MONETIZER: {
            // Copied first, because applying calls the listener, which may drop the offer the link
            // belongs to.
            const std::string url = mOffer->mMonetizer.url;
            applyPurchase(mOffer->mKey, nullptr, nullptr);
            if (image_loader::isWebUrl(url.c_str()))
                platform::openURL(url.c_str());
            else
                ZEV_LOG_ERROR("startPurchase(): monetizer link '%s' is not http or https.\n", url.c_str());
            return;
        }
        case SOT_BUILDINGS:
            finishNow();
            return;
        default:
            return;
    }
}

// Finishes the upgrade the offer was made for, at a discount. The building must still exist, still
// be upgrading and still have the level named in the offer; otherwise the offer no longer fits and
// nothing is paid.
void SpecialOffers::finishNow() {
    StarBase* base = mStarBase;
    Building* building = base ? base->getBuildingByUID(static_cast<int32_t>(mOffer->mBuildingUID)) : nullptr;
    if (!building || !building->isUpgrading() || building->getLevel() != static_cast<int32_t>(mOffer->mBuildingLevel))
        return;
    const float factor = static_cast<float>(100 - static_cast<int32_t>(mOffer->mDiscountPercent)) / 100.0f;
    // Adding 0.5 before the cast rounds to the nearest crystal: 50 crystals at 25 percent off are
    // 37.5 and cost 38. A discount over 100 percent makes the factor negative, and a price below 0
    // is refused in the next step.
    const auto price = static_cast<int32_t>(static_cast<float>(building->getNumCrystalsForFinishUpgrade()) * factor + 0.5f);
    if (price < 0 || !(base->isDeveloper() || base->hasCrystals(price))) return;
    // A building ended before its finish costs nothing; once finished, the offer is applied as every offer is,
    // even when the completion's callbacks ended the building.
    const std::string key = mOffer->mKey;
    payThenApply(price, [this, base, building, &key] {
        bool finished = false;
        // The result goes into a local variable, so it can still be read when the building is gone
        // after its own completion.
        base->runWhileObjectStands(*building, [building, &finished] {
            finished = building->finishUpgradeWithoutAction();
        });
        return finished && applyPurchase(key, nullptr, nullptr);
    });
}

// Takes the crystals, tells the listener and then runs apply, keeping a payment operation open
// meanwhile. The operation is completed only when apply answers true. Callers check the balance
// beforehand, and the result of addCrystals() is still recorded here in paid.
void SpecialOffers::payThenApply(int32_t price, const std::function<bool()>& apply) {
    payments::Operation payment(*mStarBase, "special offer");
    bool paid = false;
    bool applied = false;
    mStarBase->runWhileObjectStands(
        *this, [this, price, &paid] { return paid = mStarBase->addCrystals(-price, "special offer"); },
        [this] {
            if (GameAPIEventHandler* handler = listener()) handler->onChangeResourcesCount();
        },
        [&apply, &applied, &payment] {
            applied = apply();
            if (applied) payment.complete();
        });
    // Crystals that were taken for an offer that was not applied are given back in full; a price
    // of 0 leaves nothing to return.
    if (paid && !applied && price > 0) mStarBase->addCrystals(price, "special offer cancel");
}

// The key is taken by value because callers pass mOffer->mKey, which vanishes if the listener
// cancels the offer. Answers true only when the apply request was made, and payThenApply() decides
// on that whether to keep the crystals.
bool SpecialOffers::applyPurchase(std::string key, const bool* autoPopup, const char* postId) {
    if (!mStarBase) return false;
    // Once the scripts heard of it the apply is made for the offer, even one they cancelled meanwhile: what was
    // paid for it in crystals, in the store or by a share is completed on the server.
    const std::string post = postId ? postId : "";
    bool sent = false;
    mStarBase->runWhileObjectStands(
        *this,
        [this] {
            if (GameAPIEventHandler* handler = listener()) handler->onSpecialOfferStartApply();
        },
        [&] { sent = sendApply(key, autoPopup, post.c_str()); });
    return sent;
}

// Sends the apply request for the given key, which need not be the key of the current offer any
// more. The popup flag and the post id are added only when there is one.
bool SpecialOffers::sendApply(const std::string& key, const bool* autoPopup, const char* postId) {
    KeyValues args;
    addKeyValue(args, "offer_key", key.c_str());
    if (autoPopup) addFlag(args, "start_by_offer_with_auto_popup", *autoPopup);
    if (postId && *postId) addKeyValue(args, "shared_post_id", postId);
    mBuyRequestHandle = request(makeRequestPath("proto_gs_api/special_offer/apply_offer", mType), args, false);
    // Remembered so that the answer removes the offer it was made for and not one that arrived in
    // between.
    mApplyKey = key;
    if (!mBuyRequestHandle) {
        __zev_assert(__FILE__, __LINE__, "mBuyRequestHandle != 0");
        ZEV_LOG_ERROR("applyPurchase():error in request \"/proto_gs_api/special_offer/apply_offer\".\n");
        game_tools::restartGame();
    }
    // Changes the current offer only if it is still the one applied. A single-use offer becomes
    // inactive right away and cannot be shown again while the answer is awaited; the object itself
    // stays until then.
    if (mOffer && mOffer->mKey == key) {
        mOffer->mIsAdSee = false;
        if (!mOffer->mIsRepeatable) mOffer->mIsActive = false;
    }
    return mBuyRequestHandle != nullptr;
}

// The text belongs to the offer, so the pointer must not be kept after the offer is replaced or
// cancelled.
const char* SpecialOffers::getPurchase(int32_t index) const {
    if (!mOffer || index < 0 || index >= static_cast<int32_t>(mOffer->mPurchases.size())) {
        ZEV_LOG_ERROR("getPurchase():wrong purchase index - %d.\n", index);
        return nullptr;
    }
    return mOffer->mPurchases[index].productKey.c_str();
}

int32_t SpecialOffers::getPurchaseCrystals(int32_t index, bool first) const {
    if (!mOffer || index < 0 || index >= static_cast<int32_t>(mOffer->mPurchases.size())) {
        ZEV_LOG_ERROR("getPurchaseCrystals():wrong purchase index - %d.\n", index);
        return 0;
    }
    // Each purchase carries two crystal amounts; first picks entry 0, otherwise entry 1 is
    // answered.
    return mOffer->mPurchases[index].crystals[first ? 0 : 1];
}

const char* SpecialOffers::getOfferName() const {
    if (!mOffer) {
        ZEV_LOG_WARNING("getOfferName(): mOffer is NULL.\n");
        return "";
    }
    return mOffer->mKey.c_str();
}

void SpecialOffers::requestCrystalsPrice() {
    // One price request at a time: further calls do nothing until the answer clears the handle.
    if (mCrystalsPriceHandle) return;
    if (mType == SOT_CRYSTALS_DISCOUNT) {
        __zev_assert(__FILE__, __LINE__, "false");
        return;
    }
    protocol::flushActions(false);
    KeyValues args;
    addKeyValue(args, "offer_key", getOfferName());
    // Unlike the other requests of this class, this one goes through the game API queue, and its
    // path is the same for each offer kind.
    mCrystalsPriceHandle = request("proto_gs_api/special_offer/get_crystals_price", args, true);
    if (!mCrystalsPriceHandle) {
        __zev_assert(__FILE__, __LINE__, "mCrystalsPriceHandle != 0");
        ZEV_LOG_ERROR("requestCrystalsPrice():error in request \"/proto_gs_api/special_offer/get_crystals_price\".\n");
    }
}

int32_t SpecialOffers::getFortuneItemsNum() const {
    return mOffer ? static_cast<int32_t>(mOffer->mFortuneItems.size()) : 0;
}

namespace {

// Common index check for the fortune items and the jackpot winners. A null list, passed when there
// is no offer, is treated like a wrong index: it asserts and gives null, and each getter then
// chooses its own fallback. With 4 items, indexes 0 to 3 are good.
template <class Items>
const typename Items::value_type* itemAt(const Items* items, int32_t index, const char* assertion) {
    if (!items || index < 0 || index >= static_cast<int32_t>(items->size())) {
        __zev_assert(__FILE__, __LINE__, assertion);
        return nullptr;
    }
    return &(*items)[index];
}

constexpr const char* kItemAssertion = "index >= 0 && index < mOffer->mFortuneItems.size()";
constexpr const char* kWinnerAssertion = "index >= 0 && index < mOffer->mJackpotWinners.size()";

}  // namespace

int32_t SpecialOffers::getFortuneItemType(int32_t index) const {
    const FortuneItem* item = itemAt(mOffer ? &mOffer->mFortuneItems : nullptr, index, kItemAssertion);
    // A missing item answers numSyncActionTypes in place of a type, so a script must check for it
    // before using the result as one.
    return item ? item->type : numSyncActionTypes;
}

int32_t SpecialOffers::getFortuneItemResourceType(int32_t index) const {
    const FortuneItem* item = itemAt(mOffer ? &mOffer->mFortuneItems : nullptr, index, kItemAssertion);
    return item ? item->resourceType : 3;
}

int32_t SpecialOffers::getFortuneItemCount(int32_t index) const {
    const FortuneItem* item = itemAt(mOffer ? &mOffer->mFortuneItems : nullptr, index, kItemAssertion);
    return item ? item->count : 0;
}

int32_t SpecialOffers::getFortuneItemModuleTier(int32_t index) const {
    const FortuneItem* item = itemAt(mOffer ? &mOffer->mFortuneItems : nullptr, index, kItemAssertion);
    return item ? item->moduleTier : 3;
}

int32_t SpecialOffers::getJackpotWinnersNum() const {
    return mOffer ? static_cast<int32_t>(mOffer->mJackpotWinners.size()) : 0;
}

const char* SpecialOffers::getJackpotWinnerName(int32_t index) const {
    const JackpotWinner* winner = itemAt(mOffer ? &mOffer->mJackpotWinners : nullptr, index, kWinnerAssertion);
    // The name is owned by the offer and lasts no longer than it; a missing winner gives an empty
    // text, not null.
    return winner ? winner->name.c_str() : "";
}

const char* SpecialOffers::getJackpotWinnerId(int32_t index) const {
    const JackpotWinner* winner = itemAt(mOffer ? &mOffer->mJackpotWinners : nullptr, index, kWinnerAssertion);
    return winner ? winner->playerId.c_str() : "";
}

uint32_t SpecialOffers::getJackpotWinnerTimestamp(int32_t index) const {
    const JackpotWinner* winner = itemAt(mOffer ? &mOffer->mJackpotWinners : nullptr, index, kWinnerAssertion);
    return winner ? winner->timestamp : 0;
}

uint32_t SpecialOffers::getJackpotWinnerRewardValue(int32_t index) const {
    const JackpotWinner* winner = itemAt(mOffer ? &mOffer->mJackpotWinners : nullptr, index, kWinnerAssertion);
    return winner ? winner->rewardValue : 0;
}

void SpecialOffers::setAdSee(bool seen) {
    if (mOffer) mOffer->mIsAdSee = seen;
    // Taking the mark back is a local matter; only a seen ad is reported to the server.
    if (!seen) return;
    KeyValues args;
    // The handle is not kept, so the answer to this request matches no slot in onRequestFinished()
    // and has no effect.
    if (!request("proto_gs_api/special_offer_fortune/set_ad_see", args, false))
        ZEV_LOG_ERROR("setAdSee():error in request \"/proto_gs_api/special_offer_fortune/set_ad_see\".\n");
}

int32_t SpecialOffers::getMonetizerCrystalsReward() const {
    // Providers other than 1 show no crystal reward, even if the offer carries an amount.
    return mOffer && mOffer->mMonetizer.provider == 1 ? mOffer->mMonetizer.crystalsReward : 0;
}

// Drops the current offer. A fortune offer is also cancelled on the server, and the answer to that
// fetches the next one; the other kinds only disappear locally.
void SpecialOffers::cancelOffer() {
    if (mOffer && mType == SOT_WHELL_OF_FORTUNE) {
        KeyValues args;
        addKeyValue(args, "offer_key", mOffer->mKey.c_str());
        mCancelHandle = request(makeRequestPath("proto_gs_api/special_offer/cancel_offer", mType), args, false);
        if (!mCancelHandle) {
            __zev_assert(__FILE__, __LINE__, "mCancelHandle != 0");
            ZEV_LOG_ERROR("cancelOffer():error in request \"/proto_gs_api/special_offer/cancel_offer\".\n");
            game_tools::restartGame();
        }
    }
    // Reset after the request has taken the key and before the listener is called, so scripts that
    // ask during the update already find no offer.
    mOffer.reset();
    if (listener()) listener()->onSpecialOfferUpdate();
}

// Only the crystals discount and the constructor offer have store products. The discount accepts
// each product in its list, the constructor offer just its single one.
bool SpecialOffers::isValidPurchase(const char* productName) const {
    if (!mOffer || !productName) return false;
    if (mType == SOT_CRYSTALS_DISCOUNT) {
        for (const Purchase& purchase : mOffer->mPurchases)
            if (purchase.productKey == productName) return true;
        return false;
    }
    if (mType == SOT_CONSTRUCTOR) return mOffer->mInAppProductName == productName;
    ZEV_LOG_ERROR("isValidPurchase(): not valid offer type.\n");
    return false;
}

void SpecialOffers::onSpecialOfferPurchased() {
    if (!mOffer) {
        ZEV_LOG_WARNING("onSpecialOfferPurchased():mOffer is NULL, can not apply purchase.\n");
        return;
    }
    applyPurchase(mOffer->mKey, nullptr, nullptr);
}

// Tells the server that a started purchase came to nothing. The listener hears of it later, when
// this request is answered. The product key is sent for in-app purchases only, so a failed share
// goes out with just the reason.
void SpecialOffers::onSpecialOfferPurchaseFailed() {
    if (!mOffer) {
        ZEV_LOG_WARNING(
            "onSpecialOfferPurchaseFailed():mOffer is NULL, can not send "
            "\"/proto_gs_api/special_offer/cancel_buy_offer\".\n");
        return;
    }
    KeyValues args;
    if (mOffer->mPurchaseType == PT_INN_APP_PURCHASE)
        addKeyValue(args, "purchase_product_key", mOffer->mInAppProductName.c_str());
    addKeyValue(args, "reason", "common reason");
    mCancelBuyHandle = request(makeRequestPath("proto_gs_api/special_offer/cancel_buy_offer", mType), args, false);
}

// The share callback is static and carries no object, so it finds the offer again through the
// profile. The base or the offer may have changed while the dialog was open, which is why the
// purchase type is checked once more.
void SpecialOffers::onShareResult(bool success, const void* data, uint32_t length) {
    StarBase* base = profile::getStarBase();
    SpecialOffers* offers = base ? base->getSpecialOffers(SOT_CONSTRUCTOR) : nullptr;
    if (!offers || !offers->mOffer || offers->mOffer->mPurchaseType != PT_FOR_SHARING) return;
    if (!success) {
        offers->onSpecialOfferPurchaseFailed();
        return;
    }
    plist::Element* result = data && plist::isPlistData(data, length) ? plist::loadFromMemory(data, length, nullptr)
                                                                       : nullptr;
    // Copied into a string before the plist element is released. If the result has no post_id the
    // text stays empty, and sendApply() leaves out shared_post_id.
    const std::string postId = plist::Elem(result).getElem("post_id").getString("");
    if (result) plist::releaseElement(result);
    offers->applyPurchase(offers->mOffer->mKey, nullptr, postId.c_str());
}

// The type of data depends on the event: an image name for a loaded image, a response for a
// finished request.
void SpecialOffers::onEvent(unsigned char event, void* data) {
    switch (event) {
        case EVENT_GAME_IMAGE_LOADED:
            onImageLoaded(static_cast<const char*>(data));
            break;
        case EVENT_GS_REQUEST_FINISHED:
            onRequestFinished(data);
            break;
        case EVENT_VIDEO_PACK_DROPPED:
            if (!mOffer) break;
            mOffer->mIsVideoReady = false;
            // Without its video the offer may be shown all the same; clearing this flag is what
            // lets isOfferActive() pass again.
            mOffer->mNeedShowVideo = false;
            if (isOfferActive() && listener()) listener()->onSpecialOfferUpdate();
            break;
        default:
            // The video-pack loader is a stub: no pack is ever ready.
            break;
    }
}

void SpecialOffers::onImageLoaded(const char* name) {
    if (!mOffer) return;
    if (!name || !*name || !image_loader::isImageLoaded(name)) {
        ZEV_LOG_ERROR("onEvent(EVENT_GAME_IMAGE_LOADED):error in load image.\n");
        mOffer->mIsActive = false;
        return;
    }
    Material** slot = nullptr;
    const char* analytics = nullptr;
    if (mOffer->mButtonName == name) {
        slot = &mOffer->buttonMaterial;
        analytics = "on_icon_loaded";
    } else if (mOffer->mBackgroundName == name) {
        slot = &mOffer->backgroundMaterial;
        analytics = "on_background_loaded";
    } else {
        // Image events reach each offer object, so names that are neither this offer's button nor
        // its background are passed over.
        return;
    }
    if (mType == SOT_CONSTRUCTOR) platform::trackAnalyticsEvent("special_offer", analytics, mOffer->mKey.c_str(), "");
    // The old material is released before the slot is filled again, otherwise its reference would
    // be lost.
    releaseMaterial(*slot);
    if (makeMaterial(slot, name)) {
        // With two images needed, the first one to arrive leaves the offer inactive and silent;
        // the second brings the update.
        if (isOfferActive() && listener()) listener()->onSpecialOfferUpdate();
    } else {
        // An image that gives no material is removed from the loader.
        image_loader::removeImage(name);
    }
}

// Finds out which of this object's requests was answered and carries on from there. The event is
// sent for other requests too, and those match no slot.
void SpecialOffers::onRequestFinished(const void* data) {
    const auto* response = static_cast<const GSProtocol::Response*>(data);
    // Idle handles are null, so a response without a request has to be turned away here or it
    // would match the first idle slot.
    if (!response || !response->request) return;
    struct Slot {
        GSRequest** handle;
        const char* name;
    };
    // Each slot points at the member itself, so one pointer serves to compare, to clear the handle
    // and to choose the branch below.
    const Slot slots[] = {{&mOfferRequestHandle, "mOfferRequestHandle"}, {&mBuyRequestHandle, "mBuyRequestHandle"},
                          {&mPlayerSeenHandle, "mPlayerSeenHandle"},     {&mStartBuyHandle, "mStartBuyHandle"},
                          {&mCancelBuyHandle, "mCancelBuyHandle"},       {&mCrystalsPriceHandle, "mCrystalsPriceHandle"},
                          {&mCancelHandle, "mCancelHandle"}};
    const Slot* match = nullptr;
    for (const Slot& slot : slots)
        if (!match && *slot.handle == response->request) match = &slot;
    if (!match) return;
    *match->handle = nullptr;
    // The handle has been cleared by now, so listeners called further down can start the same kind
    // of request again and its new handle is not wiped out.
    const bool completed = response->status == GSProtocol::Response::sCompleted;
    if (!completed)
        ZEV_LOG_ERROR("onEvent(EVENT_GS_REQUEST_FINISHED):response isn't completed, response is %s.\n", match->name);
    const int size = static_cast<int>(response->dataSize);
    if (match->handle == &mOfferRequestHandle) {
        // A failed or unreadable answer leaves the offer held so far as it is.
        if (!completed) return;
        std::unique_ptr<google::protobuf::MessageLite> message = newMessage();
        if (!message->ParseFromArray(response->data, size)) {
            ZEV_LOG_ERROR("onEvent(EVENT_GS_REQUEST_FINISHED):error in ParseFromArray(), response is %s.\n",
                          match->name);
            return;
        }
        setupKind(*message);
    } else if (match->handle == &mBuyRequestHandle) {
        proto::SyncActions actions;
        if (!completed || !actions.ParseFromArray(response->data, size)) {
            if (completed)
                ZEV_LOG_ERROR("onEvent(EVENT_GS_REQUEST_FINISHED):error in ParseFromArray(), response is %s.\n",
                              match->name);
            // Without readable actions the game cannot show what the apply brought, so it restarts
            // instead of going on with its own state.
            game_tools::restartGame();
            return;
        }
        if (listener()) listener()->onSpecialOfferUpdate();
        if (listener()) listener()->onCloseOfferPopup();
        // The key test spares an offer that replaced the applied one meanwhile, and repeatable
        // offers stay. The rewards are applied afterwards and do not need the offer.
        if (mOffer && !mOffer->mIsRepeatable && mOffer->mKey == mApplyKey) mOffer.reset();
        applyActions(actions);
    } else if (match->handle == &mPlayerSeenHandle) {
        std::unique_ptr<google::protobuf::MessageLite> message = newMessage();
        bool seen = false;
        uint32_t expire = 0;
        if (completed && message->ParseFromArray(response->data, size)) {
            // The message has the type of this offer kind, so one of the five casts succeeds and
            // the others give null. The kinds are tried one by one because MessageLite has no
            // access to these fields.
            if (auto* m = dynamic_cast<proto::SpecialOffer*>(message.get())) seen = m->player_see(), expire = m->expire_timestamp();
            if (auto* m = dynamic_cast<proto::SpecialOfferDiscount*>(message.get())) seen = m->player_see(), expire = m->expire_timestamp();
            if (auto* m = dynamic_cast<proto::SpectiaOfferFortune*>(message.get())) seen = m->player_see(), expire = m->expire_timestamp();
            if (auto* m = dynamic_cast<proto::SpecialOfferMonetizer*>(message.get())) seen = m->player_see(), expire = m->expire_timestamp();
            if (auto* m = dynamic_cast<proto::SpecialOfferBuildings*>(message.get())) seen = m->player_see(), expire = m->expire_timestamp();
        }
        // The server's end time replaces the local one from setPlayerSee(). If it is missing, the
        // local end stays in force and only an error is logged.
        if (seen && expire != 0 && mOffer) {
            mOffer->mEndTime = expire;
            mOffer->mIsTimerRunning = true;
        } else {
            ZEV_LOG_ERROR(
                "onEvent(EVENT_GS_REQUEST_FINISHED):cannot set expired timestamp, response is mPlayerSeenHandle.\n");
        }
    } else if (match->handle == &mStartBuyHandle) {
        if (completed) {
            if (mOffer && mOffer->mPurchaseType == PT_FREE_GIFT) {
            } else if (mOffer && mOffer->mPurchaseType == PT_FOR_SHARING) {
                // The dialog opens only now that the server has accepted the start; its outcome
                // comes back through onShareResult().
                if (image_loader::isWebUrl(mOffer->mSharingUrl.c_str()))
                    platform::facebookShare(mOffer->mSharingUrl.c_str(), mOffer->mShareText.c_str(), &onShareResult);
                else
                    ZEV_LOG_ERROR("Offer for sharing: sharing url is not http or https!\n");
            } else {
                // Reached by in-app offers and by the crystals discount, with the product that
                // startPurchase() stored.
                purchases::startPurchaseByName(mStartBuyName.c_str());
            }
        }
        // Cleared after a failure as well, so a later start cannot pick up an old product name.
        mStartBuyName.clear();
    } else if (match->handle == &mCancelBuyHandle) {
        if (completed && listener()) listener()->onSpecialOfferPurchaseFailed();
    } else if (match->handle == &mCrystalsPriceHandle) {
        bool loaded = false;
        int32_t crystals = 0;
        if (completed && response->data && plist::isPlistData(response->data, response->dataSize)) {
            char context[160];
            std::snprintf(context, sizeof(context), "dataSize='%d', offerName='%s'", size, getOfferKey());
            plist::Element* answer = game_tools::loadPlistChecked(response->data, response->dataSize, nullptr, context,
                                                                  __FILE__, __LINE__);
            loaded = answer != nullptr;
            crystals = plist::Elem(answer).getElem("crystals_price").getInt(0);
            if (answer) plist::releaseElement(answer);
        } else if (completed) {
            ZEV_LOG_WARNING(
                "onEvent(EVENT_GS_REQUEST_FINISHED):response->data isn't valid, response is mCrystalsPriceHandle.\n");
        }
        // The listener is told in each case, with false and 0 after a failure, so scripts waiting
        // for the price do not wait forever.
        if (listener()) listener()->onOffersCrystalPriceLoaded(loaded, crystals);
    } else if (match->handle == &mCancelHandle) {
        // The null name makes the fortune offer ask the server without comparing keys, which
        // brings in the offer that follows the cancelled one.
        if (completed && mStarBase)
            if (SpecialOffers* fortune = mStarBase->getSpecialOffers(SOT_WHELL_OF_FORTUNE)) fortune->onNewSpecialOffer(nullptr);
    }
}

}  // namespace gameAPI
