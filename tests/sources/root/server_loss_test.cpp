// The game server goes away at each phase of a play, through the client's own start-up on the sample data and
// scripts: the request-error alert shows, and what stood on the model (the battle with its towers and bullets, the
// scene, the page and its script state) ends before the model does, so nothing steps over what was torn down. No
// script error is raised; with the server back, closing the alert brings the own base back whole. The exit with the
// alert still up ends as cleanly, and a battle's scene ends before its base in the other teardowns as well.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <optional>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/zev_curl.h"
#include "ZEVEngine/native/tools/encoding/base64.h"
#include "ZEVEngine/native/ui/page_manager.h"
#include "sources/gameAPI/game_errors.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/game_state.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/root/root.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/sources/root/client_screen.h"
#include "tests/support/lua/lua_script.h"
#include "tools/test_game_server/attack_answers.h"
#include "tools/test_game_server/star_base_answers.h"

namespace {

using gameAPI::AttackInfo;
using support::GameServer;

constexpr const char* kAttack = "proto_gs_api/star_base/attack/";
constexpr const char* kNetworkErrorTitle = "Network error";

struct Alert {
    std::string title;
    platform::AlertCallback onClosed;
};
std::vector<Alert> gAlerts;

// Where the play stands when the server goes, and what the player then does that needs it.
enum class Phase { startUp, ownBase, attackLoading, battle, resultPopup };

class ServerLossTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        events.listen({EVENT_STAR_BASE_SCENE_LOADED});
        gAlerts.clear();
        platform::setShowAlertCallback([](const char* title, const char*, platform::AlertCallback onClosed) {
            gAlerts.push_back({title ? title : "", onClosed});
        });
        platform::setGetNetworkReachabilityCallback([] { return 1; });
        const support::RecordedRequest request;
        server.setAnswer(session_test::kOwnerEnter, test_game_server::ownBaseAnswer(request));
        server.setAnswer(session_test::kOwnerActions, GameServer::success(""));
        server.setAnswer("proto_gs_api/news/state", GameServer::success(""));
        server.setAnswer(std::string(kAttack) + "search", test_game_server::attackBaseAnswer(request));
        for (const char* action : {"enter", "apply_actions", "finish"})
            server.setAnswer(std::string(kAttack) + action, GameServer::success(""));
    }
    void TearDown() override {
        server.acceptConnections();
        if (!rootStopped) root::shutdown();
        SessionRig::TearDown();
    }

    static void run(const std::string& code) {
        lua_State* L = luaZev::getLuaState();
        ASSERT_NE(L, nullptr);
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
    }
    static std::string eval(const std::string& expression) { return support::evalLua(luaZev::getLuaState(), expression); }
    bool sceneLoadedAfter(const std::string& code) {
        const size_t seen = events.count(EVENT_STAR_BASE_SCENE_LOADED);
        if (!code.empty()) run(code);
        return pumpUntil([&] { return events.count(EVENT_STAR_BASE_SCENE_LOADED) > seen; });
    }
    bool startClient() {
        const size_t seen = events.count(EVENT_STAR_BASE_SCENE_LOADED);
        if (!root::init()) return false;
        root::start();
        return pumpUntil([&] { return events.count(EVENT_STAR_BASE_SCENE_LOADED) > seen; });
    }
    static AttackInfo* attack() {
        gameAPI::StarBase* base = gameAPI::profile::getStarBase();
        return base && base->getMode() == gameAPI::modeAttack ? &base->getAttackInfo() : nullptr;
    }
    static bool attackAt(AttackInfo::Status status) { return attack() && attack()->getStatus() == status; }

    // A battle whose Tesla tower has fired at the marines dropped on it.
    void reachTheBattle() {
        ASSERT_TRUE(sceneLoadedAfter("Battle.requestAttack()"));
        run("teslaFired = false\n"
            "local startedAttack = Building_.startedAttack\n"
            "function Building_:startedAttack(...)\n"
            "    if self.kind == 'tesla_tower' then teslaFired = true end\n"
            "    return startedAttack(self, ...)\n"
            "end\n"
            "assert(StarBaseHelper:goToBattle())");
        ASSERT_TRUE(pumpUntil([] { return attackAt(AttackInfo::sBattle); }));
        // Marines dropped within the Tesla tower's reach, as the map's input tells the scripts of a drop.
        run("for i = 1, 6 do spawnUnit(units.utMarine, Vec2(29, 50), false) end");
        ASSERT_TRUE(pumpUntil([] { return eval("teslaFired") == "true"; })) << "the Tesla tower never fired";
    }
    void reach(Phase phase) {
        if (phase == Phase::battle || phase == Phase::resultPopup) reachTheBattle();
        if (phase == Phase::resultPopup) {
            run("Battle.finish('surrender')");
            ASSERT_TRUE(pumpUntil([] { return attackAt(AttackInfo::sFinished); }));
        }
    }
    // The player's step that needs the server, made while it is gone.
    void actWithoutServer(Phase phase) {
        switch (phase) {
            case Phase::startUp:
                break;
            case Phase::ownBase:
                // An upgrade the server never receives.
                run("for uid, building in pairs(Scene.byUid) do\n"
                    "    if not upgradedUid and building.api:canUpgrade() and building.api:startUpgrade() then\n"
                    "        upgradedUid = uid\n"
                    "    end\n"
                    "end\n"
                    "assert(upgradedUid, 'nothing could be upgraded')\n"
                    "protocol_sendActionsForced()");
                break;
            case Phase::attackLoading:
                run("Battle.requestAttack()");
                break;
            case Phase::battle:
                run("spawnUnit(units.utMarine, Vec2(29, 50), false)\nprotocol_sendActionsForced()");
                break;
            case Phase::resultPopup:
                run("Battle.returnHome()");
                break;
        }
    }
    // Loses the server at the phase and waits for the request-error alert; frames go on behind it.
    void loseTheServerAt(Phase phase) {
        if (phase == Phase::startUp) {
            luaErrorsBefore = root::getNumLuaErrors();
            ownBaseScene.reset();
            server.refuseConnections();
            ASSERT_TRUE(root::init());
            gAlerts.clear();
            root::start();
        } else {
            ASSERT_TRUE(startClient());
            pumpFor(std::chrono::milliseconds(100));
            ownBaseScene = {Sprite::getNumObtained(), upgrading()};
            reach(phase);
            luaErrorsBefore = root::getNumLuaErrors();
            gAlerts.clear();
            server.refuseConnections();
            actWithoutServer(phase);
        }
        ASSERT_TRUE(pumpUntil([] { return !gAlerts.empty(); })) << "no alert";
        pumpFor(std::chrono::milliseconds(300));
    }

    // The buildings of the scene whose upgrade runs, in the order of their uids.
    static std::string upgrading() {
        return eval("(function() local uids = {} for uid, b in pairs(Scene.byUid) do "
                    "if b.api:isUpgrading() then uids[#uids + 1] = uid end end "
                    "table.sort(uids) return table.concat(uids, ' ') end)()");
    }

    // Loses the server at the phase and closes the window while the alert is up; the engine stops after the root.
    void exitWithTheAlertUp(Phase phase);

    uint32_t luaErrorsBefore = 0;
    // The own base's scene as the start-up first showed it, before the loss: its pictures and its upgrades.
    struct Scene {
        int32_t sprites;
        std::string upgrading;
    };
    std::optional<Scene> ownBaseScene;
    bool rootStopped = false;
};

