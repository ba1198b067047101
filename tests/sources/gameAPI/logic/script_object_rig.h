#pragma once

// A loaded star base with the game's script interface registered, for the tests of one model object seen from
// scripts: a chunk runs with the object in a global of its own and answers its one result as text.

#include <lua.hpp>

#include <string>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevConvert.h"
#include "sources/gameplay/game/gameExport.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {

class ScriptObjectTest : public StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        game_export::registerAll();
    }

    // Runs the chunk with the object as the global `name` (a handle of the script class `metatable`).
    template <class T>
    static std::string runWith(T* object, const char* metatable, const char* name, const char* chunk) {
        lua_State* L = luaZev::getLuaState();
        luaPushObject(L, object, metatable);
        lua_setglobal(L, name);
        if (luaL_dostring(L, chunk) != 0) {
            const std::string error = std::string("error: ") + lua_tostring(L, -1);
            lua_settop(L, 0);
            return error;
        }
        lua_getglobal(L, "tostring");
        lua_insert(L, -2);
        lua_call(L, 1, 1);
        const std::string result = lua_tostring(L, -1);
        lua_settop(L, 0);
        return result;
    }
};

}  // namespace star_base_test
