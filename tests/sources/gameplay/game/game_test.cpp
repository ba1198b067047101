// The game object with the sample scripts in a real script state: the deferred start, the chat by mode and the
// scene built from the base, over the session rig's game server.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/content.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/network/chat/chat.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/game_state.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/military/StarPort.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/profile/local_profile.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/proto/units.pb.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameplay/game/game.h"
#include "sources/gameplay/game/gameExport.h"
#include "sources/gameplay/input/input_manager.h"
#include "sources/gameplay/map/GameLuaObject.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/perf_manager/perf_manager.h"
#include "sources/root/root.h"
#include "tests/ZEVEngine/native/core/file_fixture.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/content_server/content_server.h"
#include "tests/support/lua/lua_script.h"

namespace session_test {
namespace {

using gameAPI::Building;
using gameAPI::StarBase;

// The fixture puts a real script state and the game object on top of the rig's fake server. A test
// typically sets a server answer, calls game::listenForStarBase, sends a request through the
// profile or a script, and pumps until an event or request shows the outcome. The recorder
// `events` counts what was fired, so a test that builds scenes in a loop clears it between rounds.
class GameTest : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        // The root steps run by name and report success. A fatal failure here skips the test body,
        // but gtest still runs TearDown.
        ASSERT_TRUE(root::testing::runStep("install client services"));
        ASSERT_TRUE(root::testing::runStep("client_export::registerAll"));
        ASSERT_TRUE(root::testing::runStep("install editor scene"));
        luaZev::create(nullptr);
        vary::createQueue(game_queues::kEffectsQueue, game_queues::kEffectsQueueDesc);
        gameAPI::session::start();
        events.listen({EVENT_STAR_BASE_READY, EVENT_STAR_BASE_SCENE_LOADED});
    }
    void TearDown() override {
        // The game goes first, while the chat, session, effects queue and script state it was
        // started with still exist. The rest follows roughly in reverse of SetUp.
        game::shutdown();
        // The chat keeps a credentials request across its shutdown; let it end first.
        pumpUntil([] { return !chat::isConnecting(); });
        chat::shutdown();
        gameAPI::session::stop();
        vary::destroyQueue(game_queues::kEffectsQueue);
        luaZev::destroy();
        root::testing::runStep("remove editor scene");
        // Activity is process-wide state that one test switches off; putting it back here keeps an
        // early exit from that test from leaving later ones inactive.
        app::testing::setActivity(true, false);
        EXPECT_TRUE(root::testing::runStep("remove client services"));
        SessionRig::TearDown();
    }

    // Asks for the base the way the scripts do and pumps until its scene is built.
    bool enterAndBuild(const builder::ProfileData& answer, const char* enterPath = kOwnerEnter) {
        // The answer is in place and the game is listening before the request goes out, so the
        // reply cannot arrive ahead of either. A path other than kOwnerEnter is taken as a guest
        // visit, so the answer's mode has to fit the path. False comes back if the scene is not
        // seen in time.
        server.setAnswer(enterPath, GameServer::success(builder::serialise(answer)));
        game::listenForStarBase();
        // Wrapping one side in std::string compares the text; two const char* would compare
        // addresses.
        if (std::string(enterPath) == kOwnerEnter)
            EXPECT_TRUE(gameAPI::profile::requestOwnStarBase(false));
        else
            EXPECT_TRUE(gameAPI::profile::requestGuestStarBase("player-0002"));
        return pumpUntilSeen(EVENT_STAR_BASE_SCENE_LOADED);
    }
};

// The strings are copied out of the callback's arguments, and onClosed is kept uncalled so that
// the test decides when the alert closes and can check the state before that.
struct Alert {
    std::string title;
    std::string text;
    platform::AlertCallback onClosed;
};
// Global because the lambda that fills it captures nothing. Each case clears it first.
std::vector<Alert> gAlerts;

