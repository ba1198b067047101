#pragma once

// The scripts of the model's callback tables: a handler table, the scripts' GUICallbackCenter and resource
// loader, each of which records every call it hears as "name arg ...", and at a planned call ends an object
// through the operation the scripts use for it (a building's removeSelf, a garbage's removeInstantly, a
// decoration's sell) or ends the current base, while the C++ frames that made the call still hold theirs.
// A scene can stand new objects through the scripts too.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorScene.h"
#include "sources/gameAPI/logic/decoration/Decoration.h"
#include "sources/gameAPI/logic/garbage/Garbage.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "tests/support/lua/lua_script.h"

namespace ending_script {

// The user actions queued when the scripts' last end of an object was done, its own action included: those
// queued after them came after the end.
inline int& actionsAtEnd() {
    static int count = 0;
    return count;
}

// Ends the base object with the UID as the scripts would; nothing for an unknown UID.
inline int endObjectFromScript(lua_State* L) {
    const auto uid = static_cast<int32_t>(luaL_checkinteger(L, 1));
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (!base) return 0;
    if (gameAPI::Building* building = base->getBuildingByUID(uid)) {
        building->removeSelf();
    } else if (gameAPI::Garbage* garbage = base->getGarbageByUID(uid)) {
        garbage->removeInstantly();
    } else if (gameAPI::Decoration* decoration = base->getDecorationByUID(uid)) {
        decoration->sell();
    }
    actionsAtEnd() = gameAPI::protocol::getBatch().items_size();
    return 0;
}

// The base the scripts ended last, as it was right after the end: a frame's end may free it since, so only its
// address is kept, for comparing.
struct EndedBase {
    const void* address = nullptr;
    bool ended = false;
};
inline EndedBase& endedBase() {
    static EndedBase base;
    return base;
}

// Ends the current base as the scripts would: "replace" enters the kept own base in its place, anything else
// releases it.
inline int endBaseFromScript(lua_State* L) {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (std::string(luaL_checkstring(L, 1)) == "replace") {
        gameAPI::profile::requestOwnStarBase(false);
    } else {
        gameAPI::profile::releaseStarBase();
    }
    endedBase() = {base, base && base->hasEnded()};
    return 0;
}

// Loads the scripts into the current state; answers the registry reference of the handler table.
inline int install() {
    lua_State* L = luaZev::getLuaState();
    lua_register(L, "endObject", endObjectFromScript);
    lua_register(L, "endBase", endBaseFromScript);
    // hear(name, ...) records "name arg ..." and, at the first call of a planned name, ends the planned
    // object: plan[name] is a UID, "own" for the call's first argument, or "release"/"replace" for the base.
    const char* code =
        "heard = {}\n"
        "plan = {}\n"
        "function hear(name, ...)\n"
        "  local line = name\n"
        "  for _, v in ipairs({...}) do line = line .. ' ' .. tostring(v) end\n"
        "  heard[#heard + 1] = line\n"
        "  local target = plan[name]\n"
        "  if target == nil then return end\n"
        "  plan[name] = nil\n"
        "  if target == 'own' then target = select(1, ...) end\n"
        "  ended = target\n"
        "  if target == 'release' or target == 'replace' then endBase(target) else endObject(target) end\n"
        "end\n"
        "local function hearing(withSelf)\n"
        "  return setmetatable({}, {__index = function(t, name)\n"
        "    if withSelf then return function(self, ...) hear(name, ...) end end\n"
        "    return function(...) hear(name, ...) end\n"
        "  end})\n"
        "end\n"
        "handler = hearing(true)\n"
        "GUICallbackCenter = hearing(false)\n"
        "lua_resource_loader = setmetatable({}, {__index = function(t, name)\n"
        "  return function(...) hear(name, ...) return true end end})\n"
        "function stand(uid) hear('stand', uid) end\n";
    EXPECT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    lua_getglobal(L, "handler");
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// A scene that stands each new building, garbage pile and decoration by telling the scripts "stand" first, as
// the scene objects' establish callbacks do; editor_scene::remove() takes it away.
inline void installScene() {
    editor_scene::Scene scene;
    scene.standBuilding = [](gameAPI::Building* building) {
        callLuaProc(nullptr, "stand", building->getUID());
        return !building->hasEnded();
    };
    scene.standMapObject = [](const BaseMapObject& object) {
        callLuaProc(nullptr, "stand", object.uid);
        return !object.model->hasEnded();
    };
    editor_scene::install(scene);
}

// Plans the end of the object (a UID, "own", "release" or "replace") at the first call of `name`, in place of
// any earlier plan.
inline void plan(const std::string& name, const std::string& target) {
    endedBase() = {};
    actionsAtEnd() = 0;
    const bool word = target == "own" || target == "release" || target == "replace";
    const std::string chunk = "ended = nil; plan = {['" + name + "'] = " + (word ? "'" + target + "'" : target) + "}";
    ASSERT_EQ(luaL_dostring(luaZev::getLuaState(), chunk.c_str()), 0);
}

// The plan was carried out.
inline bool planDone() {
    lua_State* L = luaZev::getLuaState();
    luaL_dostring(L, "return next(plan) == nil");
    const bool done = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return done;
}

// The UID of the object the plan ended; 0 for none or the base.
inline int32_t endedUID() {
    lua_State* L = luaZev::getLuaState();
    luaL_dostring(L, "return tonumber(ended) or 0");
    const auto uid = static_cast<int32_t>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return uid;
}

// The lines heard so far; taking them clears the record.
inline std::vector<std::string> heard() { return support::takeHeard(luaZev::getLuaState()); }

// The lines heard after the first call of `name`.
inline std::vector<std::string> after(const std::vector<std::string>& lines, const std::string& name) {
    auto at = lines.begin();
    while (at != lines.end() && at->rfind(name, 0) != 0) ++at;
    return at == lines.end() ? std::vector<std::string>{} : std::vector<std::string>(at + 1, lines.end());
}

// The lines after the first call of `name` that tell of the object with the UID (their first argument), save
// the notification of its own end: after its end an object is told of no more.
inline std::vector<std::string> toldOfAfter(const std::vector<std::string>& lines, const std::string& name,
                                            int32_t uid) {
    std::vector<std::string> told;
    const std::string text = std::to_string(uid);
    for (const std::string& line : after(lines, name)) {
        std::istringstream words(line);
        std::string call;
        std::string first;
        words >> call >> first;
        const bool endNotice = call == "onBuildingExpired" || call == "onGarbageRemoved" || call == "onDecorationSold";
        if (first == text && !endNotice) told.push_back(line);
    }
    return told;
}

inline int32_t count(const std::vector<std::string>& lines, const std::string& prefix) {
    int32_t n = 0;
    for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0;
    return n;
}

}  // namespace ending_script
