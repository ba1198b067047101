#pragma once

// A loaded star base with the game's script interface registered, for the tests of one model object seen from
// scripts: a chunk runs with the object in a global of its own and answers its one result as text.

#include <lua.hpp>

#include <string>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevConvert.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/support/lua/lua_script.h"
#include "tests/support/model_scripts/model_interface.h"

namespace star_base_test {

class ScriptObjectTest : public StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        support::registerModelInterface();
    }

    // Runs the chunk with the object as the global `name` (a handle of the script class `metatable`).
    template <class T>
    static std::string runWith(T* object, const char* metatable, const char* name, const char* chunk) {
        lua_State* L = luaZev::getLuaState();
        luaPushObject(L, object, metatable);
        lua_setglobal(L, name);
        return support::evalLuaChunk(L, chunk);
    }
};

}  // namespace star_base_test
