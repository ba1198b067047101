// The client started by the game root's own steps on the sample data and scripts: the first screen asks for the
// own base and the scene is built from it; from there the scripts' own calls load the editor, an attack and its
// replay.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/network/zev_curl.h"
#include "ZEVEngine/native/ui/page_manager.h"
#include "sources/gameAPI/game_state.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/decoration/Decoration.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/decorations.pb.h"
#include "sources/gameAPI/protocol/proto/pvp_match.pb.h"
#include "sources/gameAPI/protocol/proto/units.pb.h"
#include "sources/gameplay/camera/camerahlx.h"
#include "sources/gameplay/input/input_manager.h"
#include "sources/gameplay/map/GameLuaObject.h"
#include "sources/gameplay/pathfinder/pathFinder.h"
#include "sources/root/root.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/sources/root/client_screen.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/lua/lua_script.h"

namespace {

using gameAPI::AttackInfo;
using gameAPI::Building;
using gameAPI::StarBase;
using session_test::builder::ProfileData;
using support::GameServer;
namespace builder = session_test::builder;

constexpr const char* kAttackBase = "proto_gs_api/star_base/attack";
constexpr const char* kSetKeyValue = "proto_gs_api/star_base/owner/set_key_value";

// What the scripts' hooks reported, kept outside the script state so that it outlives it.
std::vector<std::string> gHooksHeard;
int recordHook(lua_State* L) {
    gHooksHeard.push_back(luaL_checkstring(L, 1));
    return 0;
}

class ClientSceneTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        events.listen({EVENT_STAR_BASE_SCENE_LOADED});
        server.setAnswer("proto_gs_api/news/state", GameServer::success(""));
    }
    void TearDown() override {
        input_manager::setEditorPrebuilder(false, Vec2(0.0f));
        if (!rootStopped) root::shutdown();
        SessionRig::TearDown();
    }

    // The client's start-up: the first screen requests the own base, whose scene is then built.
    bool startClient(const ProfileData& ownBase) {
        answerOwnBase(ownBase);
        if (!root::init()) return false;
        root::start();
        return sceneLoaded();
    }
    // Runs a chunk of script in the client's script state, as its buttons do.
    static void run(const char* code) {
        lua_State* L = luaZev::getLuaState();
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    static std::string eval(const std::string& expression) { return support::evalLua(luaZev::getLuaState(), expression); }
    // Pumps until the next scene is built.
    bool sceneLoaded() {
        const size_t seen = events.count(EVENT_STAR_BASE_SCENE_LOADED);
        return pumpUntil([&] { return events.count(EVENT_STAR_BASE_SCENE_LOADED) > seen; });
    }
    // Leaves the scene and asks for another base the way the scripts do (a script action that leaves the scene
    // itself, as Battle.returnHome does, runs alone).
    bool loadThroughScripts(const std::string& request, bool leaveFirst = true) {
        const size_t seen = events.count(EVENT_STAR_BASE_SCENE_LOADED);
        run(((leaveFirst ? "gameShutdown()\n" : "") + request).c_str());
        return pumpUntil([&] { return events.count(EVENT_STAR_BASE_SCENE_LOADED) > seen; });
    }
    static ProfileData ownBaseWithTowers() {
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        // Headquarters level 5 allows the towers.
        answer.mutable_star_base()->mutable_builds(0)->set_level(5);
        builder::addBuild(answer, Building::btGattlingTower, 51, 1, 30, 30);
        builder::addBuild(answer, Building::btGattlingTower, 52, 1, 34, 30);
        return answer;
    }

    bool rootStopped = false;
};

