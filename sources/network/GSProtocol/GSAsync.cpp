#include "sources/network/GSProtocol/GSAsync.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "ZEVEngine/native/lua/exports/luaZevServiceExports.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

constexpr uint32_t kQueueTimeout = 7;
constexpr int32_t kQueueAttempts = 2;
constexpr size_t kMaxHandlerName = 31;
constexpr const char* kAllowedPrefix = "proto_gs_api/";
// What one argument holds besides its key and value: the list's item and its two texts.
constexpr size_t kArgBytes = 64;

struct Pending {
    GSAsync::Callback callback;
    GSRequest* handle;
    size_t scriptBytes;  // what a script's request holds on the script memory account
};

GSQueue* gQueue = nullptr;
std::vector<Pending> gPendingRequests;
std::string gLuaHandlerName;
// The scripts' argument list and its bytes on the script memory account, until cleared.
KeyValues gScriptArgs;
luaScriptMemory::Charge gScriptArgsMemory;
// The copies of the arguments and the paths the scripts' pending requests hold, until they are answered.
luaScriptMemory::Charge gScriptRequestsMemory;

// Only the game server's own API, relative to its base address: a script never picks another host.
bool isAllowedPath(const char* path) {
    if (!path) return false;
    if (*path == '/') ++path;
    return std::strncmp(path, kAllowedPrefix, std::strlen(kAllowedPrefix)) == 0 && !std::strstr(path, "://") &&
           !std::strstr(path, "..");
}

std::string handleText(const GSRequest* handle) {
    char text[32];
    std::snprintf(text, sizeof(text), "%ld", static_cast<long>(reinterpret_cast<intptr_t>(handle)));
    return text;
}

void setLuaHandlerName(const char* name) {
    const std::string text = name ? name : "";
    ZEV_ASSERT(text.size() <= kMaxHandlerName && "!*p");
    gLuaHandlerName = text.substr(0, kMaxHandlerName);
}

// Frees the items as well (a cleared list keeps them for reuse), so that the room given back is free.
void clearArgs() {
    gScriptArgs = KeyValues();
    gScriptArgsMemory.giveBack();
}

// The list belongs to the scripts of one state: what the scripts of a closed state left in it is dropped.
void dropArgsOfClosedState() {
    if (gScriptArgsMemory.getBytes() && !gScriptArgsMemory.isHeldBy(luaZev::getLuaState())) clearArgs();
}

// An argument the list keeps holds its bytes on the script memory account with the list; refused, it is not added.
void addArg(const char* key, const void* value, size_t length, const char* what) {
    dropArgsOfClosedState();
    if (!key) key = "";
    const size_t bytes = gScriptArgsMemory.getBytes() + kArgBytes + std::strlen(key) + length;
    if (length > UINT32_MAX || !luaScriptMemory::holdForScript(gScriptArgsMemory, bytes, what)) return;
    addKeyValueData(gScriptArgs, key, value, static_cast<uint32_t>(length));
}

void addArgString(const char* key, const std::string& value) {
    addArg(key, value.data(), value.size(), "GSAsync_addArgString");
}

void addArgInt(const char* key, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                              static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    addArg(key, bytes, sizeof(bytes), "GSAsync_addArgInt");
}

// A pending request holds two copies of the arguments (its envelope and its send buffer) and its path on the script
// memory account until it is answered; refused, nothing is sent.
std::string scriptMakeRequest(const char* path, bool useGameQueue) {
    dropArgsOfClosedState();
    const size_t before = gScriptRequestsMemory.getBytes();
    const size_t bytes = 2 * gScriptArgsMemory.getBytes() + (path ? std::strlen(path) : 0);
    if (!luaScriptMemory::holdForScript(gScriptRequestsMemory, before + bytes, "GSAsync_makeRequest")) return "0";
    GSRequest* handle = GSAsync::makeRequest(path, gScriptArgs, &GSAsync::onScriptRequestFinished, useGameQueue);
    if (!handle) {
        luaScriptMemory::holdForScript(gScriptRequestsMemory, before, "GSAsync_makeRequest");
        return "0";
    }
    for (Pending& pending : gPendingRequests)
        if (pending.handle == handle) pending.scriptBytes = bytes;
    return handleText(handle);
}

