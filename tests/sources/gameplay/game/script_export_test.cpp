// The game session's script interface: its names in registration order, and a scripted action made and sent
// from a real script state.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "ZEVEngine/native/common/settings.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/protocol/proto/user_actions.pb.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameplay/game/gameExport.h"
#include "sources/gameplay/game/game_script_export.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/engine_rig.h"

namespace {

std::vector<std::string> namesOf(const LuaRegList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.size(); ++i) names.push_back(list[i].name);
    return names;
}

std::vector<std::string> tail(const std::vector<std::string>& names, size_t count) {
    return count > names.size() ? names : std::vector<std::string>(names.end() - count, names.end());
}

class ScriptExportTest : public support::EngineRig {
protected:
    ScriptExportTest() : EngineRig({.through = "luaZev::init", .storage = true}) {
        platform::setGetDeviceInfoCallback(&session_test::sessionDeviceInfo);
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

TEST_F(ScriptExportTest, TheGameNamesComeInTheirOrder) {
    const std::vector<std::string> functions = {
        "requestOwnStarBase",        "requestGuestStarBase",       "requestStarBaseForAttack",
        "requestStarBaseForReplay",  "requestStarBaseForRevenge",  "gameShutdown",
        "gameUpdate",                "gameStartListenInput",       "profile_isStarBaseRequesting",
        "protocol_resetNoActionTime", "protocol_disableActions",   "protocol_sendActionsForced",
        "root_openURL",              "root_isFirstGameLaunch",     "root_isNewGameSession",
        "root_canUseFacebookForLogin", "resourceLoader_startAsync",  "sendSupportEmail",
        "sendCorporationReportEmail", "root_exit",                 "root_isSoundSystemValid",
        "root_isUseTopBarForWebVersion", "root_resetTextureCache", "root_logFirebaseEvent",
        "game_saveProfile",          "game_setCanReceiveDownloadSize", "big_request_loader_query",
        "big_request_loader_refresh", "big_request_loader_refresh_temporary", "big_request_loader_setUrl",
        "big_request_loader_clear",  "startPurchase",              "getPurchaseItemName",
        "rotationToIntRange",        "tools_getServerTime",        "tools_parseConfigTimeStr",
        "GSAsync_setLuaHandlerName", "GSAsync_clearArgs",          "GSAsync_addArgString",
        "GSAsync_addArgInt",         "GSAsync_makeRequest",        "GSAsync_cancelRequest",
        "accMigration_obtainKey",    "accMigration_checkKeyOnServer", "accMigration_perform",
        "coupons_useKey",
        "TextureMode_need2xUI",
        "TextureMode_canUse05x",
    };
    EXPECT_EQ(tail(namesOf(luaZev::getFuncsList()), functions.size()), functions);
    EXPECT_EQ(tail(namesOf(luaZev::getClassesList()), 1), std::vector<std::string>{"protocol_Action"});
    game_export::registerAll();
    EXPECT_EQ(tail(namesOf(luaZev::getFuncsList()), functions.size()), functions) << "registered once";
}

TEST_F(ScriptExportTest, AScriptMakesAndSendsAnAction) {
    gameAPI::protocol::init();
    gameAPI::protocol::start(gameAPI::StarBase::modeOwn, 12);
    luaZev::create(nullptr);
    lua_State* L = luaZev::getLuaState();
    const char* code =
        "local action = protocol_Action:new('ui_action')\n"
        "action:addParamString('event', 'onUpgradeComplete')\n"
        "action:addParamInt('uid', 50)\n"
        "action:addParamBool('seen', true)\n"
        "return action:go()\n";
    ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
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