// The exit ends the running game without telling the scripts and without sending the profile, and leaves nothing
// of the scene, the map or the profile in the engine's pools when the engine stops after it.
TEST_F(ClientSceneTest, TheExitReleasesTheGameQuietlyAndLeavesThePoolsEmpty) {
    server.setAnswer(kSetKeyValue, GameServer::success(""));
    ASSERT_TRUE(startClient(ownBaseWithTowers()));
    gHooksHeard.clear();
    lua_register(luaZev::getLuaState(), "heardHook", &recordHook);
    run("function onBeforeShutdownGame() heardHook('onBeforeShutdownGame') end\n"
        "function onShutdownGame() heardHook('onShutdownGame') end\n");
    const size_t profileRequests = requestsTo(kSetKeyValue).size();

    root::shutdown();
    rootStopped = true;
    EXPECT_TRUE(gHooksHeard.empty()) << gHooksHeard.front();
    EXPECT_FALSE(pumpUntil([&] { return requestsTo(kSetKeyValue).size() > profileRequests; }, std::chrono::seconds(1)))
        << "the profile was sent at the exit";
    pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; });
    asserts.take();

    // The root's assertion hook is gone with it; the engine's own checks are heard here again.
    support::AssertionCapture engineChecks;
    logCapture.start();
    stopAfter("task::init");
    const std::string log = logCapture.take();
    EXPECT_EQ(log.find("MemoryPool"), std::string::npos) << log;
    EXPECT_TRUE(engineChecks.take().empty());
}

// An object takes its cells when it is established, so the establish check refuses a second one over them: a tower
// over another in the base, and in the layout editor a flag aimed at the wall's cell.
TEST_F(ClientSceneTest, AnObjectOverAnotherIsRefused) {
    ProfileData own = ownBaseWithTowers();
    builder::addBuild(own, Building::btGattlingTower, 54, 1, 31, 31);
    logCapture.start();
    ASSERT_TRUE(startClient(own));
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("gattling_tower cannot establish (33:33, 4)"), std::string::npos) << log;
    StarBase* base = gameAPI::profile::getStarBase();
    ASSERT_EQ(base->getBuildingsCount(Building::btGattlingTower), 2);
    EXPECT_EQ(base->getBuildingOfType(Building::btGattlingTower, 0)->getUID(), 51);
    EXPECT_EQ(base->getBuildingOfType(Building::btGattlingTower, 1)->getUID(), 52);
    GameLuaObject* tower = pathFinder::getObjectAt(32, 32);
    ASSERT_NE(tower, nullptr) << "the first tower took its cells";
    EXPECT_EQ(pathFinder::getObjectAt(35, 35), tower);
    EXPECT_FALSE(pathFinder::isFree(35, 35));
    EXPECT_TRUE(pathFinder::isFree(36, 36));

    constexpr int32_t kWallUid = 6;
    constexpr int32_t kFlagUid = 8;
    ProfileData editor = builder::answerForMode(gameAPI::modeEditor);
    builder::addBuild(editor, Building::btWall, kWallUid, 1, 30, 30);
    auto* flag = editor.mutable_star_base()->add_decorations();
    flag->set_id(kFlagUid);
    flag->mutable_position()->set_x(50);
    flag->mutable_position()->set_y(50);
    flag->set_type(game_logic::decorations::FLAG_SWE);
    auto* headquarters = editor.mutable_star_base_presets(0)->add_builds();
    headquarters->set_uid(1);
    headquarters->set_type(static_cast<game_logic::builds::BuildType>(1));
    headquarters->mutable_position()->set_x(4);
    headquarters->mutable_position()->set_y(6);
    server.setAnswer("proto_gs_api/star_base/editor/enter", GameServer::success(builder::serialise(editor)));
    ASSERT_TRUE(loadThroughScripts("requestOwnStarBase(true)"));
    base = gameAPI::profile::getStarBase();
    ASSERT_EQ(base->getMode(), gameAPI::modeEditor);
    input_manager::setEditorPrebuilder(true, Vec2(20, 20));
    base->editorBuild(false, kWallUid);
    base->editorBuild(true, kFlagUid);
    EXPECT_EQ(base->getBuildingByUID(kWallUid)->getPosition(), Vec2(20, 20));
    const gameAPI::Decoration* placed = base->getDecorationByUID(kFlagUid);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getPosition(), Vec2(20, 22)) << "the next spot two cells on";
    EXPECT_TRUE(asserts.take().empty());
}