// The alert shows once, over nothing of the lost game: the page, the scene, the battle and the base are gone, and
// the frames behind the alert step over none of them. Once the server is back, closing the alert loads the own base
// again as the server holds it: a fresh scene (no picture of the old one stays), no upgrade the server never had.
TEST_F(ServerLossTest, AServerLossAtAnyPhaseEndsTheGameCleanlyAndTheBaseComesBack) {
    const struct {
        const char* name;
        Phase phase;
    } cases[] = {
        {"at the start-up", Phase::startUp},
        {"in the own base", Phase::ownBase},
        {"while an attack loads", Phase::attackLoading},
        {"in a battle with a firing Tesla tower", Phase::battle},
        {"on the result popup", Phase::resultPopup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        loseTheServerAt(c.phase);
        ASSERT_EQ(gAlerts.size(), 1u);
        EXPECT_EQ(gAlerts[0].title, kNetworkErrorTitle);
        EXPECT_FALSE(game_state::isInited());
        EXPECT_EQ(gameAPI::profile::getStarBase(), nullptr);
        EXPECT_EQ(page_manager::getNumPopups(), 0);
        EXPECT_EQ(root::getNumLuaErrors(), luaErrorsBefore);

        ASSERT_TRUE(server.acceptConnections());
        const size_t seen = events.count(EVENT_STAR_BASE_SCENE_LOADED);
        gAlerts[0].onClosed();
        ASSERT_TRUE(pumpUntil([&] { return events.count(EVENT_STAR_BASE_SCENE_LOADED) > seen; }));
        pumpFor(std::chrono::milliseconds(100));
        ASSERT_NE(gameAPI::profile::getStarBase(), nullptr);
        EXPECT_EQ(gameAPI::profile::getStarBase()->getMode(), gameAPI::modeOwn);
        if (ownBaseScene) {
            EXPECT_EQ(upgrading(), ownBaseScene->upgrading) << "an upgrade the server never received";
            EXPECT_EQ(Sprite::getNumObtained(), ownBaseScene->sprites) << "pictures of the lost scene stayed";
        }
        EXPECT_EQ(gAlerts.size(), 1u) << gAlerts.back().title;
        EXPECT_EQ(root::getNumLuaErrors(), luaErrorsBefore);
        EXPECT_TRUE(asserts.take().empty());
    }
}

// The battle's scene ends before its base in the other teardowns too: a restart at the first screen (a developer
// key, the restart checker), and another base loaded by the scripts without shutting the game down first. The
// frames after it step over nothing freed, and the next base's scene is built whole.
TEST_F(ServerLossTest, ABattlesSceneEndsBeforeItsBaseInEveryTeardown) {
    const struct {
        const char* name;
        void (*tearDown)();
        int32_t nextMode;
    } cases[] = {
        {"a restart at the first screen", [] { root::restartToHUD(); }, gameAPI::modeOwn},
        {"another base loaded by the scripts", [] { run("requestStarBaseForAttack('', false)"); }, gameAPI::modeAttack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_TRUE(startClient());
        reachTheBattle();
        const uint32_t luaErrors = root::getNumLuaErrors();
        const size_t seen = events.count(EVENT_STAR_BASE_SCENE_LOADED);
        c.tearDown();
        ASSERT_TRUE(pumpUntil([&] { return events.count(EVENT_STAR_BASE_SCENE_LOADED) > seen; }));
        pumpFor(std::chrono::milliseconds(300));
        ASSERT_NE(gameAPI::profile::getStarBase(), nullptr);
        EXPECT_EQ(gameAPI::profile::getStarBase()->getMode(), c.nextMode);
        EXPECT_TRUE(game_state::isInited());
        EXPECT_NE(eval("next(Scene.byUid) ~= nil"), "false") << "the next scene holds its buildings";
        EXPECT_EQ(root::getNumLuaErrors(), luaErrors);
    }
}

// The client on a screen, so that what the scene drew is the renderer's to account for at its end.
class ServerLossOnScreenTest : public ServerLossTest {
protected:
    void SetUp() override {
        ServerLossTest::SetUp();
        ASSERT_TRUE(screen.start(*storage));
    }
    void TearDown() override {
        ServerLossTest::TearDown();
        screen.stop();
    }

    root_test::ClientScreen screen{480, 320};
};

// The window closed while the alert of a loss in the own base or in a battle is up: the exit raises no script error
// and leaves no sprite, material or pooled object behind when the renderer and the engine stop after it.
TEST_F(ServerLossOnScreenTest, TheExitWithTheAlertUpLeavesNothingBehind) {
    const struct {
        const char* name;
        Phase phase;
    } cases[] = {{"in the own base", Phase::ownBase}, {"in a battle", Phase::battle}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        rootStopped = false;
        SetUp();
        exitWithTheAlertUp(c.phase);
    }
}

void ServerLossTest::exitWithTheAlertUp(Phase phase) {
    loseTheServerAt(phase);
    root::shutdown();
    rootStopped = true;
    EXPECT_EQ(root::getNumLuaErrors(), luaErrorsBefore);
    ASSERT_TRUE(server.acceptConnections());
    pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; });
    asserts.take();
    support::AssertionCapture engineChecks;
    logCapture.start();
    stopAfter("task::init");
    const std::string log = logCapture.take();
    for (const char* complaint : {"MemoryPool", "forgotten sprites", "Not all materials released"})
        EXPECT_EQ(log.find(complaint), std::string::npos) << log;
    EXPECT_TRUE(engineChecks.take().empty());
}

