#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/math/vec2.h"

namespace gameAPI {
class BaseObject;
class Building;
}

// A garbage pile or decoration of the base model, as its scene object is built: the model object and its UID,
// its script class ("Garbage", "Decoration"), its kind's name, its map cell and footprint size.
struct BaseMapObject {
    gameAPI::BaseObject* model = nullptr;
    uint32_t uid = 0;
    const char* scriptClass = "";
    const char* typeName = "";
    Vec2 cell{0.0f, 0.0f};
    int32_t size = 1;
};

// The loaded star base's outbound interface to the scripts: each method calls the method of the same name on
// the handler table held under a registry reference, the table passed first. UIDs go as unsigned numbers, a
// null text as nil.
class GameAPIEventHandler : public lifetime::Registered {
public:
    // Listed in the registry as "listener" until it ends.
    GameAPIEventHandler();
    GameAPIEventHandler(const GameAPIEventHandler&) = delete;
    GameAPIEventHandler& operator=(const GameAPIEventHandler&) = delete;

    void setLuaRef(int32_t ref) { mLuaRef = ref; }
    int32_t getLuaRef() const { return mLuaRef; }
    // Its base ended: the table's reference is dropped and no scene object is stood any more, so from then on
    // every method calls nobody, whichever frame below still holds the listener.
    void end() {
        delist();
        mLuaRef = -1;
        mEnded = true;
    }

    void onUpgradeComplete(uint32_t uid);
    void onUpgradeCancel(uint32_t uid);
    void onSpawnAdditionalDron(int32_t droneUID);
    void onAdditionalDroneGainedTarget(int32_t droneUID, uint32_t targetUID);
    // Builds the building's scene object first, then passes its UID.
    void onBuildingCreated(gameAPI::Building* building);
    void onBuildingExpired(uint32_t uid);
    // Builds the garbage's scene object first, then passes its UID; false (and no script call) when the
    // scene object cannot be made.
    bool onGarbageCreated(const BaseMapObject& garbage);
    void onGarbageRemoved(uint32_t uid);
    // Only builds the decoration's scene object; false when it cannot be made.
    bool onDecorationCreated(const BaseMapObject& decoration);
    void onDecorationSold(uint32_t uid);
    void onProductionTroopCompete(uint32_t uid);
    void onProductionTroopsStart(uint32_t uid);
    void onProductionTroopsFinish(uint32_t uid);
    void onProductionTechsCompete(uint32_t uid);
    void onProductionTechsStart(uint32_t uid);
    void onProductionTechsFinish(uint32_t uid);
    void onStarshipUpgradeComplete(uint32_t uid, int32_t a1);
    void onStarshipUpgradeStart(uint32_t uid, int32_t a1);
    void onUnitAddedToProduction(uint32_t uid, int32_t a1, int32_t a2);
    void onUnitUpgradeStarted(uint32_t uid, int32_t a1);
    void onTechAddedToProduction(uint32_t uid, int32_t a1, int32_t a2);
    void onTechUpgradeStarted(uint32_t uid, int32_t a1);
    void onLoadingAttackStart();
    void onLoadingAttackFinish();
    void onMineBoostStarted(uint32_t uid);
    void onMineBoostFinished(uint32_t uid);
    void onHireAdvisor(int32_t value);
    void onFinishAdvisor(int32_t value);
    void onRemoveAdditionalDrone(int32_t droneUID);
    void onDronesStateChanged();
    void onExpChanged();
    void onRankChanged();
    void onBattleTimerSecondsChanged(float value);
    void onCloseOfferPopup();
    void onChangeOffer(int32_t value);
    void onQuestCompleted(const char* value);
    void onQuestRewardClaimed(const char* value);
    void onCorporationExpChanged();
    void onCorporationLevelChanged();
    void onCorporationChanged();
    void onSecretKeyObtained(const char* a0, int32_t a1);
    void onSecretKeyValidated(const char* a0, int32_t a1, int32_t a2);
    void onSecretKeyInvalidated(const char* value);
    void onPurchaseStart(const char* value);
    void onPurchaseSuccess(const char* value);
    void onPurchaseFailed(const char* value);
    void onNetworkError(const char* tag, const char* errorName, const char* errorText, int32_t code);
    void onCrystalsChange(int32_t count, const char* reason);
    void onModuleInventoryUpdated(int32_t value);
    void onVideoPackReady(const char* value);
    void onSpecialOfferUpdate();
    void onChangeResourcesCount();
    void onBuyMiniboost(int32_t kind, int32_t target);
    void onSpecialOfferStartApply();
    void onSpecialOfferPurchaseFailed();
    void onRewardsLoaded(bool value);
    void onAllRewardsLoaded();
    void onBuildingApiUpdatedFromOffer(uint32_t uid);
    void onDuelHistoryLoaded();
    void onCurrentDuelStateLoaded(bool value);
    void onQuestContentDownloadingComplete();
    void onAccountServiceHasConnectedBase();
    void onUnitsRecreationFinish(bool value);
    void onOffersCrystalPriceLoaded(bool a0, int32_t a1);
    void onChangePlayerLeague();
    void onChangeAccountInfo();
    void onVideoForLuckyWheelCallback(int32_t value);
    void onOfferRewardAction(int32_t a0, int32_t a1, int32_t a2, int32_t a3);
    void onMercenariesCooldownExpired(uint32_t uid);
    void onMiniBoostFinished(int32_t kind, int32_t target);
    void onCouponApplyResult(int32_t a0, const char* a1);
    void onMissionsLoaded();
    void onMissionComplete(int32_t value);
    void onMissionStateChanged(int32_t value);
    void onDailyRewardsDayReached(int32_t value);
    void onDailyRewardsTimeIsUp();
    void onDailyRewardsLoaded();
    void onDailyRewardsBuildBuilding(int32_t value);
    void onVideoAdAvailabilityChange(int32_t a0, bool a1);
    void onPlayerProfileResponse();
    void onGlobalRatingResponse();
    void onCountryRatingResponse();
    void onCorporationsRatingResponse();
    void onPlayerRequestResponse();
    void onRecruitingBoardStateResponse();
    void onCorpWarsLoaded();
    void onWarRatingLoaded(plist::Elem value);
    void onCorporationCrystalsChanged(int32_t value);

private:
    int32_t mLuaRef = -1;
    bool mEnded = false;
};
