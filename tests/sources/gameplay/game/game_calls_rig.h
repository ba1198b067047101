#pragma once

// The rig of the game's calls table: the game object with the sample scripts over the session rig's game server,
// as GameTest runs it, with the chat on a scripted transport, the rewarded videos and the account's services; the
// ending scripts (ending_script.h) hear every call the game makes into the scripts. At a planned call the scripts
// end a sibling building, the object the call is about, or the current base (released, or replaced by the kept own
// base the way the scripts' own-base request does), while the C++ frames below still hold theirs.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/ads_manager.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/content.h"
#include "ZEVEngine/native/common/resource_loader.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/network/chat/chat.h"
#include "ZEVEngine/native/network/zev_curl.h"
#include "sources/ads/video_ads.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/game/game.h"
#include "sources/gameplay/perf_manager/perf_manager.h"
#include "sources/root/root.h"
#include "sources/tools/game_account.h"
#include "tests/ZEVEngine/native/core/file_fixture.h"
#include "tests/ZEVEngine/native/network/chat/scripted_xmpp.h"
#include "tests/sources/gameAPI/logic/ending_script.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/content_server/content_server.h"
#include "tests/support/lua/lua_script.h"

namespace game_calls_test {

namespace builder = support::profile_builder;
using gameAPI::Building;
using gameAPI::StarBase;
using session_test::GameServer;
using Strings = std::vector<std::string>;

// Two boosted titan mines, a gattling tower and its sibling.
constexpr uint32_t kMineUID = 30;
constexpr uint32_t kSecondMineUID = 31;
constexpr uint32_t kTowerUID = 51;
constexpr uint32_t kSiblingUID = 52;
constexpr const char* kOwnerBase = "proto_gs_api/star_base/owner";
constexpr const char* kArchive = "units";

// Appended to the sample's GameLogic.lua, so that it runs each time the game loads it: every global the game
// calls hears the call first (ending_script's hear) and then gives the sample's answer; the base's handler does
// the same for each of its methods. `needResources` makes the next resource check answer that the base's
// resources must be downloaded first.
constexpr const char* kHearingGameLogic = R"lua(
heardCalls = heardCalls or {}
local function hearing(owner, name, key)
  local sample = owner[name]
  if heardCalls[sample] then return end
  local wrapper = function(...)
    hear(key, ...)
    if sample then return sample(...) end
  end
  heardCalls[wrapper] = true
  owner[name] = wrapper
end
local sampleCheck = luaCheckNeedDownloadResources
function luaCheckNeedDownloadResources(base)
  if needResources then
    needResources = false
    return true
  end
  return sampleCheck(base)
end
local sampleHandler = luaCreateGameAPIEventHandler
function luaCreateGameAPIEventHandler()
  local inner = sampleHandler()
  return setmetatable({}, {__index = function(_, name)
    return function(_, ...)
      hear(name, ...)
      return inner[name](inner, ...)
    end
  end})
end
for _, name in ipairs({'GameLogicInit', 'luaCheckNeedDownloadResources', 'luaShowDownloadResourcesConfirmationDialog',
    'luaUnloadUnneededAndLoad', 'onLoadingProgressChanged', 'onResourcesLoaded', 'onLoadProfile',
    'onLoadProfileServer', 'luaCreateGameAPIEventHandler', 'onAfterSceneLoaded', 'onBeforeShutdownGame',
    'onShutdownGame', 'onAppDeactivate', 'onAppActivate', 'onErrorInResourceLoading', 'onStarBaseFound',
    'onInventoryUpdated', 'onChatConnected', 'onChatNotConnected', 'onChatDisconnected', 'onChatRoomConnected',
    'onChatMessageReceived', 'onAttackStatusChanged', 'luaOnGotDownloadContentSize',
    'onInternetConnectionStateChanged'}) do
  hearing(_G, name, name)
end
for _, name in ipairs({'startDownloading', 'setDownloadProgress', 'finishDownloading'}) do
  hearing(Loading, name, 'Loading.' .. name)
end
)lua";

// The calls of a base's start, from the game's set-up to its scene.
const Strings kStartCalls = {"GameLogicInit", "luaCheckNeedDownloadResources",
                             "luaShowDownloadResourcesConfirmationDialog", "Loading.startDownloading",
                             "Loading.setDownloadProgress", "Loading.finishDownloading", "luaUnloadUnneededAndLoad",
                             "onLoadingProgressChanged", "onResourcesLoaded", "onLoadProfile", "onLoadProfileServer",
                             "luaCreateGameAPIEventHandler", "onMineBoostStarted", "onAfterSceneLoaded"};

// The scripts' base ending, with the replacement asked for as the scripts' own-base request asks: the game
// listens for the base it brings.
inline int endBaseAsTheScripts(lua_State* L) {
    if (std::string(luaL_checkstring(L, 1)) == "replace") game::listenForStarBase();
    return ending_script::endBaseFromScript(L);
}