// A live attack and its replay of one record with two star ports of equal capacity choose the same star port, so
// the replay lands the units the attack landed.
TEST_F(ClientSceneTest, AnAttackAndItsReplayLandTheSameStarPortsUnits) {
    ProfileData record = builder::answerForMode(gameAPI::modeAttack);
    auto* data = record.mutable_attack_mode_data();
    const std::pair<uint32_t, int32_t> ports[] = {{70, units::utMarine}, {71, units::utGrenadier}};
    for (const auto& [uid, type] : ports) {
        auto* port = data->add_star_ports();
        port->set_uid(uid);
        port->set_units_capacity(20);
        auto* unit = data->add_units();
        unit->set_type(static_cast<game_logic::units::UnitType>(units::toProto(type)));
        unit->set_count(2);
        unit->set_level(1);
        unit->set_star_port_uid(uid);
    }
    ASSERT_TRUE(startClient(ownBaseWithTowers()));

    server.setAnswer(std::string(kAttackBase) + "/search", GameServer::success(builder::serialise(record)));
    server.setAnswer(std::string(kAttackBase) + "/enter", GameServer::success(""));
    server.setAnswer(std::string(kAttackBase) + "/apply_actions", GameServer::success(""));
    server.setAnswer(std::string(kAttackBase) + "/finish", GameServer::success(""));
    ASSERT_TRUE(loadThroughScripts("Battle.requestAttack()"));
    StarBase* base = gameAPI::profile::getStarBase();
    ASSERT_EQ(base->getMode(), gameAPI::modeAttack);
    AttackInfo* attack = &base->getAttackInfo();
    EXPECT_EQ(attack->getSelectedStarport(), 0) << "the first of equal capacities";
    run("assert(StarBaseHelper:goToBattle())");
    ASSERT_TRUE(pumpUntil([&] { return attack->getStatus() == AttackInfo::sBattle; }));
    EXPECT_EQ(eval("StarBaseHelper:spawnUnit(0, Vec2(26, 44))"), "0");
    const AttackInfo::UnitGroup* landed = attack->getUnitGroup(0, attack->getSpawnedUnit(0)->group);
    ASSERT_NE(landed, nullptr);
    EXPECT_EQ(landed->type, units::utMarine);
    run("assert(StarBaseHelper:finishBattle('surrender'))");
    ASSERT_TRUE(pumpUntil([&] { return attack->getStatus() == AttackInfo::sFinished; }));
    const std::string log(reinterpret_cast<const char*>(attack->getAttackLog().getData()),
                          attack->getAttackLog().getWrittenSize());

    // Home first, as the player goes, then the replay of the same record.
    ASSERT_TRUE(loadThroughScripts("Battle.returnHome()", false));
    ProfileData replay = record;
    replay.set_mode(static_cast<game_logic::profile_data::ModeType>(gameAPI::modeReplay + 1));
    replay.mutable_replay_mode_data()->set_attack_log(log);
    replay.mutable_replay_mode_data()->set_match_type(game_logic::pvp_match::MatchType(1));
    server.setAnswer(std::string(kAttackBase) + "/replay", GameServer::success(builder::serialise(replay)));
    ASSERT_TRUE(loadThroughScripts("requestStarBaseForReplay('M-1')"));
    base = gameAPI::profile::getStarBase();
    ASSERT_EQ(base->getMode(), gameAPI::modeReplay);
    attack = &base->getAttackInfo();
    EXPECT_EQ(attack->getSelectedStarport(), 0) << "the attack's star port";
    run("heard = {}\n"
        "function spawnUnit(unitType, cell, released) heard[#heard + 1] = unitType end\n"
        "assert(StarBaseHelper:startPreview() and StarBaseHelper:goToBattle())\n"
        "setupReplayListener()\n");
    ASSERT_TRUE(pumpUntil([] { return eval("#heard") != "0"; }));
    EXPECT_EQ(eval("heard[1]"), std::to_string(units::utMarine)) << "the replay lands the attack's marines";
    asserts.take();
}

// Ends every live object of the kind, as a script's end verb does; what an end takes with it goes too.
void endAllOf(const char* kind) {
    for (size_t guard = 0, at = 0; guard < 4096 && at < lifetime::liveCount(); ++guard) {
        if (std::string(lifetime::liveKindAt(at)) != kind)
            ++at;
        else if (!lifetime::endLiveAt(at))
            ++at;
    }
}