// Wanted content archives are fetched before the scene: a failed query or download shows its alert and restarts
// when closed; the starter archive restarts at once; any other archive lets the loading go on.
TEST_F(GameTest, WantedContentIsFetchedBeforeTheSceneAndItsErrorsRestart) {
    struct Case {
        const char* archive;
        bool queryFails;
        bool downloadDrops;
        const char* alertTitle;  // null: no alert
        const char* alertText;
        bool sceneBuilt;
    };
    // The two failures put their message in different columns: the failed query has it as the
    // title with "Error" as the text, the dropped download the other way round. The starter row
    // has no failure and no alert, yet expects no scene, because it restarts by itself.
    const Case cases[] = {
        {"units", true, false, "Error has occurred while requesting content info!", "Error", false},
        {"units", false, true, "Error", "Error has occurred while downloading content info!", false},
        {"starter", false, false, nullptr, nullptr, false},
        {"units", false, false, nullptr, nullptr, true},
    };
    platform::setShowAlertCallback([](const char* title, const char* text, platform::AlertCallback onClosed) {
        gAlerts.push_back({title, text, onClosed});
    });
    // A constant answer keeps the machine's real network state from deciding the result.
    platform::setGetNetworkReachabilityCallback([] { return 1; });
    support::ContentServer contentServer;
    ASSERT_TRUE(contentServer.start());
    const std::filesystem::path zipPath = std::filesystem::temp_directory_path() / "game_test_pack.zip";
    // The archive is made once, read into memory and deleted from disk; the cases serve the same
    // bytes under different names.
    file_test::makeZip(zipPath, {{"pack.txt", std::string(3000, 'p')}}, true);
    const std::string bytes = file_test::slurp(zipPath);
    std::filesystem::remove(zipPath);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.archive) + (c.queryFails ? " query fails" : "") + (c.downloadDrops ? " drops" : ""));
        gAlerts.clear();
        events.clear();
        contentServer.setFile(std::string("packs/") + c.archive + ".zip", bytes);
        // A zip's closing record alone takes 22 bytes, so a connection dropped after 10 bytes
        // always leaves the archive incomplete.
        contentServer.setDropAfter(c.downloadDrops ? std::optional<size_t>(10) : std::nullopt);
        // The update check gets either a 500 or a list with one archive. The name, the url and the
        // size are built from this case's archive and the real byte count, so the entry matches
        // the file that the content server holds.
        server.setAnswer(content::kDefaultUpdateCheckUrl,
                         c.queryFails ? GameServer::failure(500, "INTERNAL", "down")
                                      : GameServer::success(
                                            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><dict>"
                                            "<key>name</key><string>" + std::string(c.archive) + "</string>"
                                            "<key>type</key><string>full</string><key>url</key><string>" +
                                            contentServer.url(false) + "packs/" + c.archive + ".zip</string>"
                                            "<key>size</key><integer>" + std::to_string(bytes.size()) +
                                            "</integer><key>state</key><string>v1</string></dict></dict></plist>"));
        // Started afresh for each case and shut down at its end, so a wanted archive does not
        // carry over. The archive has to be wanted before the base is requested, since it is the
        // base's arrival that leads to the fetch.
        perf_manager::init();
        ASSERT_TRUE(perf_manager::wantZip(c.archive));
        server.setAnswer(kOwnerEnter, GameServer::success(builder::serialise(builder::sampleOwnBase())));
        game::listenForStarBase();
        ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(false));
        // Three outcomes end the wait: the scene was built, an alert was shown, or the base
        // arrived and is gone again, which is the silent restart of the starter archive. The last
        // one needs the ready event as well, because before the answer arrives there is no base
        // either and the wait would end at once.
        ASSERT_TRUE(pumpUntil([this] {
            return events.count(EVENT_STAR_BASE_SCENE_LOADED) > 0 || !gAlerts.empty() ||
                   (events.count(EVENT_STAR_BASE_READY) > 0 && !gameAPI::profile::getStarBase());
        }));
        EXPECT_EQ(events.count(EVENT_STAR_BASE_SCENE_LOADED) > 0, c.sceneBuilt);
        if (c.alertTitle) {
            ASSERT_EQ(gAlerts.size(), 1u);
            EXPECT_EQ(gAlerts[0].title, c.alertTitle);
            EXPECT_EQ(gAlerts[0].text, c.alertText);
            EXPECT_NE(gameAPI::profile::getStarBase(), nullptr) << "the base stays until the alert is closed";
            // Closing the alert is what triggers the restart, so the check for a released base
            // below comes after this call.
            gAlerts[0].onClosed();
        } else {
            EXPECT_TRUE(gAlerts.empty());
        }
        // One check covers all the rows: the base survives exactly when the scene was built, and
        // the starter row must have lost it without an alert.
        EXPECT_EQ(gameAPI::profile::getStarBase() == nullptr, !c.sceneBuilt) << "the game restarted";
        game::shutdown();
        perf_manager::shutdown();
        // Three of the four cases use "units". Closing and removing it makes the next case start
        // without a copy left by an earlier one.
        content::close(c.archive);
        content::remove(c.archive);
    }
}

