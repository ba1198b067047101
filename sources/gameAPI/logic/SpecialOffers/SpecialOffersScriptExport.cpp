#include "sources/gameAPI/logic/SpecialOffers/SpecialOffersScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace special_offers_export {

using gameAPI::SpecialOffers;

void exportClass() {
    luaExportClass<SpecialOffers>({
        {"getOfferTimeLeft", luaMethod<&SpecialOffers::getOfferTimeLeft>},
        {"getOfferDuration", luaMethod<&SpecialOffers::getOfferDuration>},
        {"needShowTimer", luaMethod<&SpecialOffers::needShowTimer>},
        {"isOfferActive", luaMethod<&SpecialOffers::isOfferActive>},
        {"isPlayerSee", luaMethod<&SpecialOffers::isPlayerSee>},
        {"isNeedPlayerRepeatSee", luaMethod<&SpecialOffers::isNeedPlayerRepeatSee>},
        {"isNeedShowVideo", luaMethod<&SpecialOffers::isNeedShowVideo>},
        {"onNewSpecialOffer", luaMethod<&SpecialOffers::onNewSpecialOffer>},
        {"getPurchaseType", luaMethod<&SpecialOffers::getPurchaseType>},
        {"crystalsCountForBuy", luaMethod<&SpecialOffers::crystalsCountForBuy>},
        {"getInAppProductName", luaMethod<&SpecialOffers::getInAppProductName>},
        {"isPriceOnButton", luaMethod<&SpecialOffers::isPriceOnButton>},
        {"setPlayerSee", luaMethod<&SpecialOffers::setPlayerSee>},
        {"setPlayerRepeatSee", luaMethod<&SpecialOffers::setPlayerRepeatSee>},
        {"getButtonMaterial", luaMethod<&SpecialOffers::getButtonMaterial>},
        {"getBackgroundMaterial", luaMethod<&SpecialOffers::getBackgroundMaterial>},
        {"startPurchase", luaMethod<&SpecialOffers::startPurchase>},
        {"getPurchase", luaMethod<&SpecialOffers::getPurchase>},
        {"getPurchaseCrystals", luaMethod<&SpecialOffers::getPurchaseCrystals>},
        {"getOfferName", luaMethod<&SpecialOffers::getOfferName>},
        {"requestCrystalsPrice", luaMethod<&SpecialOffers::requestCrystalsPrice>},
        {"getDiscountBackgroundType", luaMethod<&SpecialOffers::getDiscountBackgroundType>},
        {"getFortuneApplyType", luaMethod<&SpecialOffers::getFortuneApplyType>},
        {"getFortuneItemsNum", luaMethod<&SpecialOffers::getFortuneItemsNum>},
        {"getFortuneItemType", luaMethod<&SpecialOffers::getFortuneItemType>},
        {"getFortuneItemResourceType", luaMethod<&SpecialOffers::getFortuneItemResourceType>},
        {"getFortuneItemCount", luaMethod<&SpecialOffers::getFortuneItemCount>},
        {"getFortuneItemModuleTier", luaMethod<&SpecialOffers::getFortuneItemModuleTier>},
        {"getJackpotWinnersNum", luaMethod<&SpecialOffers::getJackpotWinnersNum>},
        {"getJackpotWinnerName", luaMethod<&SpecialOffers::getJackpotWinnerName>},
        {"getJackpotWinnerId", luaMethod<&SpecialOffers::getJackpotWinnerId>},
        {"getJackpotWinnerTimestamp", luaMethod<&SpecialOffers::getJackpotWinnerTimestamp>},
        {"getJackpotWinnerRewardValue", luaMethod<&SpecialOffers::getJackpotWinnerRewardValue>},
        {"getMonetizerName", luaMethod<&SpecialOffers::getMonetizerName>},
        {"getMonetizerDescription", luaMethod<&SpecialOffers::getMonetizerDescription>},
        {"getMonetizerGuideline", luaMethod<&SpecialOffers::getMonetizerGuideline>},
        {"getMonetizerCrystalsReward", luaMethod<&SpecialOffers::getMonetizerCrystalsReward>},
        {"getBuildingsBuildingUID", luaMethod<&SpecialOffers::getBuildingsBuildingUID>},
        {"getBuildingsBuildingLevel", luaMethod<&SpecialOffers::getBuildingsBuildingLevel>},
        {"getBuildingsDiscountPercent", luaMethod<&SpecialOffers::getBuildingsDiscountPercent>},
        {"cancelOffer", luaMethod<&SpecialOffers::cancelOffer>},
        {"isAdSee", luaMethod<&SpecialOffers::isAdSee>},
        {"setAdSee", luaMethod<&SpecialOffers::setAdSee>},
        {"getOfferKey", luaMethod<&SpecialOffers::getOfferKey>},
    });
}

