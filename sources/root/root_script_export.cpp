/*
 * Binds a table of global script names to C++ functions in one call. The mail functions and the
 * texture cache reset are bound directly, while the others go through small local adapters that
 * forward to the platform or the sound manager, or return a constant.
 */
#include "sources/root/root_script_export.h"

#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "ZEVEngine/native/media/sound/SoundManager.h"
#include "sources/root/root.h"

namespace {

// Turns null into an empty string, so the analytics call gets four non-null pointers.
const char* orEmpty(const char* text) { return text ? text : ""; }

// This platform has no quit hook: nothing happens.
void exitGame() { platform::exitApplication(); }
bool isSoundSystemValid() { return SoundManager::isValid(); }
bool isUseTopBarForWebVersion() { return false; }
void logFirebaseEvent(const char* category, const char* action, const char* label, const char* value) {
    platform::trackAnalyticsEvent(orEmpty(category), orEmpty(action), orEmpty(label), orEmpty(value));
}

}  // namespace

namespace root {

void exportScriptFunctions() {
    // Scripts depend on the quoted names; the C++ functions behind them can be renamed freely.
    luaExportFunctions({
        {"sendSupportEmail", luaFunction<&sendSupportEmail>},
        {"sendCorporationReportEmail", luaFunction<&sendCorporationReportEmail>},
        {"root_exit", luaFunction<&exitGame>},
        {"root_isSoundSystemValid", luaFunction<&isSoundSystemValid>},
        {"root_isUseTopBarForWebVersion", luaFunction<&isUseTopBarForWebVersion>},
        {"root_resetTextureCache", luaFunction<&root::resetTextureCache>},
        {"root_logFirebaseEvent", luaFunction<&logFirebaseEvent>},
    });
}

}  // namespace root
