/*
 * Publishes a mixed group of platform services to the scripts: performance scores, local
 * notifications, full-screen control, Game Center, string case conversion and the video status
 * constants. These are mostly direct bindings to engine functions, with small local functions
 * where the answer is fixed or a guard is needed. The three export functions do not depend on each
 * other.
 */
#include <cstdlib>
#include <cstring>

#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/game_center.h"
#include "ZEVEngine/native/common/notification.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/exports/luaZevServiceExports.h"
#include "ZEVEngine/native/tools/performance_tester.h"
#include "ZEVEngine/native/tools/simple_string.h"

namespace {

// Fixed answers bound under several script names: isDebugTest is true, while isAndroidApp and
// isWebApp are false.
bool always() { return true; }
bool never() { return false; }
// The binding takes a function's address, so the constant needs a function around it.
const char* engineGsAppVersion() { return account_new::kVersion; }

// Ends the process for testing crash reports, when the developer's aids are switched on.
void doCrash() {
    if (std::strcmp(settings::get(settings::siDeveloperTools), "1") != 0) {
        ZEV_LOG_WARNING("doCrash is a developer's aid and is switched off\n");
        return;
    }
    // Logged first, because abort does not return and runs neither destructors nor atexit
    // handlers.
    ZEV_LOG_ERROR("doCrash: ending the process on request\n");
    std::abort();
}

}  // namespace

namespace engine_export {

void exportPerformanceAndNotifications() {
    luaExportFunctions({
        {"performance_tester_getMemoryScore", luaFunction<&performance_tester::getMemoryScore>},
        {"performance_tester_getCpuScore", luaFunction<&performance_tester::getCpuScore>},
        {"notification_scheduleLocalNotification", luaFunction<&platform::scheduleLocalNotification>},
        {"notification_cancelLocalNotification", luaFunction<&notification::cancelLocalNotification>},
        {"notification_cancelAllLocalNotifications", luaFunction<&notification::cancelAllLocalNotifications>},
    });
}

void exportVideoConstants() {
    // The values are literals, not taken from an engine enum, so they must be kept in step by
    // hand. Statuses run from 0 to 5 and numStatuses is one past the last; a new status takes 6
    // and moves numStatuses to 7. Scripts have to use the spelling sStoped as it stands here.
    luaExportConstants("video", {{"sNotExist", 0},
                                 {"sInitial", 1},
                                 {"sOpened", 2},
                                 {"sPlaying", 3},
                                 {"sPaused", 4},
                                 {"sStoped", 5},
                                 {"numStatuses", 6}});
}

void exportPlatform() {
    luaExportFunctions({
        {"isDebugTest", luaFunction<&always>},
        {"isAndroidApp", luaFunction<&never>},
        {"isWebApp", luaFunction<&never>},
        {"isFullScreen", luaFunction<&platform::isFullScreen>},
        {"setFullScreen", luaFunction<&platform::setFullScreen>},
        {"doCrash", luaFunction<&doCrash>},
        {"engine_getEngineGsAppVersion", luaFunction<&engineGsAppVersion>},
        {"GameCenter_login", luaFunction<&game_center::login>},
        {"GameCenter_isLoggedIn", luaFunction<&game_center::isLoggedIn>},
        {"GameCenter_showAchievemntsUI", luaFunction<&game_center::showAchievemntsUI>},
        {"GameCenter_getPlayerName", luaFunction<&game_center::getPlayerName>},
        {"tools_stringToLower", luaFunction<&simple_string_impl::toLower>},
        {"tools_stringToUpper", luaFunction<&simple_string_impl::toUpper>},
    });
}

}  // namespace engine_export
