#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/lifetime.h"

class Material;
struct GSRequest;

namespace game_logic::profile_data {
class ProfileData;
}
namespace game_logic::special_offers {
class SpecialOffer;
class SpecialOfferDiscount;
class SpectiaOfferFortune;
class SpecialOfferMonetizer;
class SpecialOfferBuildings;
class SyncActions;
class ResourceUrl;
}  // namespace game_logic::special_offers
namespace google::protobuf {
class MessageLite;
}
namespace gs_protocol {
class KeyValues;
}

class GameAPIEventHandler;

namespace gameAPI {

class StarBase;

// The current special offer of one kind of the own base: set up from the profile or the server, its pictures,
// countdown, purchase road against the game server and the store, and the rewards of a bought offer.
class SpecialOffers final : public event::Listener, public lifetime::LiveObject {
public:
    enum OfferType : int32_t {
        SOT_CRYSTALS_DISCOUNT = 0,
        SOT_CONSTRUCTOR,
        SOT_WHELL_OF_FORTUNE,
        SOT_MONETIZER,
        SOT_BUILDINGS,
        SOT_END,
    };
    enum PurchaseType : int32_t { PT_ON_CRYSTALS = 0, PT_INN_APP_PURCHASE, PT_FOR_SHARING, PT_FREE_GIFT, PT_END };
    enum DiscountBackgroundType : int32_t { DBT_DEFAULT = 0, DBT_RAMADAN, DBT_END };
    enum FortuneApplyType : int32_t { fatWithVideo = 0, fatFree, fatWithForceVideo, numFortuneApplyType };
    enum SyncActionType : int32_t {
        satBuildAdd = 0,
        satBuildUpgrade,
        satRemoveGarbage,
        satModuleAdd,
        satModuleUpdate,
        satAntimatterAdd,
        satCrystalsAdd,
        satReinforcementAdd,
        satSetResourcesCount,
        satEnabledOrExtendPremiumAdvisor,
        satStarShipAdd,
        satStarShipUpgrade,
        satUnitUpgrade,
        satError,
        satCrystalsJeckpotAdd,
        satAdditionalDroneAdd = 16,
        numSyncActionTypes = 17,
    };

    struct Purchase {
        std::string productKey;
        int32_t crystals[2] = {0, 0};
    };
    struct FortuneItem {
        int32_t type = numSyncActionTypes;
        int32_t resourceType = 3;
        int32_t count = 0;
        int32_t moduleTier = 3;
    };
    struct JackpotWinner {
        std::string name;
        std::string playerId;
        uint32_t timestamp = 0;
        uint32_t rewardValue = 0;
    };
    struct Monetizer {
        int32_t provider = 2;
        std::string url;
        std::string name;
        std::string description;
        std::string extra;
        std::string guideline;
        int32_t crystalsReward = 0;
    };

    struct Offer {
        ~Offer();
        bool mIsActive = true;
        std::string mKey;
        uint64_t mEndTime = 0;
        bool mIsPlayerSee = false;
        bool mNeedPlayerRepeatSee = false;
        bool mNeedShowVideo = false;
        int32_t mPurchaseType = PT_END;
        int32_t mCrystalsPrice = 0;
        std::string mInAppProductName;
        uint32_t mInAppParams[2] = {0, 0};
        std::string mButtonName;
        std::string mBackgroundName;
        Material* buttonMaterial = nullptr;
        Material* backgroundMaterial = nullptr;
        std::string mVideoUrl;
        bool mIsVideoReady = false;
        bool mIsTimerRunning = false;
        uint64_t mDuration = 0;
        bool mIsRepeatable = false;
        int32_t mDiscountBackgroundType = DBT_DEFAULT;
        bool mNeedShowTimer = true;
        std::string mSharingUrl;
        std::string mShareText;
        bool mIsAdSee = false;
        bool mIsPriceOnButton = false;
        std::vector<Purchase> mPurchases;
        std::vector<FortuneItem> mFortuneItems;
        std::vector<JackpotWinner> mJackpotWinners;
        int32_t mFortuneApplyType = numFortuneApplyType;
        Monetizer mMonetizer;
        uint32_t mBuildingUID = 0;
        uint32_t mBuildingLevel = 0;
        uint32_t mDiscountPercent = 0;
    };

    SpecialOffers(StarBase* starBase, int32_t type);
    ~SpecialOffers();
    // Its base is ending: lets go of the bus, the server and the queues (the destructor does the same), and
    // for a script record its handles answer gone.
    void leaveBase();
    SpecialOffers(const SpecialOffers&) = delete;
    SpecialOffers& operator=(const SpecialOffers&) = delete;

    void onEvent(unsigned char event, void* data) override;

    // Own mode: the kind's offer of the profile.
    bool load(const game_logic::profile_data::ProfileData* info);
    // The path of the request for this object's kind; the shared buffer is overwritten by the next call.
    static const char* makeRequestPath(const char* path, int32_t type);

    // The store's purchase handler.
    bool isValidPurchase(const char* productName) const;
    void onSpecialOfferPurchased();
    void onSpecialOfferPurchaseFailed();
    // The social share's result for the constructor offer of the current base.
    static void onShareResult(bool success, const void* data, uint32_t length);

