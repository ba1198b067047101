#pragma once

// A real script state with a handler table that records every call it hears as "name arg arg ...".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/gameAPI/GameAPIEventHandler.h"

namespace star_base_test {

class ScriptHandler {
public:
    ScriptHandler() {
        luaZev::create(nullptr);
        lua_State* L = luaZev::getLuaState();
        const char* code =
            "heard = {}\n"
            "local handler = {}\n"
            "setmetatable(handler, {__index = function(t, name)\n"
            "  return function(self, ...)\n"
            "    local line = name\n"
            "    for _, v in ipairs({...}) do line = line .. ' ' .. tostring(v) end\n"
            "    heard[#heard + 1] = line\n"
            "  end\n"
            "end})\n"
            "return handler\n";
        EXPECT_EQ(luaL_dostring(L, code), 0);
        mRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~ScriptHandler() { luaZev::destroy(); }
    ScriptHandler(const ScriptHandler&) = delete;
    ScriptHandler& operator=(const ScriptHandler&) = delete;

    // A listener for a star base (the base owns it).
    GameAPIEventHandler* makeListener() const {
        auto* listener = new GameAPIEventHandler();
        listener->setLuaRef(mRef);
        return listener;
    }

    // Gives the handler its own function for one call name in place of the recording (a chunk answering it).
    void define(const char* name, const char* function) const {
        lua_State* L = luaZev::getLuaState();
        ASSERT_EQ(luaL_dostring(L, function), 0);
        lua_rawgeti(L, LUA_REGISTRYINDEX, mRef);
        lua_pushvalue(L, -2);
        lua_setfield(L, -2, name);
        lua_pop(L, 2);
    }

    // The calls heard so far, oldest first; taking them clears the record.
    std::vector<std::string> take() {
        lua_State* L = luaZev::getLuaState();
        std::vector<std::string> lines;
        lua_getglobal(L, "heard");
        const int count = static_cast<int>(lua_objlen(L, -1));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L, -1, i);
            lines.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        luaL_dostring(L, "heard = {}");
        return lines;
    }

private:
    int mRef = -1;
};

}  // namespace star_base_test