// Closed while the server is still gone, the alert leaves the first screen on a script state of its own, without
// the game's scripts: what the engine still reports there (the chat that cannot connect, the application leaving and
// coming back, an attack's status) reaches no handler of the game that ended, and raises no script error.
TEST_F(ServerLossTest, APageWithoutTheGameHearsNoneOfTheGamesCalls) {
    loseTheServerAt(Phase::ownBase);
    gAlerts[0].onClosed();
    ASSERT_TRUE(pumpUntil([] { return luaZev::getLuaState() && eval("HUD ~= nil") == "true"; }));
    ASSERT_EQ(eval("GameLogicInit"), "nil") << "the page's state holds no game";
    const unsigned char events[] = {EVENT_CHAT_CONNECTION_RESULT, EVENT_CHAT_DISCONNECTED,     EVENT_CHAT_ROOM_HISTORY,
                                    EVENT_APP_DEACTIVATE,         EVENT_APP_ENTER_BACKGROUND,  EVENT_APP_RESUME_FOREGROUND,
                                    EVENT_APP_ACTIVATE,           EVENT_ATTACK_STATUS_CHANGED, EVENT_MODULE_INVENTORY_UPDATED};
    for (const unsigned char event : events) {
        event::fire(event, nullptr);
        EXPECT_EQ(root::getNumLuaErrors(), luaErrorsBefore) << "event " << int(event);
    }
    EXPECT_EQ(gAlerts.size(), 1u) << gAlerts.back().title;
}

