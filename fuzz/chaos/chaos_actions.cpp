#include "fuzz/chaos/chaos_actions.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "fuzz/chaos/chaos_client.h"
#include "fuzz/chaos/chaos_invariants.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"

namespace chaos {

namespace {

// Ends the object as a script ends its own: the scene object the table stands for (its `object`), or the table
// itself, by the first end verb it has.
constexpr const char* kEndOwn = R"(
local self = ...
local target = self
if type(self) == "table" and rawget(self, "object") ~= nil then target = rawget(self, "object") end
for _, verb in ipairs({ "removeSelf", "remove", "destroy", "end" }) do
    local found, method = pcall(function() return target[verb] end)
    if found and type(method) == "function" then
        method(target)
        return
    end
end
)";

// Error codes a failed request reports: opponent gone and another device online (both release the session),
// session expired, and a transfer that failed without an answer.
constexpr int32_t kErrorCodes[] = {404, 4200, 667, -101};

struct Armed {
    bool armed = false;
    bool running = false;
    uint32_t callsLeft = 0;
    Action action = Action::endOwnObject;
    uint8_t argument = 0;
};
Armed gArmed;

// A kind first, then one of its objects: the few objects of a rare kind (a template, a material the scripts hold)
// are chosen as often as the many sprites.
void endLiveObject(uint8_t argument) {
    const auto same = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
    std::vector<const char*> kinds;
    for (size_t i = 0; i < lifetime::liveCount(); ++i) {
        const char* kind = lifetime::liveKindAt(i);
        if (std::none_of(kinds.begin(), kinds.end(), [&](const char* known) { return same(known, kind); }))
            kinds.push_back(kind);
    }
    if (kinds.empty()) return;
    const char* kind = kinds[argument % kinds.size()];
    size_t ofKind = 0;
    for (size_t i = 0; i < lifetime::liveCount(); ++i) ofKind += same(lifetime::liveKindAt(i), kind);
    size_t pick = (argument / kinds.size()) % ofKind;
    for (size_t i = 0; i < lifetime::liveCount(); ++i) {
        if (!same(lifetime::liveKindAt(i), kind) || pick-- > 0) continue;
        lifetime::endLiveAt(i);
        return;
    }
}

void endOwnObject(lua_State* L, int ref, uint8_t argument) {
    if (ref <= 0) {
        endLiveObject(argument);
        return;
    }
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    if (luaL_loadstring(L, kEndOwn) == 0) {
        lua_pushvalue(L, top + 1);
        lua_pcall(L, 1, 0, 0);
    }
    lua_settop(L, top);
}

void networkError(uint8_t argument) {
    GSProtocol::Response response(nullptr, nullptr, "", -1);
    response.status = GSProtocol::Response::sFailed;
    response.errorCode = kErrorCodes[argument % std::size(kErrorCodes)];
    response.errorName = "";
    response.errorMessage = "";
    event::fire(EVENT_GS_REQUEST_ERROR, &response);
}

void run(lua_State* L, int ref, Action action, uint8_t argument) {
    switch (action) {
        case Action::endOwnObject: endOwnObject(L, ref, argument); break;
        case Action::endLiveObject: endLiveObject(argument); break;
        case Action::releaseBase: gameAPI::profile::releaseStarBase(); break;
        case Action::replaceBase:
            // A second request while one is in flight is the session's own refusal.
            if (!gameAPI::profile::isStarBaseRequesting()) gameAPI::profile::requestOwnStarBase(false);
            break;
        case Action::networkError: networkError(argument); break;
        case Action::stopServer: stopServer(); break;
        case Action::restartServer:
            stopServer();
            startServer();
            break;
        case Action::count: break;
    }
}

void onCall(lua_State* L, const char*, const char*, int ref) {
    if (!gArmed.armed || gArmed.running) return;
    if (gArmed.callsLeft > 0) {
        --gArmed.callsLeft;
        return;
    }
    gArmed.armed = false;
    gArmed.running = true;
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    const std::vector<int32_t> before = baseObjectUids();
    run(L, ref, gArmed.action, gArmed.argument);
    // What left the same base meanwhile may be named by no action queued from now on.
    if (base && gameAPI::profile::getStarBase() == base) {
        const std::vector<int32_t> after = baseObjectUids();
        std::vector<int32_t> left;
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(left));
        for (int32_t uid : left) noteLeftBase(uid);
    }
    gArmed.running = false;
}

}  // namespace

void installActions() { script_call_observer::install({&onCall}); }

void arm(uint32_t after, uint8_t action, uint8_t argument) {
    gArmed.armed = true;
    gArmed.callsLeft = after;
    gArmed.action = static_cast<Action>(action % static_cast<uint8_t>(Action::count));
    gArmed.argument = argument;
}

void disarm() { gArmed.armed = false; }

}  // namespace chaos