void scriptCancelRequest(const char* handle) {
    if (!handle) return;
    GSAsync::cancelRequest(reinterpret_cast<GSRequest*>(static_cast<intptr_t>(std::strtoll(handle, nullptr, 10))));
}

}  // namespace

namespace GSAsync {

bool init() {
    gPendingRequests.clear();
    gPendingRequests.reserve(kMaxPendingRequests);
    gQueue = GSProtocol::createQueue(kMaxPendingRequests, false, kQueueTimeout, kQueueAttempts, false);
    if (!gQueue) {
        ZEV_ASSERT(!"gQueue != 0");
        ZEV_LOG_ERROR("Invalid GSQueue returned when tried to add queue!\n");
        return false;
    }
    event::subscribeHandler(EVENT_GS_REQUEST_FINISHED, &onEvent);
    return true;
}

void shutdown() {
    event::unsubscribeHandler(EVENT_GS_REQUEST_FINISHED, &onEvent);
    if (gQueue) GSProtocol::removeQueue(gQueue);
    gQueue = nullptr;
    gPendingRequests.clear();
    gScriptRequestsMemory.giveBack();
    clearArgs();
}

GSRequest* makeRequest(const char* path, const KeyValues& args, Callback callback, bool useGameQueue) {
    if (!isAllowedPath(path)) {
        ZEV_LOG_ERROR("Script request to '%s' is refused: only '%s' paths of the game server are allowed\n",
                      path ? path : "null", kAllowedPrefix);
        return nullptr;
    }
    if (gPendingRequests.size() >= kMaxPendingRequests) {
        ZEV_ASSERT(!"canAdd()");
        return nullptr;
    }
    GSQueue* queue = useGameQueue ? gameAPI::profile::getGameAPIQueue() : gQueue;
    if (!queue) return nullptr;
    GSRequest* handle = gameAPI::protocol::makeRequest(path, args, queue);
    if (handle) gPendingRequests.push_back({callback, handle, 0});
    return handle;
}

void cancelRequest(GSRequest* handle) {
    for (const Pending& pending : gPendingRequests) {
        if (pending.handle != handle) continue;
        GSProtocol::cancelRequest(handle);
        return;
    }
}

void onEvent(unsigned char event, void* data) {
    if (event != EVENT_GS_REQUEST_FINISHED || !data) return;
    const auto& response = *static_cast<const GSProtocol::Response*>(data);
    for (size_t i = 0; i < gPendingRequests.size(); ++i) {
        if (gPendingRequests[i].handle != response.request) continue;
        const Pending pending = gPendingRequests[i];
        gPendingRequests[i] = gPendingRequests.back();
        gPendingRequests.pop_back();
        if (pending.scriptBytes) {
            const size_t held = gScriptRequestsMemory.getBytes();
            const size_t left = held > pending.scriptBytes ? held - pending.scriptBytes : 0;
            luaScriptMemory::holdForScript(gScriptRequestsMemory, left, "GSAsync_makeRequest");
        }
        if (pending.callback) pending.callback(response);
        return;
    }
}

void onScriptRequestFinished(const GSProtocol::Response& response) {
    if (gLuaHandlerName.empty()) return;
    ScriptResponse handle;
    handle.response = &response;
    handle.info = engine_export::lendTree(response.info);
    callLuaProc(nullptr, gLuaHandlerName.c_str(), handleText(response.request), &handle);
    engine_export::endLoan(handle.info);
}

void exportScriptFunctions() {
    luaExportFunctions({
        {"GSAsync_setLuaHandlerName", luaFunction<&setLuaHandlerName>},
        {"GSAsync_clearArgs", luaFunction<&clearArgs>},
        {"GSAsync_addArgString", luaFunction<&addArgString>},
        {"GSAsync_addArgInt", luaFunction<&addArgInt>},
        {"GSAsync_makeRequest", luaFunction<&scriptMakeRequest>},
        {"GSAsync_cancelRequest", luaFunction<&scriptCancelRequest>},
    });
}

}  // namespace GSAsync
