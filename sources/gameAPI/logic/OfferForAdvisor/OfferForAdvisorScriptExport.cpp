/*
 * Publishes OfferForAdvisor to the Lua scripts, with its pacing calls, the configured numbers and
 * the prompt kinds. The scripts decide when to ask and show; the C++ object keeps the timers.
 */
#include "sources/gameAPI/logic/OfferForAdvisor/OfferForAdvisorScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace offer_for_advisor_export {

void exportAll() {
    using gameAPI::OfferForAdvisor;
    // The strings are the names scripts call, so they must stay as spelled, "getResoucesPercent"
    // included. Saving, loading and direct access to a countdown are not offered to scripts.
    luaExportClass<OfferForAdvisor>({
        {"isActive", luaMethod<&OfferForAdvisor::isActive>},
        {"setCountdown", luaMethod<&OfferForAdvisor::setCountdown>},
        {"clearCountdowns", luaMethod<&OfferForAdvisor::clearCountdowns>},
        {"setNeedShow", luaMethod<&OfferForAdvisor::setNeedShow>},
        {"getNeedShow", luaMethod<&OfferForAdvisor::getNeedShow>},
        {"isEnabled", luaMethod<&OfferForAdvisor::isEnabled>},
        {"getMinePercent", luaMethod<&OfferForAdvisor::getMinePercent>},
        {"getResoucesPercent", luaMethod<&OfferForAdvisor::getResoucesPercent>},
        {"getOnScreenTime", luaMethod<&OfferForAdvisor::getOnScreenTime>},
    });
    // Taken from the enum itself, so the numbers scripts pass as a kind match the indexes that
    // isActive and setCountdown check.
    luaExportConstants("OfferForAdvisor", {
                                              {"oatUnits", OfferForAdvisor::oatUnits},
                                              {"oatDron", OfferForAdvisor::oatDron},
                                              {"oatResouces", OfferForAdvisor::oatResouces},
                                              {"oatMine", OfferForAdvisor::oatMine},
                                              {"numOfferForAdvisorTypes", OfferForAdvisor::numOfferForAdvisorTypes},
                                          });
}

}  // namespace offer_for_advisor_export
