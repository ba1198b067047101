#pragma once

// A script state with the engine's own interface registered, over temporary storage roots and the modules that
// files and property lists need; script errors fail the test.
#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/app/engine_script_exports.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "tests/support/engine_rig.h"

namespace engine_script {

inline lua_State* state() { return luaZev::getLuaState(); }

// Runs a chunk; false (and a failure) when it raises an error.
inline bool run(const std::string& code) {
    if (luaL_loadstring(state(), code.c_str()) != 0 || lua_pcall(state(), 0, 0, 0) != 0) {
        ADD_FAILURE() << lua_tostring(state(), -1);
        lua_pop(state(), 1);
        return false;
    }
    return true;
}

// The value of an expression as text ("<error>" when it raises one).
inline std::string eval(const std::string& expression) {
    const int top = lua_gettop(state());
    std::string result = "<error>";
    if (luaL_loadstring(state(), ("return tostring(" + expression + ")").c_str()) == 0 &&
        lua_pcall(state(), 0, 1, 0) == 0)
        result = lua_tostring(state(), -1);
    lua_settop(state(), top);
    return result;
}

// The engine's interface registered once, then a state whose script errors fail the test.
inline void createState() {
    luaZevEngineExport::registerAll();
    luaZev::create([](const char* message) { ADD_FAILURE() << message; });
}

}  // namespace engine_script

class EngineScriptRig : public support::EngineRig {
protected:
    EngineScriptRig() : EngineRig({.through = "plist::init", .storage = true, .storageFolders = {"data/scripts"}}) {}
    void SetUp() override {
        EngineRig::SetUp();
        engine_script::createState();
    }
    void TearDown() override {
        luaZev::destroy();
        EngineRig::TearDown();
    }
    static lua_State* L() { return engine_script::state(); }
    static bool run(const std::string& code) { return engine_script::run(code); }
    static std::string eval(const std::string& expression) { return engine_script::eval(expression); }
};