// What the server says without a dialog of the client's own (maintenance, the player's base under attack) reaches
// the player through the scripts once the scene has loaded: the sample's HUD shows it, with the server's own text
// where its answer carries one, and no script error is raised.
TEST_F(ServerLossTest, TheServersWordWithoutADialogReachesThePlayer) {
    const auto encodedOf = [](const std::string& info) {
        std::string encoded(info.size() * 2, '\0');
        encoded.resize(base64::encode(info.data(), static_cast<uint32_t>(info.size()), encoded.data(),
                                      static_cast<uint32_t>(encoded.size())));
        return encoded;
    };
    const struct {
        const char* name;
        int32_t code;
        std::string answer;
        const char* shown;
    } cases[] = {
        {"maintenance with the server's text", game_errors::kErrorMaintenance,
         encodedOf("<plist version=\"1.0\"><dict><key>message</key><string>Back at noon</string></dict></plist>"),
         "notice shown: Server maintenance: Back at noon"},
        {"maintenance with a text of none", game_errors::kErrorMaintenanceLong,
         encodedOf("<plist version=\"1.0\"><dict/></plist>"),
         "notice shown: Server maintenance: The game server is under maintenance. Please come back later."},
        {"the base under attack", game_errors::kErrorUnderAttack, "",
         "notice shown: Your base is under attack: It can be entered again once the battle is over."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each word waits for a scene loaded since the last one was delivered.
        TearDown();
        SetUp();
        ASSERT_TRUE(startClient());
        const uint32_t luaErrors = root::getNumLuaErrors();
        const size_t alerts = gAlerts.size();
        GSProtocol::Response response(nullptr, nullptr, "http://127.0.0.1/x", 0);
        response.errorCode = c.code;
        response.data = reinterpret_cast<const uint8_t*>(c.answer.data());
        response.dataSize = static_cast<uint32_t>(c.answer.size());
        logCapture.start();
        event::fire(EVENT_GS_REQUEST_ERROR, &response);
        const std::string log = logCapture.take();
        EXPECT_NE(log.find(c.shown), std::string::npos) << log;
        EXPECT_EQ(gAlerts.size(), alerts) << "the client's own dialog";
        EXPECT_EQ(root::getNumLuaErrors(), luaErrors);
    }
}

}  // namespace