inline std::string plistOf(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>";
}

class GameCallsTest : public session_test::SessionRig {
public:
    using SessionRig::pumpUntil;

    // What the rows drive. Asks the server for the own base (past a kept one) the way the scripts do; the game
    // listens for it.
    void requestOwnBase() {
        server.setAnswer(session_test::kOwnerEnter, GameServer::success(builder::serialise(ownAnswer())));
        game::listenForStarBase();
        EXPECT_TRUE(gameAPI::profile::requestStarBaseImpl(kOwnerBase, "enter", KeyValues{}));
    }
    // The planned call was made; frames run until then (at most the rig's wait).
    bool pumpUntilPlanDone() { return pumpUntil([] { return ending_script::planDone(); }); }
    // Runs a chunk of script as the sample's screens do.
    static void run(const std::string& code) { EXPECT_TRUE(support::runLua(luaZev::getLuaState(), code)); }
    // The chat's transport reaches the states, and a frame takes them.
    static void reach(std::initializer_list<int32_t> states) {
        ScriptedXmpp* transport = ScriptedXmpp::current();
        ASSERT_NE(transport, nullptr);
        for (int32_t state : states) transport->reach(state);
        frame();
    }
    // The chat that the own base's start set up connects once its credentials are in.
    void connectChat() {
        ASSERT_TRUE(pumpUntil([] { return !chat::isConnecting(); }));
        reach({chat::xsConnecting, chat::xsConnected});
        ASSERT_TRUE(chat::isConnected());
    }
    // The root's own handlers hear its events for the drive, as in the client.
    static void withRootEvents(const std::function<void()>& drive) {
        ASSERT_TRUE(root::testing::runStep("subscribe events"));
        drive();
        EXPECT_TRUE(root::testing::runStep("unsubscribe events"));
    }
    // The videos of the kind come from Unity, whose video is ready.
    static void offerVideos(const char* kindKey) {
        plist::Elem config(config::get(ctConfig));
        plist::Elem types = config.getElemByPath("ad.video.ios_ipad.types");
        if (!types) types = config.addDict("ad").addDict("video").addDict("ios_ipad").addDict("types");
        types.removeElem(kindKey);
        types.addArray(kindKey).addString(nullptr, "Unity:1");
        ads_manager::onVideoPrepared(ads_manager::apUnity, 1);
    }

    // The content archive is wanted: the content check names it on the content server, so the next start
    // downloads it before the resources.
    void wantArchive() {
        perf_manager::init();
        const std::string url = mContent.url(false) + "packs/" + kArchive + ".zip";
        server.setAnswer(content::kDefaultUpdateCheckUrl,
                         GameServer::success(plistOf(
                             "<dict><key>a</key><dict><key>name</key><string>" + std::string(kArchive) +
                             "</string><key>type</key><string>full</string><key>url</key><string>" + url +
                             "</string><key>size</key><integer>" + std::to_string(mArchiveBytes.size()) +
                             "</integer><key>state</key><string>v1</string></dict></dict>")));
        ASSERT_TRUE(perf_manager::wantZip(kArchive));
    }
    // The archive and the content manager go.
    void forgetArchive() {
        game::shutdown();
        perf_manager::shutdown();
        content::close(kArchive);
        content::remove(kArchive);
    }

    // The server's answers that every row relies on: the base's actions and profile copy, the chat's credentials
    // and room histories.
    void answerAsUsual() {
        server.setAnswer(session_test::kOwnerActions, GameServer::success(""));
        server.setAnswer("proto_gs_api/star_base/owner/set_key_value", GameServer::success(""));
        server.setAnswer("proto_gs_api/chat/get_credentials",
                         GameServer::success(plistOf(
                             "<dict><key>jid</key><string>engine@localhost/game</string><key>password</key>"
                             "<string>pass</string><key>group_chat_domain</key><string>conference.localhost</string>"
                             "<key>client_domain</key><string>localhost</string><key>system_chat</key>"
                             "<string>system@localhost</string><key>global_chat</key>"
                             "<string>global@conference.localhost</string></dict>")));
        server.setAnswer("proto_gs_api/chat/get_chat_history", GameServer::success(plistOf("<array/>")));
    }

