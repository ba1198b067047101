// The session's script functions against the test game server: what each request sends or refuses, and the
// one-time push registration.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/game/game.h"
#include "sources/gameplay/game/gameExport.h"
#include "tests/sources/gameAPI/profile/session_rig.h"

namespace {

using session_test::kOwnerEnter;
using support::GameServer;
namespace builder = support::profile_builder;

// Counts how often the game asks the platform to register for notifications. It outlives a single
// test, so the test using it sets it back to zero first.
int gPushRegistrations = 0;
// Ignores the token callback and reports success, so the script side sees an accepted registration
// for which no device token ever arrives.
bool recordPushRegistration(platform::DeviceTokenCallback) {
    ++gPushRegistrations;
    return true;
}

// The script functions are registered before the Lua state is created. Teardown undoes setup in
// reverse: what waits in the root queue is dropped and the Lua state destroyed before the session
// rig ends.
class SessionScriptTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        gameAPI::session::start();
        events.listen({EVENT_STAR_BASE_READY});
        game_export::registerAll();
        // Messages reported by the script layer become test failures, so an error inside a script
        // cannot pass unnoticed.
        luaZev::create([](const char* message) { ADD_FAILURE() << message; });
    }
    void TearDown() override {
        vary::clearQueue(game_queues::kRootQueue);
        luaZev::destroy();
        SessionRig::TearDown();
    }
    // Runs one expression in the live script state and returns its value as text, so a boolean is
    // compared as "true" or "false". The expression must yield a value: tostring called with no
    // argument raises an error, which fails the test and returns "<error>".
    static std::string eval(const std::string& code) {
        lua_State* L = luaZev::getLuaState();
        const int top = lua_gettop(L);
        std::string result = "<error>";
        if (luaL_dostring(L, ("return tostring(" + code + ")").c_str()) == 0)
            result = lua_tostring(L, -1);
        else
            ADD_FAILURE() << code << ": " << lua_tostring(L, -1);
        // Drops the result or the error message, whichever was pushed. The text was already copied
        // into a std::string, so popping the Lua value does not invalidate it.
        lua_settop(L, top);
        return result;
    }
};

TEST_F(SessionScriptTest, AWarAttackWithoutABaseIdSendsOnlyTheStarPort) {
    ASSERT_NE(enterOwnBase(builder::sampleOwnBase()), nullptr);
    const std::string path = "proto_gs_api/corporation_war_v2_attack/preview";
    // Only the request matters here, so a refusal is answer enough and no attack base has to be
    // built.
    server.setAnswer(path, GameServer::failure(404, "NotFound", "no war"));
    EXPECT_EQ(eval("requestStarBaseForWarAttack(-1, 9)"), "true");
    ASSERT_TRUE(pumpUntil([&] { return requestsTo(path).size() == 1; }));
    const support::RecordedRequest sent = requestsTo(path)[0];
    EXPECT_TRUE(sent.arg("star_port_build_id"));
    EXPECT_FALSE(sent.arg("star_base_id"));
}

