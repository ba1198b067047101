/*
 * Carries events of the loaded star base to the Lua handler table held in mLuaRef. Most methods
 * are a single callLuaObjProc with the method's own name and its arguments in declared order. The
 * creation events differ: they first have editor_scene stand the scene object, and the scripts
 * hear of a building or garbage pile only if that worked. Once end has run, mLuaRef is -1 and
 * mEnded is set, which silences the plain events and stops the creation ones.
 */
#include "sources/gameAPI/GameAPIEventHandler.h"

#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorScene.h"
#include "sources/gameAPI/logic/buildings/Building.h"

GameAPIEventHandler::GameAPIEventHandler() {
    // Its base keeps it, and frees it, after its end.
    enlist("listener", [](lifetime::Registered& listener) {
        // The registry hands back the base type; the cast down holds because this callback is
        // enlisted only by this class's constructor. end also takes the handler off the list.
        static_cast<GameAPIEventHandler&>(listener).end();
        return true;
    });
}

// Null is tested before hasEnded is asked. A building that has ended, or one that arrives after
// the handler's own end, gets neither a scene object nor a script call.
void GameAPIEventHandler::onBuildingCreated(gameAPI::Building* building) {
    if (!building || mEnded || building->hasEnded()) return;
    // Read before the scene object is stood, so nothing is read from the building after that step.
    const auto uid = static_cast<uint32_t>(building->getUID());
    // The scene object has to stand before the scripts are called, so a script that receives the
    // UID can count on it being there.
    if (!editor_scene::standBuilding(building)) return;
    callLuaObjProc(mLuaRef, "onBuildingCreated", uid);
}

// The tests run left to right, so standMapObject is reached only with a live handler and a model.
// False covers all three refusals, and the caller cannot tell them apart.
bool GameAPIEventHandler::onGarbageCreated(const BaseMapObject& garbage) {
    if (mEnded || !garbage.model || !editor_scene::standMapObject(garbage)) return false;
    callLuaObjProc(mLuaRef, "onGarbageCreated", garbage.uid);
    return true;
}

// Needs no mEnded test, unlike the creation events: it touches no scene object, and after end the
// reference is already -1.
void GameAPIEventHandler::onGarbageRemoved(uint32_t uid) { callLuaObjProc(mLuaRef, "onGarbageRemoved", uid); }

// Unlike garbage, a decoration is not announced to the scripts; the result alone reports whether
// it was stood.
bool GameAPIEventHandler::onDecorationCreated(const BaseMapObject& decoration) {
    return !mEnded && decoration.model && editor_scene::standMapObject(decoration);
}

void GameAPIEventHandler::onDecorationSold(uint32_t uid) { callLuaObjProc(mLuaRef, "onDecorationSold", uid); }

// The answer's tree is lent to the scripts for the call only.
void GameAPIEventHandler::onWarRatingLoaded(plist::Elem rating) {
    // The same handle must go to the script call and to endLoan, so it is kept in a local.
    const ScriptElem lent = engine_export::lendTree(rating.get());
    callLuaObjProc(mLuaRef, "onWarRatingLoaded", lent);
    // Has to follow the call, since the script reads the tree through the handle. A return placed
    // between the two would leave the loan open.
    engine_export::endLoan(lent);
}

