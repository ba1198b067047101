/*
 * Makes gameAPI::SpecialOffers usable from Lua scripts. A single call to exportClass() registers
 * the class with a table that pairs the name a script uses with the C++ member function that
 * answers it. The class name that scripts see is set by ZEV_LUA_CLASS in the header, which has to
 * be visible here before the registration is instantiated. No state is kept in this code: a
 * script's call goes to the SpecialOffers object it holds, and that object serves one kind of
 * offer.
 */
#include "sources/gameAPI/logic/SpecialOffers/SpecialOffersScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace special_offers_export {

using gameAPI::SpecialOffers;

// The strings are the contract with the scripts. A C++ method can be renamed freely as long as its
// string stays, but a changed or removed string breaks the scripts that call it, and the compiler
// cannot notice that.
void exportClass() {
    // Each method is passed as a template argument, so a misspelt or deleted one stops the build,
    // and an overloaded one would be ambiguous here. To give scripts another method, add a pair to
    // this table; declaring it in SpecialOffers is not enough.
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

}  // namespace special_offers_export