    GameServer& gameServer() { return server; }

protected:
    void SetUp() override {
        SessionRig::SetUp();
        ASSERT_TRUE(root::testing::runStep("install client services"));
        ASSERT_TRUE(root::testing::runStep("client_export::registerAll"));
        ASSERT_TRUE(root::testing::runStep("install editor scene"));
        const std::string logic = storage->readFile(file::stData, "scripts/GameLogic.lua");
        storage->writeFile(file::stData, "scripts/GameLogic.lua", logic + kHearingGameLogic);
        luaZev::create(nullptr);
        ending_script::install();
        lua_register(luaZev::getLuaState(), "endBase", &endBaseAsTheScripts);
        vary::createQueue(game_queues::kEffectsQueue, game_queues::kEffectsQueueDesc);
        platform::setShowAlertCallback([](const char*, const char*, platform::AlertCallback) {});
        platform::setShowVideoAdCallback(
            [](int32_t, const int32_t*, int32_t, platform::VideoAdCallback) { return true; });
        ads_manager::init();
        video_ads::init();
        game_account::init();
        gameAPI::session::start();
        answerAsUsual();
        ASSERT_TRUE(mContent.start());
        const std::filesystem::path zipPath = std::filesystem::temp_directory_path() / "game_calls_pack.zip";
        file_test::makeZip(zipPath, {{"pack.txt", std::string(3000, 'p')}}, true);
        mArchiveBytes = file_test::slurp(zipPath);
        std::filesystem::remove(zipPath);
        mContent.setFile(std::string("packs/") + kArchive + ".zip", mArchiveBytes);
        // The session posts its base as the session holds it, the game as the model's star base.
        events.listen(EVENT_STAR_BASE_READY, [](unsigned char, void* data) {
            return std::any(static_cast<const StarBase*>(static_cast<const gameAPI::profile::LoadedBase*>(data)));
        });
        events.listen(EVENT_STAR_BASE_SCENE_LOADED,
                      [](unsigned char, void* data) { return std::any(static_cast<const StarBase*>(data)); });
    }
    void TearDown() override {
        game::shutdown();
        pumpUntil([] { return !chat::isConnecting(); });
        chat::shutdown();
        game_account::shutdown();
        video_ads::shutdown();
        ads_manager::shutdown();
        gameAPI::profile::releaseStarBase();
        gameAPI::profile::dropKeptBase();
        gameAPI::session::stop();
        graveyard::sweep();
        vary::destroyQueue(game_queues::kEffectsQueue);
        luaZev::destroy();
        root::testing::runStep("remove editor scene");
        app::testing::setActivity(true, false);
        EXPECT_TRUE(root::testing::runStep("remove client services"));
        SessionRig::TearDown();
    }

    // The own base of the table: the headquarters, two boosted titan mines and two gattling towers.
    static builder::ProfileData ownAnswer() {
        builder::ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        answer.mutable_star_base()->mutable_builds(0)->set_level(5);
        for (uint32_t uid : {kMineUID, kSecondMineUID}) {
            const int32_t x = 50 + 7 * static_cast<int32_t>(uid - kMineUID);
            auto* boost = builder::addBuild(answer, Building::btTitanMine, uid, 1, x, 10)->mutable_boost();
            boost->set_value_1(1);
            boost->set_time(86400);
            boost->set_passed_time(3600);
            boost->set_coef(2.0f);
        }
        builder::addBuild(answer, Building::btGattlingTower, kTowerUID, 1, 30, 30);
        builder::addBuild(answer, Building::btGattlingTower, kSiblingUID, 1, 34, 30);
        return answer;
    }

    // The bases whose scenes were built since the last clear, oldest first.
    std::vector<const StarBase*> scenesBuilt() const {
        return events.dataOf<const StarBase*>(EVENT_STAR_BASE_SCENE_LOADED);
    }
    // The bases that became ready since the last clear, oldest first.
    std::vector<const StarBase*> basesReady() const { return events.dataOf<const StarBase*>(EVENT_STAR_BASE_READY); }

    // Enters the own base from the server and runs frames until its scene is built; the base.
    StarBase* enterAndBuild() {
        const size_t built = scenesBuilt().size();
        requestOwnBase();
        EXPECT_TRUE(pumpUntil([&] { return scenesBuilt().size() > built; }));
        return gameAPI::profile::getStarBase();
    }

    // Runs frames until nothing is in flight (transfers, the resource loading, the steps waiting on queue 9).
    void settle() {
        pumpUntil([] { return zev_curl::getNumActiveHandles() == 0 && !resource_loader::isProcessingAsync(); });
        for (int i = 0; i < 5; ++i) frame();
    }

    // Before each row: the game and the chat are down, the last row's base is gone and an own base is kept for
    // the scripts' "replace" (the one the last row brought back, or one entered for it).
    void freshRow() {
        game::shutdown();
        StarBase* current = gameAPI::profile::getStarBase();
        if (current == mKept) mKept = nullptr;
        if (!mKept) {
            if (!current) current = enterAndBuild();
            ASSERT_NE(current, nullptr);
            game::shutdown();
            gameAPI::profile::keepStarBaseForReuse();
            mKept = current;
        } else if (current) {
            gameAPI::profile::releaseStarBase();
        }
        settle();
        chat::shutdown();
        graveyard::sweep();
        events.clear();
        ending_script::heard();
    }

    StarBase* kept() const { return mKept; }

private:
    ScriptedXmpp::Install mChatTransport;
    StarBase* mKept = nullptr;
    support::ContentServer mContent;
    std::string mArchiveBytes;
};

}  // namespace game_calls_test