// The sample scripts meet what ended as a level designer writes them: a handle that answers nil is skipped. The
// building on the panel, the map objects, the HUD's elements and, in a battle, its units' paths, logics and
// pictures end in turn between frames, and no script fails.
TEST_F(ClientSceneTest, TheSampleScriptsSkipWhatEnded) {
    ASSERT_TRUE(startClient(ownBaseWithTowers()));
    const uint32_t before = root::getNumLuaErrors();
    const auto endInTurn = [&](std::initializer_list<const char*> kinds) {
        for (const char* kind : kinds) {
            endAllOf(kind);
            for (int32_t i = 0; i < 30; ++i) frame();
            EXPECT_EQ(root::getNumLuaErrors(), before) << "after every " << kind << " ended";
        }
    };
    run("local uids = {} for uid in pairs(Scene.byUid) do uids[#uids + 1] = uid end table.sort(uids)\n"
        "HUD.showBuildingPanel(Scene.byUid[uids[#uids]])");
    endInTurn({"scene object", "building", "UI element"});

    ProfileData record = builder::answerForMode(gameAPI::modeAttack);
    builder::addBuild(record, Building::btGattlingTower, 51, 1, 30, 30);
    server.setAnswer(std::string(kAttackBase) + "/search", GameServer::success(builder::serialise(record)));
    server.setAnswer(std::string(kAttackBase) + "/enter", GameServer::success(""));
    server.setAnswer(std::string(kAttackBase) + "/apply_actions", GameServer::success(""));
    server.setAnswer(std::string(kAttackBase) + "/finish", GameServer::success(""));
    root::restartToHUD();
    ASSERT_TRUE(sceneLoaded());
    ASSERT_TRUE(loadThroughScripts("Battle.requestAttack()"));
    AttackInfo* attack = &gameAPI::profile::getStarBase()->getAttackInfo();
    run("assert(StarBaseHelper:goToBattle())");
    ASSERT_TRUE(pumpUntil([&] { return attack->getStatus() == AttackInfo::sBattle; }));
    run("spawnUnit(units.utMarine, Vec2(26, 44)) spawnHero(0, 1, Vec2(27, 44))");
    for (int32_t i = 0; i < 30; ++i) frame();
    EXPECT_EQ(root::getNumLuaErrors(), before) << "the battle before anything ended";
    endInTurn({"path", "update logic", "sprite", "scene object", "building"});
}

// The game start sets up the advisor offer and marks the game as running only after the resource step: the scripts'
// resource calls find neither, the scene built afterwards finds both.
TEST_F(ClientSceneTest, TheAdvisorOfferAndTheRunningGameFollowTheResourceStep) {
    storage->writeFile(file::stData, "configs/logic/offer_for_advisor.plist",
                       "<plist version=\"1.0\"><dict><key>is_enabled</key><integer>1</integer></dict></plist>");
    // The configuration documents are read again.
    stopAfter("purchase::init");
    ASSERT_TRUE(startThrough("luaZev::init"));
    const std::string logic = storage->readFile(file::stData, "scripts/GameLogic.lua");
    storage->writeFile(file::stData, "scripts/GameLogic.lua", logic + R"(
        local sampleCheck, sampleLoad, sampleLoaded = luaCheckNeedDownloadResources, luaUnloadUnneededAndLoad,
            onAfterSceneLoaded
        local function report(step)
            heardHook(step .. ' offer ' .. tostring(game_getOfferForAdvisor():isEnabled()) .. ' running ' ..
                      tostring(gameRunning()))
        end
        function luaCheckNeedDownloadResources(base)
            report('check')
            return sampleCheck(base)
        end
        function luaUnloadUnneededAndLoad(base)
            report('load')
            sampleLoad(base)
        end
        function onAfterSceneLoaded()
            report('scene')
            sampleLoaded()
        end
    )");
    answerOwnBase(ownBaseWithTowers());
    ASSERT_TRUE(root::init());
    root::start();
    lua_State* L = luaZev::getLuaState();
    gHooksHeard.clear();
    lua_register(L, "heardHook", &recordHook);
    lua_register(L, "gameRunning", [](lua_State* state) {
        lua_pushboolean(state, game_state::isInited());
        return 1;
    });
    ASSERT_TRUE(sceneLoaded());
    EXPECT_EQ(gHooksHeard, (std::vector<std::string>{"check offer false running false",
                                                     "load offer false running false",
                                                     "scene offer true running true"}));
}

