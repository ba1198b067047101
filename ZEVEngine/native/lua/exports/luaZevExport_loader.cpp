/*
 * Publishes the resource loader to the scripts: constants for resource types and states, and
 * functions that request, process, cancel and query loading. All but two entries bind the loader's
 * own functions directly; processResourcesAsync and cancelAsyncProcess go through local wrappers.
 * No state is kept here, so the order of requests and processing is a matter between the scripts
 * and the loader.
 */
#include "ZEVEngine/native/common/resource_loader.h"
#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"

namespace {

namespace rl = resource_loader;

// Fixes the script signature as no arguments and no result. The rl:: prefix is needed in both
// wrappers: without it each would call itself endlessly.
void cancelAsyncProcess() { rl::cancelAsyncProcess(); }
void processResourcesAsync() { rl::processResourcesAsync(); }

}  // namespace

namespace engine_export {

void exportResourceLoader() {
    luaExportConstants("resource_loader", {{"rtAtlas", rl::rtAtlas},
                                           {"rtMaterial", rl::rtMaterial},
                                           {"rtSound", rl::rtSound},
                                           {"rtModel", rl::rtModel},
                                           {"rtAnimation", rl::rtAnimation},
                                           {"numResourceTypes", rl::numResourceTypes},
                                           {"rsLoaded", rl::rsLoaded},
                                           {"rsUnloaded", rl::rsUnloaded},
                                           {"rsNumStates", rl::rsNumStates}});
    luaExportFunctions({
        {"resource_loader_wantLoaded", luaFunction<&rl::wantLoaded>},
        {"resource_loader_processResourcesAsync", luaFunction<&processResourcesAsync>},
        {"resource_loader_processResourcesBlocking", luaFunction<&rl::processResourcesBlocking>},
        {"resource_loader_wantAllUnloaded", luaFunction<&rl::wantAllUnloaded>},
        {"resource_loader_cancelAsyncProcess", luaFunction<&cancelAsyncProcess>},
        {"resource_loader_getResourceState", luaFunction<&rl::getResourceState>},
        {"resource_loader_loadInstantly", luaFunction<&rl::loadInstantly>},
        {"resource_loader_unloadInstantly", luaFunction<&rl::unloadInstantly>},
    });
}

}  // namespace engine_export