void exportKindConstants() {
    luaExportConstants("SpecialOffers", {
        {"SOT_CRYSTALS_DISCOUNT", SpecialOffers::SOT_CRYSTALS_DISCOUNT},
        {"SOT_CONSTRUCTOR", SpecialOffers::SOT_CONSTRUCTOR},
        {"SOT_WHELL_OF_FORTUNE", SpecialOffers::SOT_WHELL_OF_FORTUNE},
        {"SOT_MONETIZER", SpecialOffers::SOT_MONETIZER},
        {"SOT_BUILDINGS", SpecialOffers::SOT_BUILDINGS},
        {"SOT_END", SpecialOffers::SOT_END},
        {"PT_ON_CRYSTALS", SpecialOffers::PT_ON_CRYSTALS},
        {"PT_INN_APP_PURCHASE", SpecialOffers::PT_INN_APP_PURCHASE},
        {"PT_FOR_SHARING", SpecialOffers::PT_FOR_SHARING},
        {"PT_FREE_GIFT", SpecialOffers::PT_FREE_GIFT},
        {"PT_END", SpecialOffers::PT_END},
        {"DBT_DEFAULT", SpecialOffers::DBT_DEFAULT},
        {"DBT_RAMADAN", SpecialOffers::DBT_RAMADAN},
        {"DBT_END", SpecialOffers::DBT_END},
    });
}

void exportRewardConstants() {
    luaExportConstants("SpecialOffers", {
        {"fatWithVideo", SpecialOffers::fatWithVideo},
        {"fatFree", SpecialOffers::fatFree},
        {"fatWithForceVideo", SpecialOffers::fatWithForceVideo},
        {"numFortuneApplyType", SpecialOffers::numFortuneApplyType},
        {"satBuildAdd", SpecialOffers::satBuildAdd},
        {"satBuildUpgrade", SpecialOffers::satBuildUpgrade},
        {"satRemoveGarbage", SpecialOffers::satRemoveGarbage},
        {"satModuleAdd", SpecialOffers::satModuleAdd},
        {"satModuleUpdate", SpecialOffers::satModuleUpdate},
        {"satAntimatterAdd", SpecialOffers::satAntimatterAdd},
        {"satCrystalsAdd", SpecialOffers::satCrystalsAdd},
        {"satReinforcementAdd", SpecialOffers::satReinforcementAdd},
        {"satSetResourcesCount", SpecialOffers::satSetResourcesCount},
        {"satEnabledOrExtendPremiumAdvisor", SpecialOffers::satEnabledOrExtendPremiumAdvisor},
        {"satStarShipAdd", SpecialOffers::satStarShipAdd},
        {"satStarShipUpgrade", SpecialOffers::satStarShipUpgrade},
        {"satUnitUpgrade", SpecialOffers::satUnitUpgrade},
        {"satError", SpecialOffers::satError},
        {"satCrystalsJeckpotAdd", SpecialOffers::satCrystalsJeckpotAdd},
        {"numSyncActionTypes", SpecialOffers::numSyncActionTypes},
    });
}

}  // namespace special_offers_export