// Every global script function the program calls (on pages and popups, and for the game's events) is defined by
// the sample scripts. The start-up counts no script error; with the tips popup open, those that take what the sample has at hand are called once as the
// program calls them and no script error is counted; the others (the game's own steps, which take its objects) are
// defined. The back key then closes the popup.
TEST_F(ClientSceneTest, TheSampleScriptsDefineEveryGlobalFunctionTheProgramCalls) {
    struct GlobalCall {
        const char* table;  // nullptr: a global function
        const char* name;
        bool called;
    };
    const GlobalCall calls[] = {
        // Pages and popups.
        {"UITools", "exit", true},
        {"UITools", "canClosePopup", true},
        {"Notification", "onUpdate", true},
        {"NoInternetNotification", "onUpdate", true},
        {"IconsManager", "unload", true},
        {nullptr, "onPageDestroy", true},
        {"AssistPanel", "updatePanel", true},
        {"AssistPanel", "removePanel", true},
        {"PopupAnimManager", "isInProccesing", true},
        {"PopupAnimManager", "onUpdate", true},
        // The application, the content and the server's answers.
        {nullptr, "onAppDeactivate", true},
        {nullptr, "onAppActivate", true},
        {nullptr, "onInternetConnectionStateChanged", true},
        {"Loading", "startDownloading", true},
        {"Loading", "setDownloadProgress", true},
        {"Loading", "finishDownloading", true},
        {nullptr, "luaShowDownloadResourcesConfirmationDialog", true},
        {nullptr, "onErrorInResourceLoading", true},
        {"lua_resource_loader", "hasResourcesForBuilding", true},
        {nullptr, "onLoadingProgressChanged", true},
        {nullptr, "onResourcesLoaded", true},
        {nullptr, "onStarBaseFound", true},
        {nullptr, "onInventoryUpdated", true},
        {nullptr, "onWarGamesLoaded", true},
        {"GUICallbackCenter", "onServerMaintenace", true},
        {"GUICallbackCenter", "onStarBaseUnderAttack", true},
        {"GUICallbackCenter", "onChangedAccountServiceStatus", true},
        {"GUICallbackCenter", "onStarBasePlayerIsCheater", true},
        {"GUICallbackCenter", "onPlayerNameSetup", true},
        {"GUICallbackCenter", "onSpeedUpUpgradeForVideoAd", true},
        {"GUICallbackCenter", "onSpeedUpUnitProductionForVideoAd", true},
        {"GUICallbackCenter", "onSpeedUpTechProductionForVideoAd", true},
        {"TutorialManager", "_skipTutorial", true},
        {nullptr, "onChatNotConnected", true},
        {nullptr, "onChatDisconnected", true},
        // The battle's input, technologies and reports.
        {nullptr, "spawnUnitWrongPlace", true},
        {nullptr, "spawnUnitWrongState", true},
        {nullptr, "spawnUnitEmptyUnitGroups", true},
        {nullptr, "useTechEmptyTechGroups", true},
        {nullptr, "spawnSpecialUnit", true},
        {nullptr, "useTech", true},
        {nullptr, "startTech", true},
        {nullptr, "techAction", true},
        {nullptr, "techUpdateBuff", true},
        {nullptr, "techFinish", true},
        {nullptr, "inflictDamageToBuildingByUID", true},
        {nullptr, "techDebug_inflictDamageToBuildingByUID", true},
        {nullptr, "replay_inflictDamageToBuildingByUID", true},
        {"TechnologyHelper", "untouch", true},
        {"TechnologyHelper", "spawnUnitFromTeleportError", true},
        {"RobomineTrajectory", "hide", true},
        {"RobomineTrajectory", "showAtCell", true},
        {nullptr, "onAnalyticsReceiveDamage", true},
        {nullptr, "getBattleAnalyticsString", true},
        {nullptr, "getBattleAliveUnitsString", true},
        // The game's own steps.
        {nullptr, "GameLogicInit", false},
        {nullptr, "luaCheckNeedDownloadResources", false},
        {nullptr, "luaUnloadUnneededAndLoad", false},
        {nullptr, "onAfterSceneLoaded", false},
        {nullptr, "onBeforeShutdownGame", false},
        {nullptr, "onShutdownGame", false},
        {nullptr, "luaCreateGameAPIEventHandler", false},
        {nullptr, "LuaCreateGameObject", false},
        {nullptr, "onSaveProfile", false},
        {nullptr, "onSaveProfileServer", false},
        {nullptr, "onLoadProfile", false},
        {nullptr, "onLoadProfileServer", false},
        {nullptr, "onChatConnected", false},
        {nullptr, "onChatRoomConnected", false},
        {nullptr, "onChatMessageReceived", false},
        {nullptr, "onAttackStatusChanged", false},
        {nullptr, "spawnUnit", false},
        {nullptr, "spawnHero", false},
    };
    const uint32_t before = root::getNumLuaErrors();
    ASSERT_TRUE(startClient(ownBaseWithTowers()));
    run("showPopupFromLUA('scripts/ui/Tips.lua', 20000, false)");
    ASSERT_TRUE(pumpUntil([] { return page_manager::getNumPopups() == 1; }));
    EXPECT_EQ(root::getNumLuaErrors(), before) << "the start-up counted script errors";
    for (const GlobalCall& call : calls) {
        const std::string name = std::string(call.table ? call.table : "") + (call.table ? "." : "") + call.name;
        EXPECT_TRUE(hasLuaProc(call.table, call.name)) << name;
        if (call.called) callLuaProc(call.table, call.name);
        EXPECT_EQ(root::getNumLuaErrors(), before) << name;
    }
    event::fire(EVENT_BACK_KEY, nullptr);
    EXPECT_TRUE(pumpUntil([] { return page_manager::getNumPopups() == 0; })) << "the back key left the popup";
    EXPECT_EQ(root::getNumLuaErrors(), before);
}