// The base's arrival and the start of the game are separate steps: while the app is inactive the
// game stays uninitialised and logs that it waits, and activation lets the same base go on to its
// scene without a new request.
TEST_F(GameTest, ABaseReadyWhileInactiveWaitsForActivation) {
    app::testing::setActivity(false, false);
    server.setAnswer(kOwnerEnter, GameServer::success(builder::serialise(builder::sampleOwnBase())));
    game::listenForStarBase();
    ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(false));
    ASSERT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
    // Capturing starts after the ready event, so the "wait" line must come from the frames pumped
    // while the base is already there.
    logCapture.start();
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(game_state::isInited());
    EXPECT_NE(logCapture.take().find("wait\n"), std::string::npos);
    app::testing::setActivity(true, false);
    ASSERT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_SCENE_LOADED));
    EXPECT_TRUE(game_state::isInited());
    EXPECT_TRUE(gameAPI::profile::getStarBase()->isStarted());
}

// A timed attack whose resources finish loading after the configured limit goes back home without its scene;
// the next attack search carries "after_download_content" once.
TEST_F(GameTest, AnOverranAttackLoadingGoesHomeAndTheNextSearchSaysSoOnce) {
    // The limit is written into the configuration that the game reads. An elapsed time cannot be
    // below -1, so any load counts as overrun and the test need not wait for a real one. The old
    // key is removed first so that the new value does not stand beside it.
    plist::Elem config(config::get(ctConfig));
    plist::Elem game = config.getElem("game");
    if (!game) game = config.addDict("game");
    game.removeElem("max_loading_time");
    game.addInt("max_loading_time", -1);
    events.listen({EVENT_RESOURCES_LOADING_FINISHED});
    const char* preview = "proto_gs_api/star_base/attack/preview";
    const char* search = "proto_gs_api/star_base/attack/search";
    server.setAnswer(preview, GameServer::success(builder::serialise(builder::answerForMode(gameAPI::modeAttack))));
    // Finding nobody means that neither search brings in a base, so nothing but the request itself
    // can use up the flag between the two.
    server.setAnswer(search, GameServer::failure(404, "NotFound", "nobody"));
    lua_State* L = luaZev::getLuaState();
    // With a player id the script call asks for that player's preview; the calls below pass an
    // empty id and go to the search path.
    ASSERT_EQ(luaL_dostring(L, "requestStarBaseForAttack('player-0002', false)"), 0) << lua_tostring(L, -1);
    ASSERT_TRUE(pumpUntilSeen(EVENT_RESOURCES_LOADING_FINISHED));
    // An absent event can only be checked after giving it time to come, hence the extra frames
    // after the resources have finished.
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(events.count(EVENT_STAR_BASE_SCENE_LOADED), 0u) << "no scene after the overrun";
    for (size_t n = 1; n <= 2; ++n) {
        ASSERT_EQ(luaL_dostring(L, "requestStarBaseForAttack('', false)"), 0) << lua_tostring(L, -1);
        // Both conditions are needed: the nth request has reached the server, and the profile is
        // no longer busy, so the next search does not start on top of an unanswered one.
        ASSERT_TRUE(pumpUntil(
            [&] { return requestsTo(search).size() == n && !gameAPI::profile::isStarBaseRequesting(); }));
    }
    const auto searches = requestsTo(search);
    EXPECT_TRUE(searches[0].arg("after_download_content"));
    EXPECT_FALSE(searches[1].arg("after_download_content")) << "taken by the first search";
    // The configuration outlives this test, so the limit is taken out again for those that follow.
    game.removeElem("max_loading_time");
}

// Saving from the scripts waits for frames that sum to one second, and several saves within it write once.
TEST_F(GameTest, AScriptSaveIsWrittenOnceAfterFramesOfOneSecond) {
    ASSERT_TRUE(enterAndBuild(builder::sampleOwnBase()));
    server.setAnswer("proto_gs_api/star_base/owner/set_key_value", GameServer::success(""));
    game::loadProfile();
    const char* profile = "profile.plist";
    // A file already there would make the existence checks meaningless, so it is deleted before
    // the first save and again after the first write.
    std::filesystem::remove(storage->pathOf(file::stDocuments, profile));
    lua_State* L = luaZev::getLuaState();
    // Runs a chunk and then empties the stack, so that neither results nor an error message pile
    // up between calls.
    const auto run = [L](const char* code) {
        EXPECT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
        lua_settop(L, 0);
    };
    // Two saves are asked for, then three frames pass: 0.25 * 3 = 0.75, still short of one second.
    // A quarter is exact in binary, so the fourth frame brings the sum to exactly 1.0 with no
    // rounding to blur the limit.
    run("game_saveProfile() game_saveProfile() gameUpdate(0.25) gameUpdate(0.25) gameUpdate(0.25)");
    EXPECT_FALSE(storage->fileExists(file::stDocuments, profile)) << "three quarters of a second";
    run("gameUpdate(0.25)");
    EXPECT_TRUE(storage->fileExists(file::stDocuments, profile)) << "written at the frame that reaches one second";
    std::filesystem::remove(storage->pathOf(file::stDocuments, profile));
    // Eight frames are two more seconds. Had the second save stayed pending, it would have written
    // the file again within them.
    run("for i = 1, 8 do gameUpdate(0.25) end");
    EXPECT_FALSE(storage->fileExists(file::stDocuments, profile)) << "written once";
    game::releaseProfile();
}

