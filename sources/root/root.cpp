#include "sources/root/root.h"

#include <cstdio>
#include <span>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/purchase.h"
#include "ZEVEngine/native/tools/texture_cache.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/chat/chat.h"
#include "ZEVEngine/native/tools/profiler.h"
#include "ZEVEngine/native/tools/tools.h"
#include "ZEVEngine/native/ui/page_manager.h"
#include "sources/ads/video_ads.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/local_profile.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/big_request_loader/big_request_loader.h"
#include "sources/gameAPI/protocol/image_loader/image_loader.h"
#include "sources/gameAPI/protocol/news/news.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/services/account_migration.h"
#include "sources/gameplay/game/game.h"
#include "sources/gameplay/game/GameAPIEventHandler.h"
#include "sources/gameplay/game/TextureMode.h"
#include "sources/gameplay/effects/affector_buffer.h"
#include "sources/gameplay/game/gameExport.h"
#include "sources/gameplay/perf_manager/perf_manager.h"
#include "sources/network/GSProtocol/GSAsync.h"
#include "sources/pages/BasePage.h"
#include "sources/root/game_events.h"
#include "sources/tools/GameRestartChecker.h"
#include "sources/tools/game_account.h"
#include "sources/tools/game_analytics.h"
#include "sources/tools/musicManager.h"
#include "sources/tools/offline_mode.h"
#include "sources/tools/server_error_checker.h"

namespace {

constexpr const char* kInstallMarker = "2.5.0_r371.installed";
constexpr int32_t kDefaultStarBaseLifetimeInBackground = 5;
constexpr size_t kMaxAssertionText = 4096;

bool gStarted = false;
bool gLuaErrorDialogShown = false;
uint32_t gNumLuaErrors = 0;
bool gStartTracked = false;
int32_t gStarBaseLifetimeInBackground = kDefaultStarBaseLifetimeInBackground;
bool gReconnectChatOnActivate = false;
bool gChatReconnectRequested = false;
bool gFirstGameLaunch = false;
int32_t gRequestRetryReports = 3;
bool gForgottenPurchasesCollected = false;

struct FontFile {
    const char* name;
    const char* path;
};
// The data folder's fonts; the build links them from the system's font packages.
const FontFile kFonts[] = {
    {"japan", "fonts/japan.ttf"},       {"chinese", "fonts/chinese.ttf"}, {"korean", "fonts/korean.otf"},
    {"default_add", "fonts/default.ttf"}, {"Bender", "fonts/Bender.otf"},  {"Arial-BoldMT", "fonts/Arial-Bold.ttf"},
};

struct QueueStep {
    int32_t index;
    const vary::VaryQueueDesc* desc;
};

const QueueStep kRootQueues[] = {
    {root::kRootQueue, &root::kRootQueueDesc},
    {root::kEffectsQueue, &root::kEffectsQueueDesc},
    {root::kParticlesQueue, &root::kParticlesQueueDesc},
    {root::kAttackLogQueue, &root::kAttackLogQueueDesc},
};

const unsigned char kRootEvents[] = {EVENT_INITIAL_LOADING_COMPLETE,    EVENT_APP_ACTIVATE,
                                     EVENT_APP_ENTER_BACKGROUND,        EVENT_MEMORY_WARNING,
                                     EVENT_OUT_OF_MEMORY,               EVENT_GS_REQUEST_ERROR,
                                     EVENT_ACCOUNT_SERVICE_STATE,       EVENT_GAME_SCRIPT_INTERFACE_READY,
                                     EVENT_SCREEN_SIZE_CHANGED,         EVENT_CHAT_DISCONNECTED,
                                     EVENT_GS_REQUEST_RETRY};
// Subscribed by the start.
const unsigned char kStartedEvents[] = {EVENT_CONFIGS_UPDATED, EVENT_ACCOUNT_ID_CHANGED};

void writeInstallMarker() {
    if (file::isExists(file::stDocuments, kInstallMarker)) return;
    texture_cache::clear();
    const bool res = file::writeData(file::stDocuments, kInstallMarker, "yay!", 4, true, false);
    ZEV_ASSERT(res);
}

void onLuaErrorDialogClosed() { gLuaErrorDialogShown = false; }

void onRequestRetry(const GSProtocol::Response* response) {
    if (gRequestRetryReports <= 0) return;
    --gRequestRetryReports;
    char stats[kNetworkStatsTextSize] = "";
    if (response) formatNetworkStats(stats, 0, response->resultCode, response->stats);
    platform::trackAnalyticsEvent("start_game", "hlx_start", "request_attempt_failed", stats);
}

void onChatDisconnected() {
    if (!gChatReconnectRequested) return;
    gChatReconnectRequested = false;
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (!base) return;
    if (GameAPIEventHandler* listener = base->getListener()) listener->onChangeAccountInfo();
    chat::connect(base->getPlayerInfo().getCountryCode());
}

void onAccountServiceState(intptr_t service) {
    constexpr intptr_t kSocialLogin = account_new::sFacebook;
    if (!gameAPI::profile::getStarBase() || !luaZev::getLuaState() || service != kSocialLogin) return;
    const int32_t state = account_new::getServiceState(account_new::sFacebook);
    if (state == account_new::ssDisconnected || state == account_new::ssConnected)
        callLuaProc("GUICallbackCenter", "onChangedAccountServiceStatus");
}

void onScriptInterfaceReady() {
    if (gForgottenPurchasesCollected) return;
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (base && base->getMode() == gameAPI::StarBase::modeOwn && purchase::collectForgotten())
        gForgottenPurchasesCollected = true;
}

void onInput(const TouchEvent* input) {
    if (input) root::onHomeBuildInfoTap(*input);
}

}  // namespace