// The quoted name is what the call looks up in the script table, and the compiler does not check
// it. Renaming an event means changing the string here and the scripts' method together.
void GameAPIEventHandler::onUpgradeComplete(uint32_t uid) { callLuaObjProc(mLuaRef, "onUpgradeComplete", uid); }
void GameAPIEventHandler::onUpgradeCancel(uint32_t uid) { callLuaObjProc(mLuaRef, "onUpgradeCancel", uid); }
// Drone UIDs are signed here, while building UIDs are unsigned; keep the declared type, as it
// decides how the number is passed on.
void GameAPIEventHandler::onSpawnAdditionalDron(int32_t droneUID) { callLuaObjProc(mLuaRef, "onSpawnAdditionalDron", droneUID); }
// The drone comes first and its target second; swapping them would still compile, because the
// integer types convert silently.
void GameAPIEventHandler::onAdditionalDroneGainedTarget(int32_t droneUID, uint32_t targetUID) { callLuaObjProc(mLuaRef, "onAdditionalDroneGainedTarget", droneUID, targetUID); }
void GameAPIEventHandler::onBuildingExpired(uint32_t uid) { callLuaObjProc(mLuaRef, "onBuildingExpired", uid); }
// The three troop events carry the same single UID and differ only in the name called, as do the
// three tech events below.
void GameAPIEventHandler::onProductionTroopCompete(uint32_t uid) { callLuaObjProc(mLuaRef, "onProductionTroopCompete", uid); }
void GameAPIEventHandler::onProductionTroopsStart(uint32_t uid) { callLuaObjProc(mLuaRef, "onProductionTroopsStart", uid); }
void GameAPIEventHandler::onProductionTroopsFinish(uint32_t uid) { callLuaObjProc(mLuaRef, "onProductionTroopsFinish", uid); }
void GameAPIEventHandler::onProductionTechsCompete(uint32_t uid) { callLuaObjProc(mLuaRef, "onProductionTechsCompete", uid); }
void GameAPIEventHandler::onProductionTechsStart(uint32_t uid) { callLuaObjProc(mLuaRef, "onProductionTechsStart", uid); }
void GameAPIEventHandler::onProductionTechsFinish(uint32_t uid) { callLuaObjProc(mLuaRef, "onProductionTechsFinish", uid); }
// The second number is handed on exactly as the caller gave it; no range is checked here.
void GameAPIEventHandler::onStarshipUpgradeComplete(uint32_t uid, int32_t a1) { callLuaObjProc(mLuaRef, "onStarshipUpgradeComplete", uid, a1); }
void GameAPIEventHandler::onStarshipUpgradeStart(uint32_t uid, int32_t a1) { callLuaObjProc(mLuaRef, "onStarshipUpgradeStart", uid, a1); }
// Two numbers follow the UID, where the upgrade event below sends one, so the script methods take
// different argument counts.
void GameAPIEventHandler::onUnitAddedToProduction(uint32_t uid, int32_t a1, int32_t a2) { callLuaObjProc(mLuaRef, "onUnitAddedToProduction", uid, a1, a2); }
void GameAPIEventHandler::onUnitUpgradeStarted(uint32_t uid, int32_t a1) { callLuaObjProc(mLuaRef, "onUnitUpgradeStarted", uid, a1); }
void GameAPIEventHandler::onTechAddedToProduction(uint32_t uid, int32_t a1, int32_t a2) { callLuaObjProc(mLuaRef, "onTechAddedToProduction", uid, a1, a2); }
void GameAPIEventHandler::onTechUpgradeStarted(uint32_t uid, int32_t a1) { callLuaObjProc(mLuaRef, "onTechUpgradeStarted", uid, a1); }
// Events without arguments tell the scripts only that something happened; the script method
// receives nothing but its own table.
void GameAPIEventHandler::onLoadingAttackStart() { callLuaObjProc(mLuaRef, "onLoadingAttackStart"); }
void GameAPIEventHandler::onLoadingAttackFinish() { callLuaObjProc(mLuaRef, "onLoadingAttackFinish"); }
void GameAPIEventHandler::onMineBoostStarted(uint32_t uid) { callLuaObjProc(mLuaRef, "onMineBoostStarted", uid); }
void GameAPIEventHandler::onMineBoostFinished(uint32_t uid) { callLuaObjProc(mLuaRef, "onMineBoostFinished", uid); }
void GameAPIEventHandler::onHireAdvisor(int32_t value) { callLuaObjProc(mLuaRef, "onHireAdvisor", value); }
void GameAPIEventHandler::onFinishAdvisor(int32_t value) { callLuaObjProc(mLuaRef, "onFinishAdvisor", value); }
void GameAPIEventHandler::onRemoveAdditionalDrone(int32_t droneUID) { callLuaObjProc(mLuaRef, "onRemoveAdditionalDrone", droneUID); }
void GameAPIEventHandler::onDronesStateChanged() { callLuaObjProc(mLuaRef, "onDronesStateChanged"); }
void GameAPIEventHandler::onExpChanged() { callLuaObjProc(mLuaRef, "onExpChanged"); }
void GameAPIEventHandler::onRankChanged() { callLuaObjProc(mLuaRef, "onRankChanged"); }
// The one event here that carries a float; the value is neither rounded nor limited before it is
// passed.
void GameAPIEventHandler::onBattleTimerSecondsChanged(float value) { callLuaObjProc(mLuaRef, "onBattleTimerSecondsChanged", value); }
void GameAPIEventHandler::onCloseOfferPopup() { callLuaObjProc(mLuaRef, "onCloseOfferPopup"); }
void GameAPIEventHandler::onChangeOffer(int32_t value) { callLuaObjProc(mLuaRef, "onChangeOffer", value); }
void GameAPIEventHandler::onQuestCompleted(const char* value) { callLuaObjProc(mLuaRef, "onQuestCompleted", value); }
void GameAPIEventHandler::onQuestRewardClaimed(const char* value) { callLuaObjProc(mLuaRef, "onQuestRewardClaimed", value); }
void GameAPIEventHandler::onCorporationExpChanged() { callLuaObjProc(mLuaRef, "onCorporationExpChanged"); }
void GameAPIEventHandler::onCorporationLevelChanged() { callLuaObjProc(mLuaRef, "onCorporationLevelChanged"); }
void GameAPIEventHandler::onCorporationChanged() { callLuaObjProc(mLuaRef, "onCorporationChanged"); }
// The three key events send different arguments: text and one number here, text and two numbers on
// validation, text alone on invalidation.
void GameAPIEventHandler::onSecretKeyObtained(const char* a0, int32_t a1) { callLuaObjProc(mLuaRef, "onSecretKeyObtained", a0, a1); }
void GameAPIEventHandler::onSecretKeyValidated(const char* a0, int32_t a1, int32_t a2) { callLuaObjProc(mLuaRef, "onSecretKeyValidated", a0, a1, a2); }
void GameAPIEventHandler::onSecretKeyInvalidated(const char* value) { callLuaObjProc(mLuaRef, "onSecretKeyInvalidated", value); }
void GameAPIEventHandler::onPurchaseStart(const char* value) { callLuaObjProc(mLuaRef, "onPurchaseStart", value); }
void GameAPIEventHandler::onPurchaseSuccess(const char* value) { callLuaObjProc(mLuaRef, "onPurchaseSuccess", value); }
void GameAPIEventHandler::onPurchaseFailed(const char* value) { callLuaObjProc(mLuaRef, "onPurchaseFailed", value); }
// Three texts and then the code. The texts share one type, so a swapped pair would compile and
// reach the scripts under the wrong meaning.
void GameAPIEventHandler::onNetworkError(const char* tag, const char* errorName, const char* errorText, int32_t code) { callLuaObjProc(mLuaRef, "onNetworkError", tag, errorName, errorText, code); }
// A null reason is replaced, so the scripts always get a text here: a count of 5 with null arrives
// as 5 and "not specified". An empty reason is not null and goes through unchanged.
void GameAPIEventHandler::onCrystalsChange(int32_t count, const char* reason) { callLuaObjProc(mLuaRef, "onCrystalsChange", count, reason ? reason : "not specified"); }
void GameAPIEventHandler::onModuleInventoryUpdated(int32_t value) { callLuaObjProc(mLuaRef, "onModuleInventoryUpdated", value); }
void GameAPIEventHandler::onVideoPackReady(const char* value) { callLuaObjProc(mLuaRef, "onVideoPackReady", value); }
void GameAPIEventHandler::onSpecialOfferUpdate() { callLuaObjProc(mLuaRef, "onSpecialOfferUpdate"); }
void GameAPIEventHandler::onChangeResourcesCount() { callLuaObjProc(mLuaRef, "onChangeResourcesCount"); }
// Kind first, then target, the same order onMiniBoostFinished uses.
void GameAPIEventHandler::onBuyMiniboost(int32_t kind, int32_t target) { callLuaObjProc(mLuaRef, "onBuyMiniboost", kind, target); }
void GameAPIEventHandler::onSpecialOfferStartApply() { callLuaObjProc(mLuaRef, "onSpecialOfferStartApply"); }
void GameAPIEventHandler::onSpecialOfferPurchaseFailed() { callLuaObjProc(mLuaRef, "onSpecialOfferPurchaseFailed"); }
void GameAPIEventHandler::onRewardsLoaded(bool value) { callLuaObjProc(mLuaRef, "onRewardsLoaded", value); }
void GameAPIEventHandler::onAllRewardsLoaded() { callLuaObjProc(mLuaRef, "onAllRewardsLoaded"); }
void GameAPIEventHandler::onBuildingApiUpdatedFromOffer(uint32_t uid) { callLuaObjProc(mLuaRef, "onBuildingApiUpdatedFromOffer", uid); }
void GameAPIEventHandler::onDuelHistoryLoaded() { callLuaObjProc(mLuaRef, "onDuelHistoryLoaded"); }
void GameAPIEventHandler::onCurrentDuelStateLoaded(bool value) { callLuaObjProc(mLuaRef, "onCurrentDuelStateLoaded", value); }
void GameAPIEventHandler::onQuestContentDownloadingComplete() { callLuaObjProc(mLuaRef, "onQuestContentDownloadingComplete"); }
void GameAPIEventHandler::onAccountServiceHasConnectedBase() { callLuaObjProc(mLuaRef, "onAccountServiceHasConnectedBase"); }
void GameAPIEventHandler::onUnitsRecreationFinish(bool value) { callLuaObjProc(mLuaRef, "onUnitsRecreationFinish", value); }
// The flag precedes the number, and the number is sent whatever the flag says.
void GameAPIEventHandler::onOffersCrystalPriceLoaded(bool a0, int32_t a1) { callLuaObjProc(mLuaRef, "onOffersCrystalPriceLoaded", a0, a1); }
void GameAPIEventHandler::onChangePlayerLeague() { callLuaObjProc(mLuaRef, "onChangePlayerLeague"); }
void GameAPIEventHandler::onChangeAccountInfo() { callLuaObjProc(mLuaRef, "onChangeAccountInfo"); }
// Called by the video ads' reward step, for the two wheel kinds only: 0 when the video ended
// without a reward, otherwise the positive reward value.
void GameAPIEventHandler::onVideoForLuckyWheelCallback(int32_t value) { callLuaObjProc(mLuaRef, "onVideoForLuckyWheelCallback", value); }
// Four plain numbers of one type, so their order is the whole agreement with the script method.
void GameAPIEventHandler::onOfferRewardAction(int32_t a0, int32_t a1, int32_t a2, int32_t a3) { callLuaObjProc(mLuaRef, "onOfferRewardAction", a0, a1, a2, a3); }
void GameAPIEventHandler::onMercenariesCooldownExpired(uint32_t uid) { callLuaObjProc(mLuaRef, "onMercenariesCooldownExpired", uid); }
void GameAPIEventHandler::onMiniBoostFinished(int32_t kind, int32_t target) { callLuaObjProc(mLuaRef, "onMiniBoostFinished", kind, target); }
void GameAPIEventHandler::onCouponApplyResult(int32_t a0, const char* a1) { callLuaObjProc(mLuaRef, "onCouponApplyResult", a0, a1); }
void GameAPIEventHandler::onMissionsLoaded() { callLuaObjProc(mLuaRef, "onMissionsLoaded"); }
void GameAPIEventHandler::onMissionComplete(int32_t value) { callLuaObjProc(mLuaRef, "onMissionComplete", value); }
void GameAPIEventHandler::onMissionStateChanged(int32_t value) { callLuaObjProc(mLuaRef, "onMissionStateChanged", value); }
void GameAPIEventHandler::onDailyRewardsDayReached(int32_t value) { callLuaObjProc(mLuaRef, "onDailyRewardsDayReached", value); }
void GameAPIEventHandler::onDailyRewardsTimeIsUp() { callLuaObjProc(mLuaRef, "onDailyRewardsTimeIsUp"); }
void GameAPIEventHandler::onDailyRewardsLoaded() { callLuaObjProc(mLuaRef, "onDailyRewardsLoaded"); }
void GameAPIEventHandler::onDailyRewardsBuildBuilding(int32_t value) { callLuaObjProc(mLuaRef, "onDailyRewardsBuildBuilding", value); }
// Forwarded from the ad manager's state listener: the provider's number, then whether it is
// available. It arrives for any loaded base, not just the player's own.
void GameAPIEventHandler::onVideoAdAvailabilityChange(int32_t a0, bool a1) { callLuaObjProc(mLuaRef, "onVideoAdAvailabilityChange", a0, a1); }
// The response events from here on bring no data with them, only the notice that an answer came.
void GameAPIEventHandler::onPlayerProfileResponse() { callLuaObjProc(mLuaRef, "onPlayerProfileResponse"); }
void GameAPIEventHandler::onGlobalRatingResponse() { callLuaObjProc(mLuaRef, "onGlobalRatingResponse"); }
void GameAPIEventHandler::onCountryRatingResponse() { callLuaObjProc(mLuaRef, "onCountryRatingResponse"); }
void GameAPIEventHandler::onCorporationsRatingResponse() { callLuaObjProc(mLuaRef, "onCorporationsRatingResponse"); }
void GameAPIEventHandler::onPlayerRequestResponse() { callLuaObjProc(mLuaRef, "onPlayerRequestResponse"); }
void GameAPIEventHandler::onRecruitingBoardStateResponse() { callLuaObjProc(mLuaRef, "onRecruitingBoardStateResponse"); }
void GameAPIEventHandler::onCorpWarsLoaded() { callLuaObjProc(mLuaRef, "onCorpWarsLoaded"); }
void GameAPIEventHandler::onCorporationCrystalsChanged(int32_t value) { callLuaObjProc(mLuaRef, "onCorporationCrystalsChanged", value); }