TEST_F(SessionScriptTest, RefusedRequestsAnswerFalseAndSendNothing) {
    ASSERT_NE(enterOwnBase(builder::sampleOwnBase()), nullptr);
    // Counted after the own base is entered, because entering it sends requests of its own.
    const size_t before = server.requests().size();
    EXPECT_EQ(eval("requestStarBaseForRevenge(0)"), "false");
    asserts.take();
    EXPECT_EQ(eval("requestGuestStarBase('')"), "false");
    asserts.take();
    // Gives a request that was wrongly started time to reach the server; comparing the counts at
    // once could miss it.
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(SessionScriptTest, TheOwnBaseWhileOneIsInFlightIsRefused) {
    server.setAnswer(kOwnerEnter, GameServer::failure(500, "Internal", "down"));
    // Holding the answer back keeps the first request in flight, which is the state the second
    // call must meet.
    server.setBehaviour(kOwnerEnter, support::Behaviour::hang);
    EXPECT_EQ(eval("requestOwnStarBase(false)"), "true");
    EXPECT_EQ(eval("requestOwnStarBase(false)"), "false");
    asserts.take();
    server.setBehaviour(kOwnerEnter, support::Behaviour::answer);
    server.releaseHangs();
    ASSERT_TRUE(pumpUntil([] { return !gameAPI::profile::isStarBaseRequesting(); }));
    // The second call was neither sent nor kept for later: after the first has ended, the server
    // has still seen a single request.
    EXPECT_EQ(requestsTo(kOwnerEnter).size(), 1u);
}

// Each preview keeps what its request asked for through the build of its answer, with one release of the base it
// replaces: the attack start that follows carries the preview's arguments, and a war preview waits for the
// scripts instead of starting the battle when its countdown ends.
TEST_F(SessionScriptTest, EachPreviewStartsItsAttackWithItsOwnArguments) {
    // An empty optional means the start request must not carry that argument at all, which differs
    // from carrying an empty one.
    struct Case {
        const char* what;
        const char* request;
        const char* path;
        std::optional<std::string> playerId;
        std::optional<std::string> starBaseId;
        std::string starPort;
        bool startsByItself;
    };
    // Gives the four bytes of the number as they lie in memory, the form in which the ids are
    // sent. On a little-endian machine bytes(7) is 07 00 00 00.
    const auto bytes = [](int32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
    const Case cases[] = {
        {"revenge", "requestStarBaseForRevenge(5)", "proto_gs_api/star_base/revenge", std::nullopt, std::nullopt,
         bytes(7), true},
        {"war", "requestStarBaseForWarAttack(3, 9)", "proto_gs_api/corporation_war_v2_attack", std::nullopt,
         bytes(6), bytes(7), false},
        {"debug", "dev_requestStarBaseForAttack('player-0002', 0)", "proto_gs_api/star_base/attack_debug",
         "player-0002", std::nullopt, bytes(12), true},
    };
    builder::ProfileData own = builder::sampleOwnBase();
    // The debug request names group index 0 of the own base, so its start must carry this id, 12,
    // and not the 7 passed to requestAttackStart.
    own.add_debug_units_attack_groups()->set_group_id(12);
    builder::ProfileData attack = builder::answerForMode(gameAPI::modeAttack);
    attack.set_player_id("player-0002");
    attack.mutable_attack_mode_data()->set_timer_enabled(true);
    // Only the base at index 6 is selected. The war request asks with 3, so an expected
    // star_base_id of 6 shows that the value comes from the answer and not from the script's
    // argument.
    for (int32_t index = 0; index < 10; ++index) {
        auto* warBase = attack.mutable_attack_mode_data()->add_war_star_bases();
        warBase->set_destroy_percent(0);
        warBase->set_selected(index == 6);
    }
    events.listen({EVENT_STAR_BASE_RELEASED});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Releases the base left by the previous case before the events are cleared, so that
        // release is not counted in this case.
        gameAPI::profile::releaseStarBase();
        events.clear();
        ASSERT_NE(enterOwnBase(own), nullptr);
        server.setAnswer(std::string(c.path) + "/preview", GameServer::success(builder::serialise(attack)));
        server.setAnswer(std::string(c.path) + "/enter", GameServer::success(""));
        // Entering the own base has already raised the ready event. Without this second clearing,
        // the wait below would end at once on the old event.
        events.clear();
        EXPECT_EQ(eval(c.request), "true");
        event::unsubscribeHandler(EVENT_STAR_BASE_READY, &game::onEvent);  // the game object is not under test
        ASSERT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
        EXPECT_EQ(events.count(EVENT_STAR_BASE_RELEASED), 1u) << "one release per change of base";
        gameAPI::AttackInfo& info = gameAPI::profile::getStarBase()->getAttackInfo();
        // Sets a countdown of 1 and advances it by 2, so it surely runs out within one update.
        // Revenge and debug then leave the preview, while war stays in it.
        info.setStatus(gameAPI::AttackInfo::sPreview);
        info.setTimer(1);
        info.update(2);
        EXPECT_EQ(info.getStatus() != gameAPI::AttackInfo::sPreview, c.startsByItself);
        ASSERT_TRUE(gameAPI::profile::requestAttackStart(7));
        const std::string enter = std::string(c.path) + "/enter";
        ASSERT_TRUE(pumpUntil([&] { return requestsTo(enter).size() == 1; }));
        const support::RecordedRequest start = requestsTo(enter)[0];
        EXPECT_EQ(start.arg("player_id"), c.playerId);
        EXPECT_EQ(start.arg("star_base_id"), c.starBaseId) << "the war record's selected base";
        EXPECT_EQ(start.arg("star_port_build_id"), c.starPort);
        // Lets the open transfers finish before the next case replaces the base.
        pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; });
    }
    EXPECT_TRUE(asserts.take().empty());
}

