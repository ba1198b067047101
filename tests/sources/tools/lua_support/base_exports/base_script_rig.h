#pragma once

// A real script state over a loaded fixture base with the game's script interface registered; scripts are
// run as text and answer their results as text.

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameplay/game/gameExport.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace base_script_test {

using namespace star_base_test;
using Strings = std::vector<std::string>;

class BaseScriptTest : public StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        game_export::registerAll();
        luaZev::create(nullptr);
        L = luaZev::getLuaState();
        ASSERT_EQ(luaL_dostring(L, "function Vec2(x, y) return {x = x, y = y} end"), 0);
    }
    void TearDown() override {
        luaZev::destroy();
        StarBaseTest::TearDown();
    }

    // Sets the global `name` to the object pushed as the script class `scriptClass`.
    template <class T>
    void setGlobal(const char* name, T* object, const std::string& scriptClass) {
        luaPushObject(L, object, ("luaL_" + scriptClass).c_str());
        lua_setglobal(L, name);
    }

    // Runs the chunk; answers its results as text joined by ",", or "error: " and the message.
    std::string run(const std::string& chunk) {
        lua_settop(L, 0);
        if (luaL_dostring(L, chunk.c_str()) != 0) {
            const std::string message = std::string("error: ") + lua_tostring(L, -1);
            lua_settop(L, 0);
            return message;
        }
        std::string results;
        const int count = lua_gettop(L);
        for (int i = 1; i <= count; ++i) {
            lua_getglobal(L, "tostring");
            lua_pushvalue(L, i);
            lua_call(L, 1, 1);
            if (i > 1) results += ",";
            results += lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        lua_settop(L, 0);
        return results;
    }

    // Gives the base a listener whose handler records every call as "name arg arg ..." in the global "heard";
    // `own` is a chunk answering a table of handlers that take the place of the recording for their names.
    void listen(StarBase* base, const char* own = "return {}") {
        const std::string code = std::string("heard = {}\nlocal own = (function() ") + own +
                                 " end)()\n"
                                 "return setmetatable(own, {__index = function(t, name)\n"
                                 "  return function(self, ...)\n"
                                 "    local line = name\n"
                                 "    for _, v in ipairs({...}) do line = line .. ' ' .. tostring(v) end\n"
                                 "    heard[#heard + 1] = line\n"
                                 "  end\n"
                                 "end})\n";
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0);
        auto* listener = new GameAPIEventHandler();
        listener->setLuaRef(luaL_ref(L, LUA_REGISTRYINDEX));
        base->setListener(listener);
    }
    // The handler calls heard since the last take.
    Strings heard() {
        const std::string lines = run("local t = heard heard = {} return table.concat(t, '|')");
        Strings calls;
        for (size_t start = 0; start < lines.size();) {
            const size_t end = std::min(lines.find('|', start), lines.size());
            calls.push_back(lines.substr(start, end - start));
            start = end + 1;
        }
        return calls;
    }
    // Steps the started base by whole seconds on the driven clock, as queue 10 does.
    void step(StarBase* base, int32_t seconds) {
        for (int32_t i = 0; i < seconds; ++i) {
            mClock.advanceMs(1000);
            base->update(1.0f);
        }
    }

    void halfSecond(StarBase* base) {
        mClock.advanceMs(500);
        base->update(0.5f);
    }

    lua_State* L = nullptr;
};

}  // namespace base_script_test
