#pragma once

// A script state with the engine's own interface registered, over temporary storage roots and the modules that
// files and property lists need; script errors fail the test.
#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/lua/luaZevEngineExport.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "tests/support/engine_rig.h"

class EngineScriptRig : public support::EngineRig {
protected:
    EngineScriptRig() : EngineRig({.through = "plist::init", .storage = true, .storageFolders = {"data/scripts"}}) {}
    void SetUp() override {
        EngineRig::SetUp();
        luaZevEngineExport::registerAll();
        luaZev::create([](const char* message) { ADD_FAILURE() << message; });
    }
    void TearDown() override {
        luaZev::destroy();
        EngineRig::TearDown();
    }
    static lua_State* L() { return luaZev::getLuaState(); }
    // Runs a chunk; false (and a failure) when it raises an error.
    static bool run(const std::string& code) {
        if (luaL_loadstring(L(), code.c_str()) != 0 || lua_pcall(L(), 0, 0, 0) != 0) {
            ADD_FAILURE() << lua_tostring(L(), -1);
            lua_pop(L(), 1);
            return false;
        }
        return true;
    }
    // The value of an expression as text ("<error>" when it raises one).
    static std::string eval(const std::string& expression) {
        const int top = lua_gettop(L());
        std::string result = "<error>";
        if (luaL_loadstring(L(), ("return tostring(" + expression + ")").c_str()) == 0 && lua_pcall(L(), 0, 1, 0) == 0)
            result = lua_tostring(L(), -1);
        lua_settop(L(), top);
        return result;
    }
};
