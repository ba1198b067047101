#pragma once

// A script state with the game's whole interface registered, over a star-base rig (sample documents, action
// channel, driven clock); script errors fail the test. Reference lists of the interface's names.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/root/root.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace game_script {

// The methods of a registered class, in table order ("__gc" included).
inline std::vector<std::string> methodsOf(const std::string& cls) {
    std::vector<std::string> names;
    const LuaRegList& classes = luaZev::getClassesList();
    for (int i = 0; i < classes.size(); ++i) {
        if (cls != classes[i].name) continue;
        const auto* methods = &static_cast<const LuaClassExport*>(classes[i].payload)->methods;
        for (const luaL_Reg* reg = methods->getRegs(); reg->name; ++reg) names.push_back(reg->name);
    }
    return names;
}

// The run of `names.size()` entries of a list that starts at the first entry named names[0].
inline std::vector<std::string> runOf(const LuaRegList& list, const std::vector<std::string>& names) {
    std::vector<std::string> run;
    for (int i = 0; i < list.size() && !names.empty(); ++i) {
        if (names[0] != list[i].name) continue;
        for (int j = i; j < list.size() && run.size() < names.size(); ++j) run.push_back(list[j].name);
        break;
    }
    return run;
}

}  // namespace game_script

template <class Rig>
class GameScriptRig : public Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        ASSERT_TRUE(root::testing::runStep("client_export::registerAll"));
        luaZev::create([](const char* message) { ADD_FAILURE() << message; });
        this->asserts.take();
    }
    void TearDown() override {
        luaZev::destroy();
        Rig::TearDown();
    }
    static lua_State* L() { return luaZev::getLuaState(); }
    static bool run(const std::string& code) {
        if (luaL_dostring(L(), code.c_str()) == 0) return true;
        ADD_FAILURE() << lua_tostring(L(), -1);
        lua_pop(L(), 1);
        return false;
    }
    // The value of an expression as text ("<error>" when it raises one).
    static std::string eval(const std::string& expression) {
        const int top = lua_gettop(L());
        std::string result = "<error>";
        if (luaL_dostring(L(), ("return tostring(" + expression + ")").c_str()) == 0) result = lua_tostring(L(), -1);
        else ADD_FAILURE() << expression << ": " << lua_tostring(L(), -1);
        lua_settop(L(), top);
        return result;
    }
};

using GameScriptTest = GameScriptRig<star_base_test::StarBaseTest>;
