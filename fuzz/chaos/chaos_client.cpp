#include "fuzz/chaos/chaos_client.h"

#include <lua.hpp>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/touch_event.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "fuzz/support/assertion_findings.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/star_base_mode.h"
#include "sources/root/root.h"
#include "tests/support/game_server/game_server.h"
#include "tests/support/rig_device_info.h"
#include "tests/support/storage_folders.h"
#include "tools/test_game_server/attack_answers.h"
#include "tools/test_game_server/star_base_answers.h"

namespace chaos {

namespace {

constexpr float kFrameSeconds = 0.02f;
// Frames the own base gets to come back in: the requests go to the server on loopback and back.
constexpr int32_t kReturnFrames = 600;
constexpr int32_t kAlertsClosed = 8;
// Frames between two presses of Return home while the battle ends.
constexpr int32_t kHomePressFrames = 25;

uint64_t gScenesLoaded = 0;
uint32_t gChunkErrors = 0;
std::string gLastScriptError;
// The alerts on screen, the last on top, by their close callbacks.
std::vector<platform::AlertCallback> gAlerts;
bool gServerStopped = false;

void onSceneLoaded(unsigned char, void*) { ++gScenesLoaded; }

// The engine's start-up steps assert what this machine lacks (a renderer, for one); they are logged, not findings.
void onStartupAssertion(const char* file, int line, const char* expression, const char*) {
    std::fprintf(stderr, "start-up assertion in %s at line %d: '%s'\n", file, line, expression);
    prerequisites::testing::resetAssertionReported();
}

// The player's alert: it stays up until the input closes it.
void showAlert(const char* title, const char* text, platform::AlertCallback onClosed) {
    std::fprintf(stderr, "chaos: alert '%s'\n", title ? title : "");
    if (title && std::strcmp(title, "Lua error") == 0) gLastScriptError = text ? text : "";
    gAlerts.push_back(onClosed);
}

// The local game server's own base and its attack, the answers the sample scripts' buttons reach.
std::unique_ptr<support::GameServer> makeServer() {
    auto server = std::make_unique<support::GameServer>(support::GameServerOptions{});
    for (const char* path : {"proto_gs_api/star_base/owner/enter", "proto_gs_api/star_base/editor/enter"})
        server->setAnswerer(path, &test_game_server::ownBaseAnswer);
    for (const char* path :
         {"proto_gs_api/star_base/owner/apply_actions", "proto_gs_api/star_base/editor/apply_actions"})
        server->setAnswerer(path, &test_game_server::applyActionsAnswer);
    server->setAnswerer("proto_gs_api/star_base/owner/set_key_value", &test_game_server::setKeyValueAnswer);
    server->setAnswer("proto_gs_api/news/state", support::GameServer::success(""));
    test_game_server::addAttackAnswers(*server);
    return server;
}

class Client;
Client& client();

// The client as the game root starts it, once per process; its storage lives in a temporary folder.
class Client {
public:
    Client() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zev_chaos_XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        mRoot = pattern;
        EngineInitParams params;
        setDefaultInitParams(params);
        support::pointStorageAt(params, mRoot);
        support::setPath(params.deviceId, "chaos-device");
        for (const char* folder : {"configs", "strings", "scripts"}) {
            std::error_code error;
            std::filesystem::copy(std::filesystem::path(ZEV_FUZZ_SOURCE_DIR) / "data" / folder,
                                  std::filesystem::path(params.dataPath) / folder,
                                  std::filesystem::copy_options::recursive, error);
            if (error) return;
        }
        server = makeServer();
        if (!server->start()) return;
        platform::setGetDeviceInfoCallback(&support::rigDeviceInfo);
        settings::set(settings::siGameServerUrl, server->url(false).c_str());
        settings::set(settings::siGameServerSecureUrl, server->url(false).c_str());
        settings::set(settings::siDefineServiceHost, "127.0.0.1:1");
        settings::set(settings::siOfflineTutorial, "0");
        // The scripts' budgets are wall-clock time: an input must play the same on any machine.
        settings::set(settings::siScriptFrameBudget, "31536000000");
        settings::set(settings::siScriptLoadBudget, "31536000000");
        platform::setOnAssertionFaultCallback(&onStartupAssertion);
        app::testing::setInitParams(params);
        app::testing::initSteps(app::testing::initStepsThrough("luaZev::init"));
        account_new::_setAuthenticatedID("chaos-account");
        zev_time::testing::setDriven(true);
        event::subscribeHandler(EVENT_STAR_BASE_SCENE_LOADED, &onSceneLoaded);
        if (!root::init()) return;
        fuzz_support::installAssertionFindings();
        platform::setShowAlertCallback(&showAlert);
        root::start();
        mStarted = framesUntilSceneLoaded(kReturnFrames);
    }
    // The client's own shutdown, once, at the process's exit.
    static void shutdown() {
        Client& running = client();
        if (running.mShutDown) return;
        running.mShutDown = true;
        if (running.mStarted) root::shutdown();
        event::unsubscribeHandler(EVENT_STAR_BASE_SCENE_LOADED, &onSceneLoaded);
        app::testing::shutdownInitSteps(0);
        if (running.server) running.server->stop();
        std::error_code ignored;
        if (!running.mRoot.empty()) std::filesystem::remove_all(running.mRoot, ignored);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool started() const { return mStarted; }
    std::unique_ptr<support::GameServer> server;

private:
    std::string mRoot;
    bool mStarted = false;
    bool mShutDown = false;
};

// Made once and never destroyed: its shutdown runs from the exit handlers (shutdownAtExit).
Client& client() {
    static Client* instance = new Client;
    return *instance;
}

void touch(int32_t kind, float x, float y) {
    TouchEvent event{};
    event.kind = kind;
    event.numChanged = 1;
    event.numAll = 1;
    event.changedPoints[0] = event.changedPrevPoints[0] = event.allPoints[0] = event.allPrevPoints[0] = {x, y};
    app::onTouchEvent(event);
}

}  // namespace

bool startClient() { return client().started(); }

void shutdownAtExit() { std::atexit(&Client::shutdown); }

void frame() {
    zev_time::testing::advanceMs(kFrameSeconds * 1000.0);
    app::update(kFrameSeconds);
}

bool framesUntilSceneLoaded(int32_t limit) {
    const uint64_t seen = gScenesLoaded;
    for (int32_t i = 0; i < limit && gScenesLoaded == seen; ++i) {
        frame();
        // The server answers on its own threads.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return gScenesLoaded > seen;
}

void tap(float x, float y) {
    touch(TouchEvent::kBegan, x, y);
    frame();
    touch(TouchEvent::kEnded, x, y);
    frame();
}

void runScript(const char* code) {
    lua_State* L = luaZev::getLuaState();
    if (!L) return;
    const int top = lua_gettop(L);
    if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        ++gChunkErrors;
        gLastScriptError = lua_isstring(L, -1) ? lua_tostring(L, -1) : "?";
        std::fprintf(stderr, "chaos: script error: %s\n", gLastScriptError.c_str());
    }
    lua_settop(L, top);
}

uint32_t scriptErrors() { return root::getNumLuaErrors() + gChunkErrors; }

const char* lastScriptError() { return gLastScriptError.c_str(); }

void stopServer() {
    client().server->refuseConnections();
    gServerStopped = true;
}

void startServer() {
    if (!gServerStopped) return;
    gServerStopped = !client().server->acceptConnections();
}

bool isDialogShown() { return !gAlerts.empty(); }

void closeDialog() {
    if (gAlerts.empty()) return;
    const platform::AlertCallback closed = gAlerts.back();
    gAlerts.pop_back();
    if (closed) closed();
}

namespace {

// A close callback may show the next alert; a few are closed in turn.
void closeAlerts() {
    for (int32_t i = 0; i < kAlertsClosed && isDialogShown(); ++i) closeDialog();
}

}  // namespace

bool returnToOwnBase() {
    startServer();
    closeAlerts();
    // Out of an attack the way the player goes: Return home gives the battle up, and goes home after the result.
    const uint64_t seen = gScenesLoaded;
    for (int32_t i = 0; i < kReturnFrames && gScenesLoaded == seen &&
                        gameAPI::profile::getStarBaseMode() == gameAPI::modeAttack;
         ++i) {
        if (i % kHomePressFrames == 0) runScript("if Battle then Battle.returnHome() end");
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    root::restartToHUD();
    const bool loaded = framesUntilSceneLoaded(kReturnFrames);
    // An alert the restart's scripts raised is closed here; the next check counts its error as a finding.
    closeAlerts();
    return loaded;
}

}  // namespace chaos