    // The scripts' methods.
    int32_t getOfferTimeLeft() const;
    int32_t getOfferDuration() const;
    bool needShowTimer() const;
    bool isOfferActive() const;
    bool isPlayerSee() const { return mOffer && mOffer->mIsPlayerSee; }
    bool isNeedPlayerRepeatSee() const { return mOffer && mOffer->mNeedPlayerRepeatSee; }
    bool isNeedShowVideo() const;
    void onNewSpecialOffer(const char* name);
    int32_t getPurchaseType() const { return mOffer ? mOffer->mPurchaseType : PT_END; }
    int32_t crystalsCountForBuy() const;
    const char* getInAppProductName() const;
    bool isPriceOnButton() const { return mOffer && mOffer->mIsPriceOnButton; }
    void setPlayerSee();
    void setPlayerRepeatSee();
    const char* getButtonMaterial() const;
    const char* getBackgroundMaterial() const;
    void startPurchase(const char* name, bool autoPopup);
    const char* getPurchase(int32_t index) const;
    int32_t getPurchaseCrystals(int32_t index, bool first) const;
    const char* getOfferName() const;
    const char* getOfferKey() const { return mOffer ? mOffer->mKey.c_str() : ""; }
    void requestCrystalsPrice();
    int32_t getDiscountBackgroundType() const { return mOffer ? mOffer->mDiscountBackgroundType : DBT_DEFAULT; }
    int32_t getFortuneApplyType() const { return mOffer ? mOffer->mFortuneApplyType : numFortuneApplyType; }
    int32_t getFortuneItemsNum() const;
    int32_t getFortuneItemType(int32_t index) const;
    int32_t getFortuneItemResourceType(int32_t index) const;
    int32_t getFortuneItemCount(int32_t index) const;
    int32_t getFortuneItemModuleTier(int32_t index) const;
    int32_t getJackpotWinnersNum() const;
    const char* getJackpotWinnerName(int32_t index) const;
    const char* getJackpotWinnerId(int32_t index) const;
    uint32_t getJackpotWinnerTimestamp(int32_t index) const;
    uint32_t getJackpotWinnerRewardValue(int32_t index) const;
    bool isAdSee() const { return mOffer && mOffer->mIsAdSee; }
    void setAdSee(bool seen);
    const char* getMonetizerName() const { return mOffer ? mOffer->mMonetizer.name.c_str() : ""; }
    const char* getMonetizerDescription() const { return mOffer ? mOffer->mMonetizer.description.c_str() : ""; }
    const char* getMonetizerGuideline() const { return mOffer ? mOffer->mMonetizer.guideline.c_str() : ""; }
    int32_t getMonetizerCrystalsReward() const;
    uint32_t getBuildingsBuildingUID() const { return mOffer ? mOffer->mBuildingUID : 0; }
    int32_t getBuildingsBuildingLevel() const { return mOffer ? static_cast<int32_t>(mOffer->mBuildingLevel) : 0; }
    int32_t getBuildingsDiscountPercent() const { return mOffer ? static_cast<int32_t>(mOffer->mDiscountPercent) : 0; }
    void cancelOffer();

    const Offer* getOffer() const { return mOffer.get(); }
    int32_t getType() const { return mType; }

private:
    GameAPIEventHandler* listener() const;
    bool isVideoToShow() const;
    GSRequest* request(const char* path, const gs_protocol::KeyValues& args, bool gameQueue) const;

    // Set-up (SpecialOffersSetup.cpp).
    bool setupCommon(const google::protobuf::MessageLite& message);
    bool setupKind(const google::protobuf::MessageLite& message);
    bool setupOfferDiscount(const game_logic::special_offers::SpecialOfferDiscount& message);
    bool setupOffer(const game_logic::special_offers::SpecialOffer& message);
    bool setupOfferFortune(const game_logic::special_offers::SpectiaOfferFortune& message);
    bool setupOfferMonetizer(const game_logic::special_offers::SpecialOfferMonetizer& message);
    bool setupOfferBuildingFinishNow(const game_logic::special_offers::SpecialOfferBuildings& message);
    // Hands a picture to the image loader; its material at once when it is on the device.
    void requestPicture(const std::string& name, const std::string& url, Material** slot, const char* analytics);
    bool makeMaterial(Material** slot, const char* imageName);
    std::unique_ptr<google::protobuf::MessageLite> newMessage() const;

    // Requests and answers (SpecialOffers.cpp). Every step of a purchase runs while this object and its base
    // stand. The apply of the offer with the key: the scripts hear it starts, then it is sent; false when it
    // was not.
    bool applyPurchase(std::string key, const bool* autoPopup, const char* postId);
    // Sends the apply for the offer's key; false when it cannot be sent.
    bool sendApply(const std::string& key, const bool* autoPopup, const char* postId);
    // Pays the crystals, tells the scripts of the resources, then applies; crystals paid for an apply that was
    // not made are given back.
    void payThenApply(int32_t price, const std::function<bool()>& apply);
    void startBuy(const std::string& product, const bool* autoPopup);
    void finishNow();
    void onImageLoaded(const char* name);
    void onRequestFinished(const void* response);

    // Rewards (SpecialOffersRewards.cpp).
    void applyActions(const game_logic::special_offers::SyncActions& actions);

    std::unique_ptr<Offer> mOffer;
    StarBase* mStarBase;
    GSRequest* mOfferRequestHandle = nullptr;
    GSRequest* mBuyRequestHandle = nullptr;
    // The key of the offer the pending apply is for: its answer ends only that offer.
    std::string mApplyKey;
    GSRequest* mPlayerSeenHandle = nullptr;
    GSRequest* mStartBuyHandle = nullptr;
    std::string mStartBuyName;
    GSRequest* mCancelBuyHandle = nullptr;
    GSRequest* mCrystalsPriceHandle = nullptr;
    GSRequest* mCancelHandle = nullptr;
    int32_t mType;
    std::string mVideoFolder;
    std::string mImageFolder;
};

}  // namespace gameAPI