// The client on a screen: the renderer on a GL context, the sample fonts and the define service's parameters, so
// that the first screen shows the build-information label.
class ClientSceneOnScreenTest : public ClientSceneTest {
protected:
    void SetUp() override {
        ClientSceneTest::SetUp();
        ASSERT_TRUE(screen.start(*storage));
        plist::Element* params = plist::createElement(plist::tDict, nullptr, nullptr);
        plist::Elem(params).addString("device_name", "rig");
        account_new::testing::setControlParams(params);
        platform::setOpenURLCallback([](const char* url) { gOpenedUrls.push_back(url); });
        gOpenedUrls.clear();
    }
    void TearDown() override {
        ClientSceneTest::TearDown();
        account_new::testing::setControlParams(nullptr);
        screen.stop();
    }

    // A one-finger touch beginning at the point (screen points), with the modifier word.
    static TouchEvent touchAt(float x, float y, uint32_t modifiers) {
        TouchEvent touch{};
        touch.kind = TouchEvent::kBegan;
        touch.numChanged = 1;
        touch.changedPoints[0] = {x, y};
        touch.modifiers = modifiers;
        return touch;
    }
    // The label's pixels on the frame drawn now.
    std::vector<uint32_t> labelPixels(const Sprite& label) {
        const support::Image shown = gl.drawFrame();
        std::vector<uint32_t> pixels;
        const auto top = static_cast<int32_t>(label.getY());
        const auto bottom = static_cast<int32_t>(label.getY() + label.getHeight());
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = 0; x < static_cast<int32_t>(label.getWidth()); ++x) pixels.push_back(shown.rgba(x, y));
        return pixels;
    }

    static constexpr int32_t kWidth = 480;
    static constexpr int32_t kHeight = 320;
    root_test::ClientScreen screen{kWidth, kHeight};
    support::GlRig& gl = screen.gl;
    static inline std::vector<std::string> gOpenedUrls;
};

