/*
 * Publishes the archive and rating functions of perf_manager to Lua, along with the level
 * constants. Scripts can list, query and open archives through this table, while starting or
 * cancelling a download is not among its rows.
 */
#include "sources/gameplay/perf_manager/perf_managerScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameplay/perf_manager/perf_manager.h"

namespace perf_manager_export {

namespace {

// Wraps the constant in a function so that it can be a table row. Scripts get the same name
// onDownloadComplete compares with when it sets the starter byte.
const char* getStartedContentName() { return perf_manager::kStarterContent; }

}  // namespace

// The strings are the names scripts call, so renaming a C++ function is harmless while changing a
// string breaks its callers.
void exportFunctions() {
    luaExportFunctions({
        {"perf_manager_getMemLevel", luaFunction<&perf_manager::getMemLevel>},
        {"perf_manager_getPerfLevel", luaFunction<&perf_manager::getPerfLevel>},
        {"perf_manager_getLevel", luaFunction<&perf_manager::getLevel>},
        {"perf_manager_getZipNameForCurrentConfiguration",
         luaFunction<&perf_manager::getZipNameForCurrentConfiguration>},
        {"perf_manager_getZipNameForCommonConfiguration", luaFunction<&perf_manager::getZipNameForCommonConfiguration>},
        {"perf_manager_hasZip", luaFunction<&perf_manager::hasZip>},
        {"perf_manager_wantZip", luaFunction<&perf_manager::wantZip>},
        {"perf_manager_wantZipSize", luaFunction<&perf_manager::wantZipSize>},
        {"perf_manager_needDownload", luaFunction<&perf_manager::needDownload>},
        {"perf_manager_queryContent", luaFunction<&perf_manager::queryContent>},
        {"perf_manager_queryContentSize", luaFunction<&perf_manager::queryContentSize>},
        {"perf_manager_openZipIfNotOpen", luaFunction<&perf_manager::openZipIfNotOpen>},
        {"perf_manager_getStartedContentName", luaFunction<&getStartedContentName>},
        {"perf_manager_clearZipSizeQueue", luaFunction<&perf_manager::clearZipSizeQueue>},
    });
}

// The values come from the Level enum, so scripts can compare them directly with the level
// getters; the unrated value, 3, has no constant here.
void exportConstants() {
    luaExportConstants("PerfLevel", {{"low", perf_manager::lLow}, {"med", perf_manager::lMedium},
                                     {"high", perf_manager::lHigh}});
}

}  // namespace perf_manager_export