// The guest visit comes first, so that no credentials request from an own base can be in the list
// when it is checked for being empty. For the own base the request going out is enough; the
// connection itself is not awaited.
TEST_F(GameTest, OnlyTheOwnBaseConnectsTheChat) {
    builder::ProfileData guest = builder::answerForMode(gameAPI::modeGuest);
    ASSERT_TRUE(enterAndBuild(guest, "proto_gs_api/star_base/guest/enter"));
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(requestsTo("proto_gs_api/chat/get_credentials").empty());
    EXPECT_FALSE(chat::isConnecting() || chat::isConnected());
    game::shutdown();
    ASSERT_TRUE(enterAndBuild(builder::sampleOwnBase()));
    ASSERT_TRUE(pumpUntil([this] { return !requestsTo("proto_gs_api/chat/get_credentials").empty(); }));
}

TEST_F(GameTest, AnUnplaceableBuildingIsRemovedAndTheNextOneStillBuilt) {
    builder::ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    // Headquarters level 5 allows the three towers.
    answer.mutable_star_base()->mutable_builds(0)->set_level(5);
    // (A build off the map never gets here: the answer check refuses it.)
    builder::addBuild(answer, Building::btGattlingTower, 51, 1, 30, 30);
    builder::addBuild(answer, Building::btGattlingTower, 52, 1, 34, 30);
    // Inside the map but outside the building zone.
    builder::addBuild(answer, Building::btGattlingTower, 53, 1, 2, 2);
    // Started before the base is requested, because the refusal is logged while the scene is being
    // built.
    logCapture.start();
    ASSERT_TRUE(enterAndBuild(answer));
    const StarBase* base = gameAPI::profile::getStarBase();
    // Tower 53 must be gone from the base itself and not merely missing from the map; the two that
    // remain keep their order.
    ASSERT_EQ(base->getBuildingsCount(Building::btGattlingTower), 2);
    EXPECT_EQ(base->getBuildingOfType(Building::btGattlingTower, 0)->getUID(), 51);
    EXPECT_EQ(base->getBuildingOfType(Building::btGattlingTower, 1)->getUID(), 52);
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("gattling_tower cannot establish (4:4, "), std::string::npos) << log;
    int32_t count = 0;
    // Looks at the map's side of the same result: an object left behind by the refused tower would
    // make the count four.
    vary::getQueueObjects(11, count);
    EXPECT_EQ(count, 3) << "the headquarters and the two towers stand on the map";
}

// The running game is the layout editor's scene: it builds at the pre-builder's cell, and once the game stops it
// aims at the map's centre.
TEST_F(GameTest, TheLayoutEditorBuildsInTheRunningGamesScene) {
    constexpr int32_t kWallUid = 6;
    builder::ProfileData answer = builder::answerForMode(gameAPI::modeEditor);
    // The wall is among the base's builds but is not added to the preset, which gets the
    // headquarters here, so the editor still has it to place. Its cell (30, 30) differs from both
    // positions expected below, so neither can come from the answer.
    builder::addBuild(answer, Building::btWall, kWallUid, 1, 30, 30);
    auto* headquarters = answer.mutable_star_base_presets(0)->add_builds();
    headquarters->set_uid(1);
    headquarters->set_type(static_cast<game_logic::builds::BuildType>(1));
    headquarters->mutable_position()->set_x(4);
    headquarters->mutable_position()->set_y(6);
    server.setAnswer("proto_gs_api/star_base/editor/enter", GameServer::success(builder::serialise(answer)));
    game::listenForStarBase();
    ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(true));
    ASSERT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_SCENE_LOADED));
    StarBase* base = gameAPI::profile::getStarBase();
    ASSERT_EQ(base->getMode(), gameAPI::modeEditor);

    // With the pre-builder on, the wall must land on its cell (20, 20).
    input_manager::setEditorPrebuilder(true, Vec2(20, 20));
    ASSERT_TRUE(base->editorBuild(false, kWallUid));
    EXPECT_EQ(base->getBuildingByUID(kWallUid)->getPosition(), Vec2(20, 20));
    // This stops the game but does not release the base, which is why `base` can still be used
    // below.
    game::shutdown();
    // The wall has to be taken off before the same uid can be built a second time.
    ASSERT_TRUE(base->editorBuildingRemove(base->getBuildingByUID(kWallUid)));
    ASSERT_TRUE(base->editorBuild(false, kWallUid));
    // The pre-builder is still switched on at (20, 20) here, so landing on (42, 42) shows that its
    // cell counts only while the game runs.
    EXPECT_EQ(base->getBuildingByUID(kWallUid)->getPosition(), Vec2(42, 42));
    // The pre-builder belongs to the input manager and is not reset by the game's shutdown, so the
    // test switches it off.
    input_manager::setEditorPrebuilder(false, Vec2(0.0f));
}