// The label lies whole on the bottom edge of the screen; a tap on it with the admin modifier opens the player's admin
// page, a tap just above it or without the modifier does nothing.
TEST_F(ClientSceneOnScreenTest, ATapOnTheBuildLabelOpensTheAdminPage) {
    ASSERT_TRUE(startClient(ownBaseWithTowers()));
    const Sprite* label = root::getHomeBuildInfoLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getY() + label->getHeight(), static_cast<float>(kHeight));
    EXPECT_GT(label->getY(), 0.0f);
    const float middleY = label->getY() + label->getHeight() / 2;
    const struct {
        const char* what;
        TouchEvent touch;
        bool opens;
    } cases[] = {
        {"on the label", touchAt(20, middleY, 1), true},
        {"without the modifier", touchAt(20, middleY, 0), false},
        {"just above it", touchAt(20, label->getY() - 1, 1), false},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        gOpenedUrls.clear();
        event::fire(EVENT_TOUCH, &c.touch);
        if (c.opens) {
            ASSERT_EQ(gOpenedUrls.size(), 1u);
            const std::string suffix = "star_base/players/ACC-42/player_info";
            EXPECT_EQ(gOpenedUrls[0].substr(gOpenedUrls[0].size() - suffix.size()), suffix) << gOpenedUrls[0];
        } else {
            EXPECT_TRUE(gOpenedUrls.empty());
        }
    }
    asserts.take();
}

// The label is drawn in its rectangle in screen space: the game camera moving over the map leaves it where it is on
// the screen.
TEST_F(ClientSceneOnScreenTest, TheBuildLabelStaysPutWhenTheCameraMoves) {
    ASSERT_TRUE(startClient(ownBaseWithTowers()));
    const Sprite* label = root::getHomeBuildInfoLabel();
    ASSERT_NE(label, nullptr);
    const std::vector<uint32_t> before = labelPixels(*label);
    root::setHomeBuildInfoVisible(false);
    ASSERT_NE(labelPixels(*label), before) << "the label is not drawn in its rectangle";
    root::setHomeBuildInfoVisible(true);
    const Vec2 from = camerahlx::getPos();
    camerahlx::setPos(camerahlx::aForce, from.x + 200, from.y + 120);
    ASSERT_NE(camerahlx::getPos(), from);
    EXPECT_EQ(labelPixels(*label), before);
    asserts.take();
}

// What a script keeps of every kind it can make until the client ends is ended before the state, the game and the
// engine's pools go, without a word: the exit leaves no pool holding it, no registry listing freed memory, no error.
TEST_F(ClientSceneOnScreenTest, WhatTheScriptsKeepToTheEndEndsQuietlyBeforeThePools) {
    ASSERT_TRUE(startClient(ownBaseWithTowers()));
    std::map<std::string, int> before;
    for (size_t i = 0; i < lifetime::liveCount(); ++i) ++before[lifetime::liveKindAt(i)];
    run("Material_createWithSizeAndColor('kept', Vec2(4, 4), 0xFFFFFFFF)\n"
        "kept = {material = Material:get('kept'), element = UIElement:create('kept', true),\n"
        "        sprite = Sprite:create(Material:get('kept'), 1), placed = tools_createSprite('kept', 1, Vec2(0, 0)),\n"
        "        template = GameSpriteTemplate_create('kept', 1),\n"
        "        game = GameSprite_createFromSprite(Sprite:create(Material:get('kept'), 1)),\n"
        "        sound = GameSound_create('click'), path = createPath(Vec2(0, 0), 1, 1, 0, nil),\n"
        "        object = createGameObject('kept')}\n");
    std::map<std::string, int> kept;
    for (size_t i = 0; i < lifetime::liveCount(); ++i) ++kept[lifetime::liveKindAt(i)];
    for (const char* kind : {"material held by scripts", "UI element", "sprite", "game sprite template", "game sprite",
                             "sound", "path", "scene object"})
        EXPECT_GT(kept[kind], before[kind]) << kind;

    logCapture.start();
    root::shutdown();
    rootStopped = true;
    pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; });
    asserts.take();
    support::AssertionCapture engineChecks;
    stopAfter("task::init");
    const std::string log = logCapture.take();
    EXPECT_EQ(log.find("[!!!ERROR!!!]"), std::string::npos) << log;
    EXPECT_EQ(log.find("MemoryPool"), std::string::npos) << log;
    EXPECT_EQ(lifetime::liveCount(), 0u);
    EXPECT_TRUE(engineChecks.take().empty());
}

}  // namespace
