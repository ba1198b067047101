/*
 * Holds back maintenance and under-attack notices from the server until resources have finished
 * loading, then passes them to the script table GUICallbackCenter. onEvent records what happened
 * in two flags and an owned property list, and deliver checks after each recorded event whether a
 * notice can go out. An error that arrives after loading is therefore delivered at once, an
 * earlier one waits.
 */
#include "sources/tools/server_error_checker.h"

#include <vector>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/lua/luaZevRaw.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/encoding/base64.h"
#include "sources/gameAPI/game_errors.h"
#include "sources/gameAPI/game_events.h"
#include "sources/tools/lua_support/plist_to_lua.h"

namespace {

bool gResourcesLoaded = false;
bool gUnderAttack = false;
// Owned here and freed through releaseMaintenanceInfo; null means no maintenance notice is
// waiting.
plist::Element* gMaintenanceInfo = nullptr;

void releaseMaintenanceInfo() {
    if (gMaintenanceInfo) plist::releaseElement(gMaintenanceInfo);
    gMaintenanceInfo = nullptr;
}

// The answer bytes are a Base64 property list; anything else changes nothing.
void takeMaintenanceInfo(const GSProtocol::Response& response) {
    if (!response.data || response.dataSize == 0) return;
    // Padded Base64 comes in groups of four characters: 8 bytes pass, 10 are refused.
    if (response.dataSize % 4 != 0) {
        ZEV_LOG_ERROR("Maintenance answer of %u bytes is no Base64 text, ignored\n", response.dataSize);
        return;
    }
    // Decoding shrinks the text to three quarters at most, 8 characters to 6 bytes, so a buffer of
    // the input's size is enough.
    std::vector<uint8_t> decoded(response.dataSize);
    const uint32_t size = base64::decode(reinterpret_cast<const char*>(response.data), response.dataSize,
                                         decoded.data(), static_cast<uint32_t>(decoded.size()));
    if (size == 0) return;
    plist::Element* info = plist::loadFromMemory(decoded.data(), size, nullptr);
    if (!info) return;
    // The old list is released only once the new one has loaded, so a broken answer leaves an
    // earlier notice in place.
    releaseMaintenanceInfo();
    gMaintenanceInfo = info;
}

// The handler is looked up inside protected calls: the table is the script's, its __index too.
void callGUICallbackCenter(const char* name, plist::Element* info) {
    lua_State* L = luaZev::getLuaState();
    // Without a Lua state or a handler of that name the call is skipped, and deliver still counts
    // the notice as handled.
    if (!L || !hasLuaProc("GUICallbackCenter", name)) return;
    const int top = lua_gettop(L);
    luaZevDetail::pushNamedCall(L, "GUICallbackCenter", name);
    luaRawGetGlobal(L, "GUICallbackCenter");
    // The base count without info; the converted property list raises it to 4.
    int numArgs = 3;
    if (info) {
        pushPlistToLua(L, plist::Elem(info));
        ++numArgs;
    }
    if (callLuaProtected(L, numArgs, 0) != 0) ZEV_LOG_WARNING("%s %s\n", name, lua_tostring(L, -1));
    // Drops whatever the call left, including an error message, which is why the message is logged
    // first.
    lua_settop(L, top);
}

// Maintenance goes first. Clearing gResourcesLoaded makes the next notice wait for another
// finished loading; an attack flag set at the same time survives the maintenance branch and waits
// as well.
void deliver() {
    if (gMaintenanceInfo && gResourcesLoaded) {
        callGUICallbackCenter("onServerMaintenace", gMaintenanceInfo);
        // Released only after the call, which reads the list to build the script's table.
        releaseMaintenanceInfo();
        gResourcesLoaded = false;
    } else if (gResourcesLoaded && gUnderAttack) {
        callGUICallbackCenter("onStarBaseUnderAttack", nullptr);
        gResourcesLoaded = false;
        gUnderAttack = false;
    }
}

}  // namespace

namespace server_error_checker {

void init() {
    gResourcesLoaded = false;
    gUnderAttack = false;
    event::subscribeHandler(EVENT_GS_REQUEST_ERROR, &onEvent);
    event::subscribeHandler(EVENT_RESOURCES_LOADING_FINISHED, &onEvent);
    event::subscribeHandler(EVENT_GAME_SHUTDOWN, &onEvent);
}

// Frees a notice that was never delivered; gUnderAttack is reset by the next init.
void shutdown() {
    gResourcesLoaded = false;
    releaseMaintenanceInfo();
    event::unsubscribeHandler(EVENT_GS_REQUEST_ERROR, &onEvent);
    event::unsubscribeHandler(EVENT_RESOURCES_LOADING_FINISHED, &onEvent);
    event::unsubscribeHandler(EVENT_GAME_SHUTDOWN, &onEvent);
}

void onEvent(unsigned char event, void* data) {
    switch (event) {
        case EVENT_RESOURCES_LOADING_FINISHED:
            gResourcesLoaded = true;
            break;
        case EVENT_GAME_SHUTDOWN:
            gResourcesLoaded = false;
            gUnderAttack = false;
            releaseMaintenanceInfo();
            // Returns past deliver, so no script is called during game shutdown.
            return;
        case EVENT_GS_REQUEST_ERROR: {
            // The data pointer is read as a Response for this event alone.
            const auto* response = static_cast<const GSProtocol::Response*>(data);
            if (!response) break;
            if (response->errorCode == game_errors::kErrorMaintenance || response->errorCode == game_errors::kErrorMaintenanceLong)
                takeMaintenanceInfo(*response);
            else if (response->errorCode == game_errors::kErrorUnderAttack)
                gUnderAttack = true;
            break;
        }
        default:
            return;
    }
    deliver();
}

}  // namespace server_error_checker
