// Every call the game makes into the scripts, and every call of the base's listener made outside the model, each
// answered by a script that ends at that call a sibling building, the object the call is about, or the current
// base (released, or replaced by the kept own base). The base that ended goes no further: it is not started
// again, gets no scene, and its start tells the scripts nothing more. The base that replaced it gets one scene of
// its own, and the game goes on stepping.
//
// The rows are the calls found by
//   grep -rnE -e 'callLua(Proc|Func)\b|callLuaFunc<|pushNamedCall|deliverChatMessage' \
//     -e '(getListener\(\)|listener\(\)|listener|handler)->on' \
//     sources/gameplay/game sources/root sources/tools sources/ads
// (37 lines; server_error_checker.cpp's one line calls two names), one row each.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/chat/ChatMessageResponse.h"
#include "ZEVEngine/native/tools/encoding/base64.h"
#include "sources/gameAPI/client_services.h"
#include "sources/gameAPI/game_errors.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameplay/map/map.h"
#include "sources/tools/server_error_checker.h"
#include "tests/sources/gameAPI/logic/base_lists.h"
#include "tests/sources/gameplay/game/game_calls_rig.h"

namespace game_calls_test {
namespace {

// Where a call is made: during a base's start (the plan is made before the base is asked for), or in the game
// running with its scene.
enum class Stage { start, running };

using Step = std::function<void(GameCallsTest&)>;

struct Row {
    const char* site;
    const char* call;  // the name the scripts hear
    Stage stage;
    // Makes the call and runs frames until it was made; `prepare` runs before the plan, `cleanup` after the checks.
    Step drive;
    Step prepare = nullptr;
    Step cleanup = nullptr;
    // What the row shows besides the table's checks, for the target ended.
    std::function<void(GameCallsTest&, const std::string& target)> check = nullptr;
    // The call's first argument is the UID of a base object, which the script also ends as its own.
    bool aboutObject = false;
    // A start that only lost a sibling goes on to the base's scene.
    bool buildsScene = true;
};

void enter(GameCallsTest& t) {
    t.requestOwnBase();
    EXPECT_TRUE(t.pumpUntilPlanDone());
}

void toBackgroundAndBack(GameCallsTest& t) {
    app::onEnterBackground();
    app::onResumeForeground();
    EXPECT_TRUE(t.pumpUntilPlanDone());
}

// The base's next batch of actions is answered with the error.
void actionsFailWith(GameCallsTest& t, int32_t code) {
    t.gameServer().setAnswer(session_test::kOwnerActions, GameServer::failure(code, "Refused", "refused"));
    GameCallsTest::run("createProtocolAction('ui_action'):go()");
    gameAPI::protocol::flushActions(false);
    EXPECT_TRUE(t.pumpUntilPlanDone());
}

void restoreAnswers(GameCallsTest& t) {
    t.answerAsUsual();
    root::clearErrorDialog();
}

// A maintenance answer as the request layer reports it: the error code and a Base64 property list.
void postMaintenance() {
    const std::string plist = plistOf("<dict><key>title</key><string>Later</string></dict>");
    std::string info(plist.size() * 2 + 8, '\0');
    info.resize(base64::encode(plist.data(), static_cast<uint32_t>(plist.size()), info.data(),
                               static_cast<uint32_t>(info.size())));
    GSProtocol::Response response(nullptr, nullptr, "", 0);
    response.errorCode = game_errors::kErrorMaintenance;
    response.data = reinterpret_cast<const uint8_t*>(info.data());
    response.dataSize = static_cast<uint32_t>(info.size());
    event::fire(EVENT_GS_REQUEST_ERROR, &response);
}

void showWheelVideo(GameCallsTest& t, int32_t reward) {
    GameCallsTest::offerVideos("fortune");
    ASSERT_TRUE(video_ads::showForLuckyWheel());
    ads_manager::onVideoShown(ads_manager::apUnity, reward);
    EXPECT_TRUE(t.pumpUntilPlanDone());
}

// The player signs in to Facebook, whose account holds another base.
void signInToAnotherBase(GameCallsTest& t) {
    platform::setFacebookLoginCallback([](platform::SocialResultCallback onResult) {
        const std::string answer = plistOf("<dict><key>id</key><string>F1</string></dict>");
        onResult(true, answer.data(), static_cast<uint32_t>(answer.size()));
        return true;
    });
    t.gameServer().setAnswer(
        "proto_gs_api/credentials/facebook/check",
        GameServer::success(plistOf("<dict><key>status</key><string>exists</string><key>account_id</key>"
                                    "<string>ACC-9</string><key>profile_info</key><dict><key>rank</key>"
                                    "<integer>12</integer><key>name</key><string>Bob</string></dict></dict>")));
    ASSERT_TRUE(account_new::signInService(account_new::sFacebook));
    EXPECT_TRUE(t.pumpUntilPlanDone());
}

void forgetAnotherBase(GameCallsTest&) {
    platform::setFacebookLoginCallback(nullptr);
    if (game_account::hasServiceAwaiting()) game_account::cancelServiceAwaiting();
}

// The chat's connections asked of its transport.
int32_t gChatConnects = 0;

std::vector<Row> rows() {
    const Step chatConnected = [](GameCallsTest& t) { t.connectChat(); };
    const Step wantArchive = [](GameCallsTest& t) { t.wantArchive(); };
    const Step forgetArchive = [](GameCallsTest& t) { t.forgetArchive(); };
    return {
        // The start: from the game's set-up through the content and the resources to the scene.
        {.site = "game.cpp init",
         .call = "GameLogicInit",
         .stage = Stage::start,
         .drive = enter,
         .check =
             [](GameCallsTest&, const std::string& target) {
                 EXPECT_EQ(ScriptedXmpp::current() != nullptr, target != "release")
                     << "the chat is set up for the base started, and for none that ended";
             }},
        {.site = "game.cpp onContentInfo",
         .call = "Loading.startDownloading",
         .stage = Stage::start,
         .drive = enter,
         .prepare = wantArchive,
         .cleanup = forgetArchive},
        {.site = "game.cpp onEvent, the download's progress",
         .call = "Loading.setDownloadProgress",
         .stage = Stage::start,
         .drive = enter,
         .prepare = wantArchive,
         .cleanup = forgetArchive},
        {.site = "game.cpp loadResources, the check",
         .call = "luaCheckNeedDownloadResources",
         .stage = Stage::start,
         .drive = enter},
        {.site = "game.cpp loadResources, the download dialog",
         .call = "luaShowDownloadResourcesConfirmationDialog",
         .stage = Stage::start,
         .drive = enter,
         .prepare = [](GameCallsTest&) { GameCallsTest::run("needResources = true"); },
         .buildsScene = false},
        {.site = "game.cpp loadResources, downloads done",
         .call = "Loading.finishDownloading",
         .stage = Stage::start,
         .drive = enter},
        {.site = "game.cpp loadResources, the load",
         .call = "luaUnloadUnneededAndLoad",
         .stage = Stage::start,
         .drive = enter},
        // The sample's atlases are missing from its data.
        {.site = "game.cpp onEvent, an atlas that failed to load",
         .call = "onErrorInResourceLoading",
         .stage = Stage::start,
         .drive = enter},
        {.site = "game.cpp onEvent, the loading's progress",
         .call = "onLoadingProgressChanged",
         .stage = Stage::start,
         .drive = enter},
        {.site = "game.cpp onResourcesLoaded", .call = "onResourcesLoaded", .stage = Stage::start, .drive = enter},
        {.site = "game.cpp makeListener",
         .call = "luaCreateGameAPIEventHandler",
         .stage = Stage::start,
         .drive = enter},
        {.site = "game.cpp createBuildingObjects",
         .call = "onMineBoostStarted",
         .stage = Stage::start,
         .drive = enter,
         .aboutObject = true},
        {.site = "game.cpp onResourcesLoaded, the scene built",
         .call = "onAfterSceneLoaded",
         .stage = Stage::start,
         .drive = enter},
        // The running game's events.
        {.site = "game.cpp onEvent, the application in the background",
         .call = "onAppDeactivate",
         .stage = Stage::running,
         .drive = toBackgroundAndBack},
        {.site = "game.cpp onEvent, the application back",
         .call = "onAppActivate",
         .stage = Stage::running,
         .drive = toBackgroundAndBack},
        {.site = "game.cpp onEvent, a player found",
         .call = "onStarBaseFound",
         .stage = Stage::running,
         .drive =
             [](GameCallsTest& t) {
                 t.gameServer().setAnswer("proto_gs_api/star_base/developer/search_player_id",
                                          GameServer::success(plistOf("<dict><key>player_id</key><string>P-9</string>"
                                                                      "<key>player_online</key><true/></dict>")));
                 GameCallsTest::run("searchStarBase(StarBaseSearchParam.sbspPlayerName, '', 'Bob')");
                 EXPECT_TRUE(t.pumpUntilPlanDone());
             }},
        {.site = "game.cpp onEvent, the module inventory",
         .call = "onInventoryUpdated",
         .stage = Stage::running,
         .drive =
             [](GameCallsTest& t) {
                 t.gameServer().setAnswer("proto_gs_api/star_base/owner/player_modules", GameServer::success(""));
                 ASSERT_TRUE(gameAPI::profile::getStarBase()->getInventory().requestCurrentModules());
                 EXPECT_TRUE(t.pumpUntilPlanDone());
             }},
        {.site = "game.cpp onChatConnectionResult, connected",
         .call = "onChatConnected",
         .stage = Stage::running,
         .drive = chatConnected},
        {.site = "game.cpp onChatConnectionResult, not connected",
         .call = "onChatNotConnected",
         .stage = Stage::running,
         .drive =
             [](GameCallsTest& t) {
                 ASSERT_TRUE(t.pumpUntil([] { return !chat::isConnecting(); }));
                 GameCallsTest::reach({chat::xsConnecting, chat::xsError});
             }},
        {.site = "game_session.cpp updateCorporationChatRoomAddress",
         .call = "onCorporationChanged",
         .stage = Stage::running,
         .drive = [](GameCallsTest&) { GameCallsTest::run("game_updateCorporationChatRoomAddress()"); },
         .prepare = chatConnected},
        // Once connected, the sample asks for the global room's history.
        {.site = "game.cpp onEvent, a room's history",
         .call = "onChatRoomConnected",
         .stage = Stage::running,
         .drive =
             [](GameCallsTest& t) {
                 t.connectChat();
                 EXPECT_TRUE(t.pumpUntilPlanDone());
             }},
        {.site = "game.cpp onEvent, a chat message",
         .call = "onChatMessageReceived",
         .stage = Stage::running,
         .drive =
             [](GameCallsTest&) {
                 chat::AbstractMessageResponse message;
                 const char text[] = "hi";
                 message.setup("7", "peer@chat", "Ann", "room@conf", "chat", 1700000000, text, 2, false, "");
                 event::fire(EVENT_CHAT_MESSAGE_RECEIVED, &message);
             },
         .prepare = chatConnected},
        {.site = "game.cpp onEvent, the chat left",
         .call = "onChatDisconnected",
         .stage = Stage::running,
         .drive =
             [](GameCallsTest&) {
                 chat::disconnect();
                 GameCallsTest::reach({chat::xsDisconnected});
             },
         .prepare = chatConnected},
        // The player's account changed: the chat leaves, and comes back for the base loaded then, if any.
        {.site = "root.cpp onChatDisconnected",
         .call = "onChangeAccountInfo",
         .stage = Stage::running,
         .drive =
             [](GameCallsTest&) {
                 GameCallsTest::withRootEvents([] {
                     client_services::reconnectChat();
                     GameCallsTest::reach({chat::xsDisconnected});
                 });
             },
         .prepare =
             [](GameCallsTest& t) {
                 t.connectChat();
                 gChatConnects = ScriptedXmpp::current()->connects();
             },
         .check =
             [](GameCallsTest&, const std::string& target) {
                 if (target == "release")
                     EXPECT_EQ(ScriptedXmpp::current()->connects(), gChatConnects) << "the chat came back for no base";
                 else if (target != "replace")
                     EXPECT_EQ(ScriptedXmpp::current()->connects(), gChatConnects + 1);
             }},
        {.site = "game.cpp onEvent, the attack's status",
         .call = "onAttackStatusChanged",
         .stage = Stage::running,
         .drive =
             [](GameCallsTest&) {
                 gameAPI::profile::getStarBase()->getAttackInfo().setStatus(gameAPI::AttackInfo::sPreview);
             }},
        {.site = "game.cpp onEvent, the content's size",
         .call = "luaOnGotDownloadContentSize",
         .stage = Stage::running,
         .drive =
             [](GameCallsTest&) {
                 GameCallsTest::run("game_setCanReceiveDownloadSize(true) perf_manager_queryContentSize()");
             },
         .cleanup = [](GameCallsTest&) { game::setDownloadSizeCallbackEnabled(false); }},
        // A batch of actions meets a reset connection; the request layer tries again.
        {.site = "game.cpp onInternetConnectionStateChanged",
         .call = "onInternetConnectionStateChanged",
         .stage = Stage::running,
         .drive =
             [](GameCallsTest& t) {
                 t.gameServer().pushBehaviour(session_test::kOwnerActions, support::Behaviour::reset);
                 GameCallsTest::run("createProtocolAction('ui_action'):go()");
                 gameAPI::protocol::flushActions(false);
                 EXPECT_TRUE(t.pumpUntilPlanDone());
             }},
        {.site = "game.cpp tearDown, before",
         .call = "onBeforeShutdownGame",
         .stage = Stage::running,
         .drive = [](GameCallsTest&) { game::shutdown(); }},
        {.site = "game.cpp tearDown",
         .call = "onShutdownGame",
         .stage = Stage::running,
         .drive = [](GameCallsTest&) { game::shutdown(); }},
        // The root, the account's services, the server's errors and the videos. The player's Facebook sign-in
        // fails without the platform's login.
        {.site = "root.cpp onAccountServiceState",
         .call = "onChangedAccountServiceStatus",
         .stage = Stage::running,
         .drive =
             [](GameCallsTest&) {
                 GameCallsTest::withRootEvents([] { account_new::signInService(account_new::sFacebook); });
             }},
        {.site = "error_dialogs.cpp onRequestError, a cheater",
         .call = "onStarBasePlayerIsCheater",
         .stage = Stage::running,
         .drive =
             [](GameCallsTest& t) {
                 GameCallsTest::withRootEvents([&t] { actionsFailWith(t, game_errors::kErrorCheater); });
             },
         .cleanup = restoreAnswers},
        {.site = "error_dialogs.cpp reportNetworkError",
         .call = "onNetworkError",
         .stage = Stage::running,
         .drive =
             [](GameCallsTest& t) {
                 GameCallsTest::withRootEvents([&t] { actionsFailWith(t, game_errors::kErrorSessionExpired); });
             },
         .cleanup = restoreAnswers},
        {.site = "server_error_checker.cpp deliver, under attack",
         .call = "onStarBaseUnderAttack",
         .stage = Stage::running,
         .drive = [](GameCallsTest& t) { actionsFailWith(t, game_errors::kErrorUnderAttack); },
         .cleanup = restoreAnswers},
        // The test server's maintenance answer carries no information, so the request layer's report of one that
        // does is posted.
        {.site = "server_error_checker.cpp deliver, maintenance",
         .call = "onServerMaintenace",
         .stage = Stage::running,
         .drive = [](GameCallsTest&) { postMaintenance(); }},
        {.site = "game_account.cpp setupBaseInfo",
         .call = "onAccountServiceHasConnectedBase",
         .stage = Stage::running,
         .drive = signInToAnotherBase,
         .cleanup = forgetAnotherBase},
        {.site = "video_ads.cpp reward, closed early",
         .call = "onVideoForLuckyWheelCallback",
         .stage = Stage::running,
         .drive = [](GameCallsTest& t) { showWheelVideo(t, 0); }},
        {.site = "video_ads.cpp reward, watched",
         .call = "onVideoForLuckyWheelCallback",
         .stage = Stage::running,
         .drive = [](GameCallsTest& t) { showWheelVideo(t, 3); }},
        {.site = "video_ads.cpp onProviderStateChanged",
         .call = "onVideoAdAvailabilityChange",
         .stage = Stage::running,
         .drive =
             [](GameCallsTest&) {
                 ads_manager::onVideoPrepared(ads_manager::apUnity, 0);
                 ads_manager::onVideoPrepared(ads_manager::apUnity, 1);
             }},
    };
}

class GameCallsTableTest : public GameCallsTest {
protected:
    void SetUp() override {
        GameCallsTest::SetUp();
        server_error_checker::init();
    }
    void TearDown() override {
        server_error_checker::shutdown();
        GameCallsTest::TearDown();
    }

