// Errors without a dialog reach the scripts only once a scene has loaded: maintenance with its property list,
// and the base under attack, each exactly once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/encoding/base64.h"
#include "sources/gameAPI/game_events.h"
#include "sources/tools/server_error_checker.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/engine_rig.h"

namespace {

// Fires server error answers and scene-load events at the error checker and reads back what the
// script handlers were told. SetUp puts a GUICallbackCenter table into a fresh Lua state, whose
// methods append a line to the global list heard. Each test then posts an error with postError,
// ends a scene load with resourcesLoaded and compares the joined list. Nothing may show up before
// the load event, so the order of these calls is what the tests are about.
class ServerErrorCheckerTest : public support::EngineRig {
protected:
    ServerErrorCheckerTest() : EngineRig({.through = "luaZev::init", .storage = true}) {
        // googletest runs the constructor before SetUp, so the callback and the setting are in
        // place before EngineRig::SetUp runs.
        platform::setGetDeviceInfoCallback(&support::rigDeviceInfo);
        // The account's define request is refused at once instead of leaving the machine.
        settings::set(settings::siDefineServiceHost, "127.0.0.1:1");
    }

    void SetUp() override {
        EngineRig::SetUp();
        startupAsserts.clear();
        // No error callback is passed: the last test raises a script error on purpose and looks
        // for it in the log.
        luaZev::create(nullptr);
        // The method names must match those the checker looks up, so keep their spelling.
        // Appending keeps order and repeats visible, and info.title shows that the property list
        // arrived as a table.
        const char* code =
            "heard = {}\n"
            "GUICallbackCenter = {}\n"
            "function GUICallbackCenter:onServerMaintenace(info) heard[#heard + 1] = 'maintenance ' .. info.title end\n"
            "function GUICallbackCenter:onStarBaseUnderAttack() heard[#heard + 1] = 'attack' end\n";
        ASSERT_EQ(luaL_dostring(luaZev::getLuaState(), code), 0);
        server_error_checker::init();
    }
    void TearDown() override {
        // The checker goes before the script state it reports to.
        server_error_checker::shutdown();
        luaZev::destroy();
        // Lets the refused define request end before the engine stops.
        pumpFor(std::chrono::milliseconds(200));
        EngineRig::TearDown();
        platform::resetCallbacks();
        settings::resetAll();
    }

    // The response and its data live only until this call returns, while delivery waits for a
    // later event. Whatever the checker needs then must be taken out during the fire.
    static void postError(int32_t code, const std::string& data = "") {
        GSProtocol::Response response(nullptr, nullptr, "", 0);
        response.errorCode = code;
        response.data = reinterpret_cast<const uint8_t*>(data.data());
        response.dataSize = static_cast<uint32_t>(data.size());
        event::fire(EVENT_GS_REQUEST_ERROR, &response);
    }
    static void resourcesLoaded() {
        uint8_t cancelled = 0;
        event::fire(EVENT_RESOURCES_LOADING_FINISHED, &cancelled);
    }
    static std::string heard() {
        lua_State* L = luaZev::getLuaState();
        luaL_dostring(L, "return table.concat(heard, ';')");
        // Copied before the pop, because Lua guarantees the pointer only while the value is on the
        // stack.
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
    static std::string base64Of(const std::string& bytes) {
        // The buffer gets the length computed beforehand and is then cut to the count that encode
        // returns.
        std::string text(base64::getEncodedLength(static_cast<uint32_t>(bytes.size())), '\0');
        text.resize(base64::encode(bytes.data(), static_cast<uint32_t>(bytes.size()), text.data(),
                                   static_cast<uint32_t>(text.size())));
        return text;
    }
};

TEST_F(ServerErrorCheckerTest, MaintenanceReachesTheScriptsOnceAfterTheNextSceneLoad) {
    const std::string info =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>title</key><string>back at 6</string></dict></plist>";
    postError(503, base64Of(info));
    EXPECT_EQ(heard(), "") << "held until a scene has loaded";
    resourcesLoaded();
    EXPECT_EQ(heard(), "maintenance back at 6");
    resourcesLoaded();
    // Another load follows this answer, so a notice wrongly held for it would appear in the list.
    postError(4110, "not base64 !!");
    resourcesLoaded();
    EXPECT_EQ(heard(), "maintenance back at 6") << "once, and an unreadable answer changes nothing";
}

TEST_F(ServerErrorCheckerTest, UnderAttackIsToldOnceAndAGameShutdownForgetsIt) {
    postError(4100);
    // The shutdown drops the held notice but not the listening: the same error posted afterwards
    // is still delivered.
    event::fire(EVENT_GAME_SHUTDOWN, nullptr);
    resourcesLoaded();
    EXPECT_EQ(heard(), "");
    postError(4100);
    resourcesLoaded();
    resourcesLoaded();
    EXPECT_EQ(heard(), "attack");
}

// The handlers' table is the script's: a lookup that raises is logged inside the protected call.
TEST_F(ServerErrorCheckerTest, AHandlerLookupThatRaisesIsLogged) {
    // The handler is set to nil first, since Lua consults __index only for absent keys.
    ASSERT_EQ(luaL_dostring(luaZev::getLuaState(), "GUICallbackCenter.onStarBaseUnderAttack = nil "
                                                   "setmetatable(GUICallbackCenter, {__index = function(_, key) "
                                                   "error('no ' .. key) end})"),
              0);
    postError(4100);
    // Capture starts after the error is posted because the lookup happens at delivery, within the
    // load event.
    logCapture.start();
    resourcesLoaded();
    EXPECT_THAT(logCapture.take(), ::testing::HasSubstr("no onStarBaseUnderAttack"));
    EXPECT_EQ(heard(), "");
}

}  // namespace
