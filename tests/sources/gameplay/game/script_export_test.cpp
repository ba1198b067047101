// The game session's script interface: its names in registration order, and a scripted action made and sent
// from a real script state.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameAPI/protocol/proto/user_actions.pb.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/star_base_mode.h"
#include "sources/gameplay/game/gameExport.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/engine_rig.h"

namespace {

class ScriptExportTest : public support::EngineRig {
protected:
    ScriptExportTest() : EngineRig({.through = "luaZev::init", .storage = true}) {
        platform::setGetDeviceInfoCallback(&support::rigDeviceInfo);
        // The account's define request is refused at once instead of leaving the machine.
        settings::set(settings::siDefineServiceHost, "127.0.0.1:1");
    }
    void SetUp() override {
        EngineRig::SetUp();
        startupAsserts.clear();
        game_export::registerAll();
    }
    void TearDown() override {
        // Lets the refused define request end before the engine stops.
        pumpFor(std::chrono::milliseconds(200));
        EngineRig::TearDown();
        platform::resetCallbacks();
        settings::resetAll();
    }
};

TEST_F(ScriptExportTest, AScriptMakesAndSendsAnAction) {
    gameAPI::protocol::init();
    gameAPI::protocol::start(gameAPI::modeOwn, 12);
    luaZev::create(nullptr);
    lua_State* L = luaZev::getLuaState();
    const char* code =
        "local action = createProtocolAction('ui_action')\n"
        "action:addParamString('event', 'onUpgradeComplete')\n"
        "action:addParamInt('uid', 50)\n"
        "action:addParamBool('seen', true)\n"
        "return action:go()\n";
    ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    EXPECT_EQ(lua_gettop(L), 0) << "sending answers nothing";
    const KeyValues& batch = gameAPI::protocol::getBatch();
    ASSERT_EQ(batch.items_size(), 1);
    game_logic::user_actions::StarBaseUserAction action;
    ASSERT_TRUE(action.ParseFromString(batch.items(0).value()));
    EXPECT_EQ(action.name(), "ui_action");
    EXPECT_EQ(action.action_index(), 12u);
    ASSERT_EQ(action.args_size(), 3);
    EXPECT_EQ(action.args(0).string_value(), "onUpgradeComplete");
    EXPECT_EQ(action.args(1).int_value(), 50);
    EXPECT_TRUE(action.args(2).bool_value());
    luaZev::destroy();
    gameAPI::protocol::shutdown();
}

}  // namespace