// The chat events are fired by hand over a guest base, which opens no chat of its own, so what the
// scripts hear comes from this test alone.
TEST_F(GameTest, ChatMessagesAndRoomHistoriesReachTheScripts) {
    ASSERT_TRUE(enterAndBuild(builder::answerForMode(gameAPI::modeGuest), "proto_gs_api/star_base/guest/enter"));
    lua_State* L = luaZev::getLuaState();
    // The script functions are replaced after the scene is built, because the game's start loads
    // the scripts and would define them again.
    ASSERT_EQ(luaL_dostring(L, R"(
        heard = ''
        function onChatMessageReceived(m) heard = heard .. m:getUserDisplayName() .. ':' .. m:getMessage() .. ':' ..
            m:getChatroomId() .. ' ' end
        function onChatRoomConnected(room) heard = heard .. 'room ' .. room .. ' ' end
    )"), 0);
    chat::AbstractMessageResponse message;
    const char text[] = "hi";
    message.setup("7", "peer@chat", "Ann", "room@conf", "chat", 1700000000, text, 2, false, "");
    // The number is set apart from the textual room "room@conf", and it is this number that the
    // script gets from getChatroomId.
    message.chatRoomId = 1;
    event::fire(EVENT_CHAT_MESSAGE_RECEIVED, &message);
    // The room number travels in the pointer value itself, so there is nothing to dereference. The
    // result is read right after with no pumping, which relies on the event reaching the script
    // during the fire call.
    event::fire(EVENT_CHAT_ROOM_HISTORY, reinterpret_cast<void*>(intptr_t{3}));
    lua_getglobal(L, "heard");
    EXPECT_STREQ(lua_tostring(L, -1), "Ann:hi:1 room 3 ");
    lua_pop(L, 1);
}

// A mine whose boost runs when the scene is built is announced to the base's script handler (the sample handler
// reports what it hears to the server as a "ui_action").
TEST_F(GameTest, ABoostedMineIsAnnouncedWhenTheSceneIsBuilt) {
    ASSERT_TRUE(enterAndBuild(builder::sampleOwnBase()));
    // Sends the collected actions now, so that the announcement can be found among the server's
    // requests.
    gameAPI::protocol::flushActions(false);
    // Searches every action request received so far. The first "onMineBoostStarted" found decides
    // the answer, so one with a number other than 30 lets the wait run out and the test fail.
    auto announced = [this] {
        for (const auto& request : requestsTo(kOwnerActions))
            for (const auto& action : actionsOf(request))
                if (action.name() == "ui_action" && action.args_size() == 2 &&
                    action.args(0).string_value() == "onMineBoostStarted")
                    return action.args(1).int_value() == 30;
        return false;
    };
    EXPECT_TRUE(pumpUntil(announced));
}

// Building the own scene lets go of every star port's emptied production queue; a queue with units stays.
TEST_F(GameTest, TheOwnSceneDropsEmptiedProductionQueues) {
    // Both directions are checked, since dropping every queue would pass the empty case too.
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "units queued" : "queue empty");
        events.clear();
        builder::ProfileData answer = builder::sampleOwnBase();
        if (queued) {
            auto* task = builder::findBuild(answer, 40)->add_production_unit_tasks();
            task->set_unit_type(game_logic::units::UnitType(1));
            task->set_count(2);
        }
        ASSERT_TRUE(enterAndBuild(answer));
        // The cast is unchecked: it relies on uid 40 being a star port in the sample base, the
        // same uid that gets the units above.
        const auto* port = static_cast<const gameAPI::StarPort*>(gameAPI::profile::getStarBase()->getBuildingByUID(40));
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->getProductionProcess() != nullptr, queued);
        game::shutdown();
    }
}

