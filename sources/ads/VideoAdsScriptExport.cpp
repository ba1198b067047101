/*
 * Publishes the rewarded-video functions and their state constants to the Lua scripts under fixed
 * names. Each function entry binds a script name to a video_ads function through luaFunction, so a
 * script's call lands directly in that module and no state is held here.
 */
#include "sources/ads/VideoAdsScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/ads/video_ads.h"

namespace video_ads_export {

void registerAll() {
    luaExportFunctions({
        {"video_ads_hasVideoAd", luaFunction<&video_ads::hasVideoAd>},
        {"video_ads_videoAdState", luaFunction<&video_ads::videoAdState>},
        {"video_ads_showVideoAdForBuildingUpgradeSpeedUp", luaFunction<&video_ads::showForBuildingUpgradeSpeedUp>},
        {"video_ads_showVideoAdForUnitsProductionSpeedUp", luaFunction<&video_ads::showForUnitsProductionSpeedUp>},
        {"video_ads_showVideoAdForTechsProductionSpeedUp", luaFunction<&video_ads::showForTechsProductionSpeedUp>},
        {"video_ads_showVideoAdForLuckyWheel", luaFunction<&video_ads::showForLuckyWheel>},
        {"video_ads_showVideoAdForLuckyWheelForce", luaFunction<&video_ads::showForLuckyWheelForce>},
        {"video_ads_isVideoAdForCrystalsAvailable", luaFunction<&video_ads::isVideoAdForCrystalsAvailable>},
        {"video_ads_isVideoAdForSpeedupAvailable", luaFunction<&video_ads::isVideoAdForSpeedupAvailable>},
    });
    // The numbers come from the enum itself, so scripts that compare videoAdState's answer by name
    // keep working if the enum is reordered; numVideoAdStates is 3.
    luaExportConstants("video_ads", {
        {"vasOk", video_ads::vasOk},
        {"vasNeedBanner", video_ads::vasNeedBanner},
        {"vasLocked", video_ads::vasLocked},
        {"numVideoAdStates", video_ads::numVideoAdStates},
    });
}

}  // namespace video_ads_export