// The next attack after going home starts from the best star port, not the one chosen in the last attack.
TEST_F(SessionScriptTest, GoingHomeForgetsTheLastStarPort) {
    const char* preview = "proto_gs_api/star_base/attack/preview";
    builder::ProfileData attack = builder::answerForMode(gameAPI::modeAttack);
    // The larger port, with capacity 20, stands at index 0, so the default choice is 0 and a
    // deliberate choice of 1 can be told from it.
    for (const auto& [uid, capacity] : {std::pair{70u, 20u}, std::pair{71u, 10u}}) {
        auto* port = attack.mutable_attack_mode_data()->add_star_ports();
        port->set_uid(uid);
        port->set_units_capacity(capacity);
    }
    server.setAnswer(preview, GameServer::success(builder::serialise(attack)));
    // Enters an attack and returns its info, which belongs to the current base. The pointer is
    // good only until the next base replaces it, so `first` must not be used after the second
    // entry.
    const auto enterAttack = [&] {
        events.clear();
        EXPECT_TRUE(gameAPI::profile::requestStarBaseForAttack("player-0002", false, false));
        EXPECT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
        return &gameAPI::profile::getStarBase()->getAttackInfo();
    };
    gameAPI::AttackInfo* first = enterAttack();
    EXPECT_EQ(first->getSelectedStarport(), 0) << "the largest";
    ASSERT_TRUE(first->selectStarport(1));
    EXPECT_EQ(enterAttack()->getSelectedStarport(), 1) << "the last one chosen, while nothing came between";

    // Going home forgets it, whatever the answer: the own base is not given here.
    server.setAnswer(kOwnerEnter, GameServer::failure(500, "Internal", "down"));
    EXPECT_EQ(eval("requestOwnStarBase(false)"), "true");
    event::unsubscribeHandler(EVENT_STAR_BASE_READY, &game::onEvent);  // the game object is not under test
    // The failed answer gives no base to announce, so the wait watches the request flag instead of
    // the ready event.
    ASSERT_TRUE(pumpUntil([] { return !gameAPI::profile::isStarBaseRequesting(); }));
    asserts.take();
    EXPECT_EQ(enterAttack()->getSelectedStarport(), 0);
}

// Rows without defaults read a missing argument as the wrong kind, and say so.
TEST_F(SessionScriptTest, AMissingArgumentIsComplainedAbout) {
    ASSERT_NE(enterOwnBase(builder::sampleOwnBase()), nullptr);
    struct Case {
        const char* call;
        std::vector<std::string> complaints;
    };
    const std::string missingBool = "function must return a boolean, actual return type is [no value]";
    const std::string missingText = "function must return a const char*, actual return type is [no value]";
    const Case cases[] = {
        {"requestOwnStarBase()", {missingBool}},
        {"requestStarBaseForAttack('player-0002')", {missingBool}},
        // Its second missing text repeats the first complaint from the same place: counted, not logged again.
        {"MatchLogsHelper:makeMatchLogsRequest('attack')", {missingText}},
        {"RevengeHelper:saveCurrentMatchLogID()", {missingText}},
    };
    for (const Case& c : cases) {
        // Captures each call separately, so a complaint logged by an earlier row cannot satisfy a
        // later one.
        logCapture.start();
        eval(std::string("(") + c.call + ")");  // one value, nil for a row without a result
        const std::string log = logCapture.take();
        size_t at = 0;
        for (const std::string& complaint : c.complaints) {
            // Each search starts just past the previous match, so the complaints must appear in
            // the listed order and a repeated one needs its own occurrence.
            at = log.find(complaint, at);
            EXPECT_NE(at, std::string::npos) << c.call << ":\n" << log;
            // Stops here because incrementing npos would wrap to 0 and restart the search from the
            // beginning of the log.
            if (at == std::string::npos) break;
            ++at;
        }
        asserts.take();
    }
    event::unsubscribeHandler(EVENT_STAR_BASE_READY, &game::onEvent);
}

TEST_F(SessionScriptTest, PushRegistrationIsAskedOncePerRun) {
    gPushRegistrations = 0;
    platform::setRegisterForRemoteNotificationsCallback(&recordPushRegistration);
    lua_State* L = luaZev::getLuaState();
    // Both calls run in one chunk with the callback already installed, so a count of 1 means the
    // second call did not reach the platform.
    ASSERT_EQ(luaL_dostring(L, "tools_registerForPushNotifications() tools_registerForPushNotifications()"), 0);
    EXPECT_EQ(gPushRegistrations, 1);
}

}  // namespace