// Atlas failures, search results and inventory updates reach the scripts while the game runs; a chat result
// reaches them only then too, and after gameShutdown none of them does.
TEST_F(GameTest, LoadFailuresSearchResultsAndInventoryReachTheScriptsWhileTheGameRuns) {
    ASSERT_TRUE(enterAndBuild(builder::answerForMode(gameAPI::modeGuest), "proto_gs_api/star_base/guest/enter"));
    lua_State* L = luaZev::getLuaState();
    ASSERT_EQ(luaL_dostring(L, R"(
        heard = {}
        function onErrorInResourceLoading(code, name) heard[#heard + 1] = 'load ' .. code .. ' ' .. name end
        function onStarBaseFound(id, online) heard[#heard + 1] = 'found ' .. id .. ' ' .. tostring(online) end
        function onInventoryUpdated() heard[#heard + 1] = 'inventory' end
        function onChatNotConnected() heard[#heard + 1] = 'chat not connected' end
    )"), 0);
    // The payloads live on this function's stack or are packed into the pointer, so the handlers
    // must finish with them during the fire call. A null result stands for a failed chat
    // connection, which the script hears as "chat not connected".
    auto postAll = [] {
        AtlasLoadFailedEvent failure{AtlasLoadFailedEvent::kPlist, "ui/atlas.plist"};
        event::fire(EVENT_ATLAS_LOAD_FAILED, &failure);
        const gameAPI::profile::PlayerSearchResult found{"P-9", true};
        event::fire(EVENT_PLAYER_SEARCH_RESULT, const_cast<gameAPI::profile::PlayerSearchResult*>(&found));
        event::fire(EVENT_MODULE_INVENTORY_UPDATED, reinterpret_cast<void*>(intptr_t{1}));
        event::fire(EVENT_CHAT_CONNECTION_RESULT, nullptr);
    };
    postAll();
    // The order heard is the order fired, and the atlas failure's kPlist code reaches the script
    // as the number 2.
    EXPECT_EQ(support::takeHeard(L), (std::vector<std::string>{"load 2 ui/atlas.plist", "found P-9 true", "inventory",
                                                                "chat not connected"}));
    game::shutdown();
    // The same four events again: the first lot has already been taken from the list, so an entry
    // found now would have been delivered after the shutdown.
    postAll();
    EXPECT_TRUE(support::takeHeard(L).empty());
}

// The resource step asks the scripts with the star base itself, and rented drones are announced in the own base
// only.
TEST_F(GameTest, TheResourceStepGetsTheBaseAndOnlyTheOwnBaseAnnouncesRentedDrones) {
    // The wrappers are appended to the script file and not run in the state, because the game's
    // start loads the file and would overwrite them. Each wrapper notes its call and passes on to
    // the sample function, saved in a local beforehand, so loading still works. Loading the file
    // also resets `heard`.
    const std::string logic = storage->readFile(file::stData, "scripts/GameLogic.lua");
    storage->writeFile(file::stData, "scripts/GameLogic.lua", logic + R"(
        heard = {}
        local sampleCheck, sampleLoad = luaCheckNeedDownloadResources, luaUnloadUnneededAndLoad
        local sampleHandler = luaCreateGameAPIEventHandler
        function luaCheckNeedDownloadResources(base)
            heard[#heard + 1] = 'check ' .. base:getMode()
            return sampleCheck(base)
        end
        function luaUnloadUnneededAndLoad(base)
            heard[#heard + 1] = 'load ' .. base:getMode()
            sampleLoad(base)
        end
        function luaCreateGameAPIEventHandler()
            local handler = sampleHandler()
            handler.onSpawnAdditionalDron = function(_, uid) heard[#heard + 1] = 'drone ' .. uid end
            return handler
        end
    )");
    // The mode numbers in the expected lines are 0 for the own base and 1 for the guest. Both
    // answers get the same two drones, yet only the own base may list them.
    const struct {
        builder::ProfileData answer;
        const char* path;
        std::vector<std::string> heard;
    } cases[] = {
        {builder::sampleOwnBase(), kOwnerEnter, {"check 0", "load 0", "drone 900", "drone 901"}},
        {builder::answerForMode(gameAPI::modeGuest), "proto_gs_api/star_base/guest/enter", {"check 1", "load 1"}},
    };
    // Copied on purpose: the table is const and the drones are added to the case's answer.
    for (auto c : cases) {
        SCOPED_TRACE(c.path);
        events.clear();
        for (uint32_t uid : {900u, 901u}) {
            auto* drone = c.answer.add_additional_drones();
            drone->set_uid(uid);
            // This is 4026531840, which as Unix seconds falls in 2097, so the rental has not run
            // out when the scene is built. It does not fit a signed 32-bit integer.
            drone->set_end_time(0xF0000000u);
        }
        ASSERT_TRUE(enterAndBuild(c.answer, c.path));
        EXPECT_EQ(support::takeHeard(luaZev::getLuaState()), c.heard);
        game::shutdown();
        // The shutdown leaves the base in place, so it is released separately and the next case
        // starts without one.
        gameAPI::profile::releaseStarBase();
    }
}

// A script searches for a player by each key of StarBaseSearchParam; the answer reaches it as onStarBaseFound.
TEST_F(GameTest, AScriptSearchesForAPlayerAndHearsTheAnswer) {
    ASSERT_TRUE(enterAndBuild(builder::sampleOwnBase()));
    const char* path = "proto_gs_api/star_base/developer/search_player_id";
    server.setAnswer(path, GameServer::success("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>player_id"
                                               "</key><string>P-9</string><key>player_online</key><true/></dict>"
                                               "</plist>"));
    lua_State* L = luaZev::getLuaState();
    // Defined once the scene is up, for the scripts loaded at the game's start would otherwise
    // replace it.
    ASSERT_EQ(luaL_dostring(L, "heard = {} function onStarBaseFound(id, online) heard[#heard + 1] = id .. ' ' .. "
                               "tostring(online) end"), 0);
    // The first three searches pass their value as the second argument, the name search as the
    // third.
    const struct {
        const char* call;
        const char* key;
        const char* value;
    } cases[] = {
        {"searchStarBase(StarBaseSearchParam.sbspGameCenter, 'G:1', '')", "game_center_id", "G:1"},
        {"searchStarBase(StarBaseSearchParam.sbspEmail, 'a@b.c', '')", "email", "a@b.c"},
        {"searchStarBase(StarBaseSearchParam.sbspFBId, 'F1', '')", "fb_id", "F1"},
        {"searchStarBase(StarBaseSearchParam.sbspPlayerName, '', 'Bob')", "player_name", "Bob"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Without this the count of one request below would include those of the earlier cases.
        server.clearRequests();
        EXPECT_EQ(support::evalLua(L, c.call), "true");
        ASSERT_TRUE(pumpUntil([] { return !gameAPI::profile::isStarBaseRequesting(); }));
        const auto sent = requestsTo(path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].arg(c.key), std::optional<std::string>(c.value));
        EXPECT_EQ(support::takeHeard(L), std::vector<std::string>{"P-9 true"});
    }
    // Ties the table above to the enumeration: a fifth key changes this number and calls for a
    // case of its own.
    EXPECT_EQ(support::evalLua(L, "StarBaseSearchParam.numStarBaseSearchParams"), "4");
    // The 'x' sits in the id's place while the name is empty, so a name search must not fall back
    // on the id. The refusal also raises an assertion, which is taken below.
    EXPECT_EQ(support::evalLua(L, "searchStarBase(StarBaseSearchParam.sbspPlayerName, 'x', '')"), "false")
        << "a name search needs the name";
    EXPECT_FALSE(asserts.take().empty());
}

// The model handles the scene objects' "setAPI" received (buildings as their own class, garbage) answer nil once
// their object is gone: a mine the script removed, and every one of them after the base is released.
TEST_F(GameTest, SceneModelHandlesAnswerNilOnceTheirObjectIsGone) {
    ASSERT_TRUE(enterAndBuild(builder::sampleOwnBase()));
    lua_State* L = luaZev::getLuaState();
    // Collects each scene object's `api` field into one Lua array, which becomes a global so that
    // the handles stay reachable after the objects have gone.
    lua_newtable(L);
    int32_t count = 0;
    GameLuaObject* const* objects = map::getSceneObjects(count);
    for (int32_t i = 0; i < count; ++i) {
        pushLuaRef(L, objects[i]->getLuaObj());
        if (lua_istable(L, -1)) lua_getfield(L, -1, "api");
        else lua_pushnil(L);
        // The stack holds the array, the object and its api, so -3 is the array. The call pops the
        // api, and the pop below removes the object. Storing nil at length + 1 leaves the length
        // as it is, so an object without an api makes no hole.
        lua_rawseti(L, -3, static_cast<int>(lua_objlen(L, -3)) + 1);
        lua_pop(L, 1);
    }
    lua_setglobal(L, "apis");
    // The result is copied into a std::string before the stack is cleared, as the pointer from Lua
    // is not valid after that. An error or a result that is not a string gives "".
    const auto run = [L](const char* code) {
        const bool ok = luaL_dostring(L, code) == 0;
        EXPECT_TRUE(ok) << lua_tostring(L, -1);
        std::string result = ok && lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_settop(L, 0);
        return result;
    };
    // Handles are told apart by their metatable, which is the class itself. The mine answers level
    // 4, then nil for level and uid once removed, while the garbage still answers 300, so removing
    // one object does not cut off the others.
    EXPECT_EQ(run(R"(
        local function first(class) for _, api in ipairs(apis) do if getmetatable(api) == class then return api end end end
        mine, garbage = first(TitanMine), first(Garbage)
        local level = mine:getLevel()
        mine:removeSelf()
        return table.concat({level, tostring(mine:getLevel()), tostring(mine:getUID()), tostring(garbage:getUID())}, ","))"),
              "4,nil,nil,300");
    game::shutdown();
    gameAPI::profile::releaseStarBase();
    // Answers are gathered as keys, so equal ones merge: a single "nil" means that no handle gave
    // anything else. An empty `apis` would give "" and fail, so the check cannot pass for lack of
    // handles.
    EXPECT_EQ(run(R"(
        local answers = {}
        for _, api in ipairs(apis) do answers[tostring(api:getUID())] = true end
        local list = {} for k in pairs(answers) do list[#list + 1] = k end
        return table.concat(list, ","))"),
              "nil");
}

// A pile and a decoration that the scene's own callbacks end while the scene stands them: each one after them
// still gets its scene object, once.
TEST_F(GameTest, APileOrDecorationEndedWhileTheSceneStandsItSkipsNoOther) {
    lua_State* L = luaZev::getLuaState();
    // Removing the raw global makes reads and writes of that name go through the metatable: a read
    // gives the wrapper, and a write by the scripts replaces the function it calls. The wrapped
    // setup notes the uid before ending pile 300 or decoration 400, because the handle answers nil
    // afterwards, and then runs the original setup on the ended object.
    ASSERT_EQ(luaL_dostring(L, R"(
        stood = {}
        -- The scripts (re)define LuaCreateGameObject when the game starts: the wrap takes whichever is defined.
        local create = rawget(_G, "LuaCreateGameObject")
        rawset(_G, "LuaCreateGameObject", nil)
        local function wrapped(kind, object)
          local t = create(kind, object)
          local setup = t.setupWithAPI
          function t:setupWithAPI(...)
            local uid = self.api and self.api:getUID()
            if uid then stood[#stood + 1] = uid end
            if uid == 300 then self.api:removeInstantly() end
            if uid == 400 then self.api:sell() end
            if setup then return setup(self, ...) end
          end
          return t
        end
        setmetatable(_G, {
          __index = function(_, key) if key == "LuaCreateGameObject" then return wrapped end end,
          __newindex = function(t, key, value)
            if key == "LuaCreateGameObject" then create = value else rawset(t, key, value) end
          end})
        )"), 0)
        << lua_tostring(L, -1);
    builder::ProfileData answer = builder::sampleOwnBase();
    answer.mutable_player_info()->set_crystals(10000);
    ASSERT_TRUE(enterAndBuild(answer));
    const StarBase* base = gameAPI::profile::getStarBase();
    // Exactly one of each kind is missing, so the two calls did end their objects and nothing else
    // was lost.
    EXPECT_EQ(base->getGarbagesCount(), answer.star_base().garbages_size() - 1);
    EXPECT_EQ(base->getDecorationsCount(), answer.star_base().decorations_size() - 1);
    // The expected uids come from the answer and so include 300 and 400, which were stood before
    // they were ended.
    std::vector<int32_t> expected;
    for (const auto& garbage : answer.star_base().garbages()) expected.push_back(static_cast<int32_t>(garbage.id()));
    for (const auto& decoration : answer.star_base().decorations())
        expected.push_back(static_cast<int32_t>(decoration.id()));
    std::vector<int32_t> stood;
    lua_getglobal(L, "stood");
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
        lua_rawgeti(L, -1, i);
        const auto uid = static_cast<int32_t>(lua_tointeger(L, -1));
        // The wrapper also notes other scene objects, such as buildings; this range keeps the
        // sample's piles and decorations.
        if (uid >= 300 && uid < 500) stood.push_back(uid);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // The order of standing is not under test, so both lists are sorted. They stay vectors because
    // a set would hide an object that was stood twice.
    std::sort(expected.begin(), expected.end());
    std::sort(stood.begin(), stood.end());
    EXPECT_EQ(stood, expected);
}

}  // namespace
}  // namespace session_test