    // Whether the base is in the model's queue (compared by address only: an ended base may be freed).
    static bool steps(const StarBase* base) {
        int32_t count = 0;
        Vary* const* queued = vary::getQueueObjects(game_queues::kGameAPIQueue, count);
        return std::find(queued, queued + count, static_cast<const Vary*>(base)) != queued + count;
    }

    // What the scripts heard and the game did once the target ended at the row's call.
    void expectEnded(const Row& row, const std::string& target, const StarBase* base, const Strings& lines) {
        const Strings afterCall = ending_script::after(lines, row.call);
        const StarBase* current = gameAPI::profile::getStarBase();
        if (target == "release" || target == "replace") {
            // Up to the start of the base that replaced it, if any.
            const auto nextStart = std::find_if(afterCall.begin(), afterCall.end(),
                                                [](const std::string& line) { return line == "GameLogicInit"; });
            const Strings meanwhile(afterCall.begin(), nextStart);
            for (const std::string& call : kStartCalls)
                EXPECT_EQ(ending_script::count(meanwhile, call), 0) << call << " after the base ended";
        }
        if (target == "release") {
            EXPECT_EQ(current, nullptr);
            EXPECT_TRUE(scenesBuilt().empty()) << "a scene after the base ended";
            EXPECT_EQ(ending_script::count(afterCall, "GameLogicInit"), 0);
        } else if (target == "replace") {
            EXPECT_EQ(current, kept());
            EXPECT_EQ(scenesBuilt(), std::vector<const StarBase*>{kept()}) << "one scene, the replacing base's";
            EXPECT_EQ(ending_script::count(afterCall, "GameLogicInit"), 1);
            EXPECT_EQ(ending_script::count(afterCall, "onAfterSceneLoaded"), 1);
            ASSERT_NE(current, nullptr);
            EXPECT_NE(current->getListener(), nullptr);
        } else {
            ASSERT_EQ(current, base);
            EXPECT_FALSE(current->hasEnded());
            const bool built = row.stage == Stage::start && row.buildsScene;
            EXPECT_EQ(scenesBuilt(), built ? std::vector<const StarBase*>{base} : std::vector<const StarBase*>{});
            EXPECT_FALSE(base_lists::stands(current, ending_script::endedUID()));
            if (target == "own") {
                EXPECT_TRUE(base_lists::stands(current, kSecondMineUID));
                EXPECT_EQ(ending_script::count(lines, "onMineBoostStarted " + std::to_string(kSecondMineUID)), 1)
                    << "the mine after the one that ended was stood and announced";
            }
        }
        if (current != base) EXPECT_FALSE(steps(base)) << "the ended base was started again";
        if (current) {
            EXPECT_EQ(steps(current), current->isStarted());
            base_lists::expectConsistent(current, std::string(row.site) + ", " + target);
        }
    }
};

TEST_F(GameCallsTableTest, WhateverTheScriptEndsAtAGameCallGoesNoFurtherAndTheGameGoesOn) {
    for (const Row& row : rows()) {
        std::vector<std::string> targets = {"release", "replace", std::to_string(kSiblingUID)};
        if (row.aboutObject) targets.push_back("own");
        for (const std::string& target : targets) {
            SCOPED_TRACE(std::string(row.site) + " (" + row.call + "), ending " + target);
            freshRow();
            StarBase* base = row.stage == Stage::running ? enterAndBuild() : nullptr;
            if (row.prepare) row.prepare(*this);
            ending_script::heard();
            events.clear();
            ending_script::plan(row.call, target);
            row.drive(*this);
            EXPECT_TRUE(ending_script::planDone()) << "the call was not made";
            if (row.stage == Stage::start && !basesReady().empty()) base = const_cast<StarBase*>(basesReady()[0]);
            ASSERT_NE(base, nullptr);
            if (target == "replace") {
                EXPECT_TRUE(pumpUntil([this] {
                    const auto built = scenesBuilt();
                    return std::find(built.begin(), built.end(), kept()) != built.end();
                })) << "the replacing base got no scene";
            } else if (target != "release" && row.stage == Stage::start && row.buildsScene) {
                EXPECT_TRUE(pumpUntil([this] { return !scenesBuilt().empty(); })) << "the base got no scene";
            }
            settle();
            expectEnded(row, target, base, ending_script::heard());
            if (row.check) row.check(*this, target);
            for (const std::string& text : asserts.take()) ADD_FAILURE() << "assertion: " << text;
            if (row.cleanup) row.cleanup(*this);
            // The game steps on, and what ended is freed.
            for (int i = 0; i < 5; ++i) frame();
            EXPECT_EQ(graveyard::buried(), 0u);
        }
    }
    // A fresh base still gets its scene, and steps.
    freshRow();
    StarBase* fresh = enterAndBuild();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(scenesBuilt(), std::vector<const StarBase*>{fresh});
    EXPECT_TRUE(steps(fresh));
}

// The own base's start, as the scripts hear it: the game's scripts set up, then the chat connects (its transport is
// made) before the map is set up, and the resources are checked after both.
TEST_F(GameCallsTest, TheOwnBaseStartConnectsTheChatBeforeTheMap) {
    freshRow();
    ScriptedXmpp::onMade = [] { callLuaProc(nullptr, "hear", map::isInited() ? "chatAfterTheMap" : "chat"); };
    EXPECT_NE(enterAndBuild(), nullptr);
    ScriptedXmpp::onMade = nullptr;
    const Strings steps = {"GameLogicInit", "chat", "chatAfterTheMap", "luaCheckNeedDownloadResources"};
    Strings start;
    for (const std::string& line : ending_script::heard()) {
        const std::string call = line.substr(0, line.find(' '));
        if (std::find(steps.begin(), steps.end(), call) != steps.end()) start.push_back(call);
    }
    EXPECT_EQ(start, (Strings{"GameLogicInit", "chat", "luaCheckNeedDownloadResources"}));
    for (const std::string& text : asserts.take()) ADD_FAILURE() << "assertion: " << text;
}

// A base that became ready while the application is inactive waits to start; a script that ends it meanwhile
// takes that start with it. The base that replaced it starts once; after a release none starts.
TEST_F(GameCallsTest, AStartWaitingForTheApplicationGoesWithItsBase) {
    for (const std::string how : {"release", "replace"}) {
        SCOPED_TRACE(how);
        freshRow();
        app::testing::setActivity(false, false);
        requestOwnBase();
        ASSERT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
        frame();
        run("endBase('" + how + "')");
        app::testing::setActivity(true, false);
        if (how == "replace") EXPECT_TRUE(pumpUntil([this] { return !scenesBuilt().empty(); }));
        settle();
        const bool replaced = how == "replace";
        EXPECT_EQ(scenesBuilt(), replaced ? std::vector<const StarBase*>{kept()} : std::vector<const StarBase*>{});
        EXPECT_EQ(ending_script::count(ending_script::heard(), "GameLogicInit"), replaced ? 1 : 0);
        for (const std::string& text : asserts.take()) ADD_FAILURE() << "assertion: " << text;
    }
}

}  // namespace
}  // namespace game_calls_test