namespace root {

bool init() {
    TextureMode::init();
    platform::setOnAssertionFaultCallback(&onAssertionFault);
    for (const FontFile& font : kFonts) zev_freetype::loadFont(font.name, font.path, -1);
    writeInstallMarker();
    gStarted = false;
    gReconnectChatOnActivate = false;
    gChatReconnectRequested = false;
    ZEV_ASSERT(config::getNumConfigs() == config::gNumConfigs);
    gStarBaseLifetimeInBackground = plist::Elem(config::get(ctConfig))
                                        .getElemByPath("network.starbase_lifetime_in_bg")
                                        .getInt(kDefaultStarBaseLifetimeInBackground);
    for (const QueueStep& queue : kRootQueues) vary::createQueue(queue.index, *queue.desc);
    for (unsigned char event : kRootEvents) event::subscribeHandler(event, &onEvent);
    BasePage::registerKinds();
    game_export::registerAll();
    profiler::setShowDetails(true);
    profiler::setTextPosition(50, 3);
    musicManager::init();
    GameRestartChecker::init(kRootQueue, gStarBaseLifetimeInBackground);
    // The levels are read for the build label now; the manager starts for good with the game.
    perf_manager::init();
    perf_manager::shutdown();
    game_analytics::init();
    GSAsync::init();
    video_ads::init();
    offline_mode::init();
    game_account::init();
    server_error_checker::init();
    startDeveloperKeys();
    affector_buffer::createAll();
    return true;
}

void start() {
    event::unsubscribeHandler(EVENT_INITIAL_LOADING_COMPLETE, &onEvent);
    if (!gStartTracked) {
        gStartTracked = true;
        platform::trackAnalyticsEvent("start_game", "hlx_init", "start_game", "");
    }
    gStarted = true;
    for (unsigned char event : kStartedEvents) event::subscribeHandler(event, &onEvent);
    TextureMode::start();
    updateBGRunTime();
    perf_manager::init();
    luaZev::create(&onLuaError);
    game::loadProfile();
    big_request_loader::init();
    image_loader::init();
    news::init();
    restartToHUD();
    updateHomeBuildInfo();
}

void shutdown() {
    forgetHomeBuildInfo();
    GameRestartChecker::shutdown();
    game_analytics::shutdown();
    GSAsync::shutdown();
    video_ads::shutdown();
    offline_mode::shutdown();
    game_account::shutdown();
    game::shutdown();
    page_manager::shutdown();
    gameAPI::profile::shutdown();
    gameAPI::profile::dropKeptBase();
    game::releaseProfile();
    big_request_loader::shutdown();
    image_loader::shutdown();
    news::shutdown();
    luaZev::destroy();
    perf_manager::shutdown();
    for (unsigned char event : kRootEvents) event::unsubscribeHandler(event, &onEvent);
    for (unsigned char event : kStartedEvents) event::unsubscribeHandler(event, &onEvent);
    musicManager::shutdown();
    vary::clearQueue(kEffectsQueue);
    vary::clearQueue(kParticlesQueue);
    affector_buffer::destroyAll();
    for (const QueueStep& queue : kRootQueues) vary::destroyQueue(queue.index);
    gStarted = false;
    chat::shutdown();
    server_error_checker::shutdown();
    stopDeveloperKeys();
    TextureMode::shutdown();
    platform::setOnAssertionFaultCallback(nullptr);
}

bool isFirstGameLaunch() { return gFirstGameLaunch; }

bool isStarted() { return gStarted; }

void onEvent(unsigned char event, void* data) {
    switch (event) {
        case EVENT_INITIAL_LOADING_COMPLETE:
            start();
            break;
        case EVENT_APP_ACTIVATE:
            if (gReconnectChatOnActivate) {
                gReconnectChatOnActivate = false;
                chat::connect(nullptr);
            }
            break;
        case EVENT_TOUCH:
            onInput(static_cast<const TouchEvent*>(data));
            break;
        case EVENT_SCREEN_SIZE_CHANGED:
            updateHomeBuildInfo();
            break;
        case EVENT_GS_REQUEST_RETRY:
            onRequestRetry(static_cast<const GSProtocol::Response*>(data));
            break;
        case EVENT_CHAT_DISCONNECTED:
            onChatDisconnected();
            break;
        case EVENT_ACCOUNT_ID_CHANGED:
            gFirstGameLaunch = false;
            if (gStarted) updateHomeBuildInfo();
            break;
        case EVENT_ACCOUNT_SERVICE_STATE:
            onAccountServiceState(reinterpret_cast<intptr_t>(data));
            break;
        case EVENT_GAME_SCRIPT_INTERFACE_READY:
            onScriptInterfaceReady();
            break;
        case EVENT_APP_ENTER_BACKGROUND:
            onEnterBackground();
            break;
        case EVENT_MEMORY_WARNING:
            ZEV_LOG_WARNING("!!!MEMORY WARNING DETECTED!!!\n");
            break;
        case EVENT_OUT_OF_MEMORY:
            platform::trackAnalyticsEvent("start_game", "hlx_start", "memory_error", "");
            ZEV_LOG_ERROR("!!!MEMORY ALLOC FAILED!!!\n");
            platform::showAlert("Error",
                                "Your device run out of memory!\nPlease reboot the device or close other apps running "
                                "in the background.",
                                nullptr);
            break;
        case EVENT_GS_REQUEST_ERROR:
            onRequestError(static_cast<const GSProtocol::Response*>(data));
            break;
        default:
            break;
    }
}

void restartToHUD() {
    clearErrorDialog();
    char migratedAccountId[64];
    if (gameAPI::accMigration::takePendingAccountId(migratedAccountId)) account_new::changeAccount(migratedAccountId);
    page_manager::shutdown();
    page_manager::init();
    gameAPI::profile::shutdown();
    gameAPI::profile::init();
    BasePage::gotoPage(kHUDPage, kHUDScript, kHUDLayer);
}

void resetTextureCache() { texture_cache::clear(); }

void reconnectChat() {
    if (!gameAPI::profile::getStarBase()) return;
    gChatReconnectRequested = true;
    chat::disconnect();
}

void onEnterBackground() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (base && !base->isDeveloper()) gameAPI::protocol::flushActions(false);
    if (base && base->getMode() == gameAPI::StarBase::modeAttack &&
        base->getAttackInfo().getStatus() > gameAPI::AttackInfo::sPreview)
        return;
    GameRestartChecker::setArmed(true);
}

void onLuaError(const char* text) {
    game_analytics::trackException("Lua Error", text, true);
    ++gNumLuaErrors;
    if (gLuaErrorDialogShown) return;
    gLuaErrorDialogShown = true;
    platform::showAlert("Lua error", text ? text : "", &onLuaErrorDialogClosed);
}

uint32_t getNumLuaErrors() { return gNumLuaErrors; }

void onAssertionFault(const char* file, int line, const char* expression, const char* traceback) {
    char text[kMaxAssertionText];
    std::snprintf(text, sizeof(text), "file %s at line %d with expresion '%s'...\n Lua traceback: '%s'.\n",
                  file ? file : "", line, expression ? expression : "", traceback ? traceback : "");
    platform::showAlert("Assertion fault", text, nullptr);
}

void setBGRunTime(int32_t seconds) { app::setBGRunTime(seconds); }

void updateBGRunTime() {
    plist::Elem setting = plist::Elem(config::get(ctConfig)).getElemByPath("network.run_in_bg");
    if (setting.isValid()) app::setBGRunTime(setting.getInt(0));
}

}  // namespace root
