// The session's script functions against the test game server: what each request sends or refuses, and the
// one-time push registration.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/game/gameExport.h"
#include "sources/root/root.h"
#include "tests/sources/gameAPI/profile/session_rig.h"

namespace {

using session_test::kOwnerEnter;
using support::GameServer;
namespace builder = support::profile_builder;

int gPushRegistrations = 0;
bool recordPushRegistration(platform::DeviceTokenCallback) {
    ++gPushRegistrations;
    return true;
}

class SessionScriptTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        gameAPI::profile::init();
        events.listen({EVENT_STAR_BASE_READY});
        game_export::registerAll();
        luaZev::create([](const char* message) { ADD_FAILURE() << message; });
    }
    void TearDown() override {
        vary::clearQueue(root::kRootQueue);
        luaZev::destroy();
        SessionRig::TearDown();
    }
    static std::string eval(const std::string& code) {
        lua_State* L = luaZev::getLuaState();
        const int top = lua_gettop(L);
        std::string result = "<error>";
        if (luaL_dostring(L, ("return tostring(" + code + ")").c_str()) == 0)
            result = lua_tostring(L, -1);
        else
            ADD_FAILURE() << code << ": " << lua_tostring(L, -1);
        lua_settop(L, top);
        return result;
    }
};

TEST_F(SessionScriptTest, AWarAttackWithoutABaseIdSendsOnlyTheStarPort) {
    ASSERT_NE(enterOwnBase(builder::sampleOwnBase()), nullptr);
    const std::string path = "proto_gs_api/corporation_war_v2_attack/preview";
    server.setAnswer(path, GameServer::failure(404, "NotFound", "no war"));
    EXPECT_EQ(eval("requestStarBaseForWarAttack(-1, 9)"), "true");
    ASSERT_TRUE(pumpUntil([&] { return requestsTo(path).size() == 1; }));
    const support::RecordedRequest sent = requestsTo(path)[0];
    EXPECT_TRUE(sent.arg("star_port_build_id"));
    EXPECT_FALSE(sent.arg("star_base_id"));
}

TEST_F(SessionScriptTest, RefusedRequestsAnswerFalseAndSendNothing) {
    ASSERT_NE(enterOwnBase(builder::sampleOwnBase()), nullptr);
    const size_t before = server.requests().size();
    EXPECT_EQ(eval("requestStarBaseForRevenge(0)"), "false");
    asserts.take();
    EXPECT_EQ(eval("requestGuestStarBase('')"), "false");
    asserts.take();
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(SessionScriptTest, TheOwnBaseWhileOneIsInFlightIsRefused) {
    server.setAnswer(kOwnerEnter, GameServer::failure(500, "Internal", "down"));
    server.setBehaviour(kOwnerEnter, support::Behaviour::hang);
    EXPECT_EQ(eval("requestOwnStarBase(false)"), "true");
    EXPECT_EQ(eval("requestOwnStarBase(false)"), "false");
    asserts.take();
    server.setBehaviour(kOwnerEnter, support::Behaviour::answer);
    server.releaseHangs();
    ASSERT_TRUE(pumpUntil([] { return !gameAPI::profile::isStarBaseRequesting(); }));
    EXPECT_EQ(requestsTo(kOwnerEnter).size(), 1u);
}

TEST_F(SessionScriptTest, PushRegistrationIsAskedOncePerRun) {
    gPushRegistrations = 0;
    platform::setRegisterForRemoteNotificationsCallback(&recordPushRegistration);
    lua_State* L = luaZev::getLuaState();
    ASSERT_EQ(luaL_dostring(L, "tools_registerForPushNotifications() tools_registerForPushNotifications()"), 0);
    EXPECT_EQ(gPushRegistrations, 1);
}

}  // namespace
