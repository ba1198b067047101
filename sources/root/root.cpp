/*
 * Starts, runs and stops the game layer. The start is one table of named steps, split in two: init
 * runs the steps before "track start", and start runs the rest when the initial loading is
 * complete. shutdown walks a second table with its own order. In between, onEvent receives the
 * engine's events and passes them to small handlers, which share flags for the chat, the
 * script-error dialog and the started state. restartToHUD rebuilds pages and session and returns
 * to the first screen; the start uses it as well as the error dialogs.
 */
#include "sources/root/root.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/app/steps.h"
#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/content.h"
#include "ZEVEngine/native/common/purchase.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/core/names.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "ZEVEngine/native/game/GameSound/GameSoundGroup.h"
#include "ZEVEngine/native/game/GameSound/GameSoundTemplate.h"
#include "ZEVEngine/native/game/GameSprite/GameSprite.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/graphics/texture_cache.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/chat/chat.h"
#include "ZEVEngine/native/tools/profiler.h"
#include "ZEVEngine/native/tools/tools.h"
#include "ZEVEngine/native/ui/page_manager.h"
#include "sources/ads/video_ads.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/background_run_time.h"
#include "sources/gameAPI/client_services.h"
#include "sources/gameAPI/game_analytics.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/OfferForAdvisor/OfferForAdvisor.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorScene.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/profile/local_profile.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/big_request_loader/big_request_loader.h"
#include "sources/gameAPI/protocol/image_loader/image_loader.h"
#include "sources/gameAPI/protocol/news/news.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/services/account_migration.h"
#include "sources/gameAPI/services/offline_mode.h"
#include "sources/gameplay/effects/affector_buffer.h"
#include "sources/gameplay/game/TextureMode.h"
#include "sources/gameplay/game/game.h"
#include "sources/gameplay/perf_manager/perf_manager.h"
#include "sources/network/GSProtocol/GSAsync.h"
#include "sources/pages/BasePage.h"
#include "sources/pages/popupQueue.h"
#include "sources/root/client_export.h"
#include "sources/tools/GameRestartChecker.h"
#include "sources/tools/game_account.h"
#include "sources/tools/musicManager.h"
#include "sources/tools/server_error_checker.h"

namespace {

// Carries version and revision, so a build with another name finds no marker and
// writeInstallMarker clears the texture cache once for it.
constexpr const char* kInstallMarker = "2.5.0_r371.installed";
constexpr const char* kUpdateArchive = "update_2.5.0";
constexpr const char* kClickSound = "click";
// Used when the configuration has no network.starbase_lifetime_in_bg.
constexpr int32_t kDefaultStarBaseLifetimeInBackground = 5;
constexpr size_t kMaxAssertionText = 4096;

// Set in the middle of the start, after "track start". Events that may arrive earlier test it
// before they rebuild the build label.
bool gStarted = false;
bool gLuaErrorDialogShown = false;
uint32_t gNumLuaErrors = 0;
// Not cleared by resetState or the shutdown, so the start is tracked once per process even if the
// game layer starts again.
bool gStartTracked = false;
int32_t gStarBaseLifetimeInBackground = kDefaultStarBaseLifetimeInBackground;
// Set when the application goes to the background under a video ad; the next activation connects
// the chat and clears it.
bool gReconnectChatOnActivate = false;
// Tells a disconnect asked for by reconnectChat from one that just happened; only the former is
// followed by a new connection.
bool gChatReconnectRequested = false;
bool gFirstGameLaunch = false;
// How many failed request attempts may still be sent to analytics in this process; onRequestRetry
// counts it down.
int32_t gRequestRetryReports = 3;
// Set only after collectForgotten succeeds, so a failed try is repeated at the next
// EVENT_GAME_SCRIPT_INTERFACE_READY.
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

// One table serves both createQueues and destroyQueues, so a queue added here is also destroyed.
const QueueStep kRootQueues[] = {
    {game_queues::kRootQueue, &game_queues::kRootQueueDesc},
    {game_queues::kEffectsQueue, &game_queues::kEffectsQueueDesc},
    {game_queues::kParticlesQueue, &game_queues::kParticlesQueueDesc},
    {game_queues::kAttackLogQueue, &game_queues::kAttackLogQueueDesc},
};

// Subscribed during init, before the loading ends. EVENT_TOUCH is absent because the build label
// subscribes to it when it is first made.
const unsigned char kRootEvents[] = {EVENT_INITIAL_LOADING_COMPLETE,    EVENT_APP_ACTIVATE,
                                     EVENT_APP_ENTER_BACKGROUND,        EVENT_MEMORY_WARNING,
                                     EVENT_OUT_OF_MEMORY,               EVENT_GS_REQUEST_ERROR,
                                     EVENT_ACCOUNT_SERVICE_STATE,       EVENT_GAME_SCRIPT_INTERFACE_READY,
                                     EVENT_SCREEN_SIZE_CHANGED,         EVENT_CHAT_DISCONNECTED,
                                     EVENT_GS_REQUEST_RETRY};
// Subscribed by the start.
const unsigned char kStartedEvents[] = {EVENT_CONFIGS_UPDATED, EVENT_ACCOUNT_ID_CHANGED, EVENT_DEFINE_SERVICE_PARAMS};

// Runs its work once per installed build: the marker's existence is what counts, its content is
// not read here.
void writeInstallMarker() {
    if (file::isExists(file::stDocuments, kInstallMarker)) return;
    // Cleared before the marker is written: if the process ends in between, the next start clears
    // again instead of keeping old textures.
    texture_cache::clear();
    const bool res = file::writeData(file::stDocuments, kInstallMarker, "yay!", 4, true, false);
    ZEV_ASSERT(res);
}

void onLuaErrorDialogClosed() { gLuaErrorDialogShown = false; }

// Sends the first three failed attempts to analytics and ignores the rest, so a long outage does
// not flood it. Without a response the statistics text stays empty.
void onRequestRetry(const GSProtocol::Response* response) {
    if (gRequestRetryReports <= 0) return;
    --gRequestRetryReports;
    char stats[kNetworkStatsTextSize] = "";
    if (response) formatNetworkStats(stats, 0, response->resultCode, response->stats);
    platform::trackAnalyticsEvent("start_game", "hlx_start", "request_attempt_failed", stats);
}

// Second half of reconnectChat. The flag is cleared first, so one request leads to one
// reconnection. The listener hears of the account change before the chat connects again.
void onChatDisconnected() {
    if (!gChatReconnectRequested) return;
    gChatReconnectRequested = false;
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (!base) return;
    if (GameAPIEventHandler* listener = base->getListener()) listener->onChangeAccountInfo();
    // The scripts may have ended the base meanwhile: the chat comes back for the base loaded now, if any.
    if (gameAPI::StarBase* current = gameAPI::profile::getStarBase())
        chat::connect(current->getPlayerInfo().getCountryCode());
}

// Tells the scripts when the social login has settled as connected or disconnected; states in
// between are ignored. It needs a loaded base and a live script state, since the event may come
// before either exists.
void onAccountServiceState(intptr_t service) {
    constexpr intptr_t kSocialLogin = account_new::sFacebook;
    if (!gameAPI::profile::getStarBase() || !luaZev::getLuaState() || service != kSocialLogin) return;
    const int32_t state = account_new::getServiceState(account_new::sFacebook);
    if (state == account_new::ssDisconnected || state == account_new::ssConnected)
        callLuaProc("GUICallbackCenter", "onChangedAccountServiceStatus");
}

// Collects forgotten purchases in the player's own base, not while visiting or attacking.
void onScriptInterfaceReady() {
    if (gForgottenPurchasesCollected) return;
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (base && base->getMode() == gameAPI::modeOwn && purchase::collectForgotten())
        gForgottenPurchasesCollected = true;
}

void onInput(const TouchEvent* input) {
    if (input) root::onHomeBuildInfoTap(*input);
}

void loadFonts() {
    for (const FontFile& font : kFonts) zev_freetype::loadFont(font.name, font.path, -1);
}

// Has to run before GameRestartChecker::init, which receives the background lifetime read here,
// and after the configurations are loaded, which the assertion checks.
void resetState() {
    gStarted = false;
    // A script-error dialog of an earlier start is gone with it.
    gLuaErrorDialogShown = false;
    gReconnectChatOnActivate = false;
    gChatReconnectRequested = false;
    ZEV_ASSERT(config::getNumConfigs() == config::gNumConfigs);
    gStarBaseLifetimeInBackground = plist::Elem(config::get(ctConfig))
                                        .getElemByPath("network.starbase_lifetime_in_bg")
                                        .getInt(kDefaultStarBaseLifetimeInBackground);
}

void createQueues() {
    for (const QueueStep& queue : kRootQueues) vary::createQueue(queue.index, *queue.desc);
}

void subscribeEvents() {
    for (unsigned char event : kRootEvents) event::subscribeHandler(event, &root::onEvent);
}

void startProfiler() {
    profiler::setShowDetails(true);
    profiler::setTextPosition(50, 3);
}

// The levels are read for the build label and the global values; the manager starts for good with the game.
void readDeviceLevels() {
    perf_manager::init();
    perf_manager::shutdown();
}

void publishGlobalValue(const char* key, int64_t value) {
    // A 64-bit number needs at most 20 characters and the closing zero, so 32 are enough.
    char text[32];
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    platform::setGlobalValue(key, text);
}

// Reads the performance and memory levels, so it has to follow readDeviceLevels in the start
// table.
void publishGlobalValues() {
    publishGlobalValue("performance", perf_manager::getPerfLevel());
    publishGlobalValue("memory", perf_manager::getMemLevel());
    // Published divided by 1024 and rounded down: 4194304 becomes 4096.
    publishGlobalValue("memory_count", static_cast<int64_t>(platform::getPhysicalMemory() / 1024));
    publishGlobalValue("network_type", platform::getNetworkReachability());
    publishGlobalValue("max_texture_size", Texture::getMaxTextureSize());
    const char* extension = TextureLoader::getPreferredExtension();
    platform::setGlobalValue("texture_format", extension ? extension : "");
}

void closeUpdateArchive() {
    if (content::hasContentFile(kUpdateArchive)) content::close(kUpdateArchive);
}

// Pages go first, then the session, and last a base set aside for reuse by the developer key,
// which stopping the session alone is not relied on to drop.
void releaseSession() {
    page_manager::shutdown();
    gameAPI::session::stop();
    gameAPI::profile::dropKeptBase();
}

// Also covers EVENT_INITIAL_LOADING_COMPLETE, which start has already unsubscribed; it is still
// subscribed if the shutdown comes before the loading ends.
void unsubscribeEvents() {
    for (unsigned char event : kRootEvents) event::unsubscribeHandler(event, &root::onEvent);
}

void unsubscribeStartedEvents() {
    for (unsigned char event : kStartedEvents) event::unsubscribeHandler(event, &root::onEvent);
}

// The stop table runs this before GameSprite::shutdown and well before the queues themselves are
// destroyed.
void emptyEffectQueues() {
    vary::clearQueue(game_queues::kEffectsQueue);
    vary::clearQueue(game_queues::kParticlesQueue);
}

void destroyQueues() {
    for (const QueueStep& queue : kRootQueues) vary::destroyQueue(queue.index);
}

void trackStart() {
    if (gStartTracked) return;
    gStartTracked = true;
    platform::trackAnalyticsEvent("start_game", "hlx_init", "start_game", "");
}

void subscribeStartedEvents() {
    for (unsigned char event : kStartedEvents) event::subscribeHandler(event, &root::onEvent);
}

void openUpdateArchive() {
    if (content::hasContentFile(kUpdateArchive)) content::open(kUpdateArchive);
}

// Errors of the scripts run in this state arrive at onLuaError.
void createScriptState() { luaZev::create(&root::onLuaError); }

// Hands the game code below a set of functions to call back into the root, pages and popup queue,
// so it needs no direct dependency on them. The steps that follow may already use them.
void installClientServices() {
    client_services::Services services;
    services.isFirstGameLaunch = root::isFirstGameLaunch;
    services.restartToHUD = root::restartToHUD;
    services.reconnectChat = root::reconnectChat;
    services.sendSupportEmail = root::sendSupportEmail;
    services.clearPopups = popupQueue::clear;
    services.onServerConnectionState = game::onInternetConnectionStateChanged;
    // Asked at each call, so the answer follows the current performance level rather than the one
    // at installation.
    services.highDefinitionMedia = [] { return perf_manager::getLevel() > perf_manager::lLow; };
    services.onLuaError = root::onLuaError;
    services.numLuaErrors = root::getNumLuaErrors;
    services.gotoPage = [](const PageParams& params, float fadeSeconds) { BasePage::gotoPage(params, fadeSeconds); };
    client_services::install(services);
}

// The first step of the game start on event 5; the steps before it are the start-up after the engine's.
constexpr const char* kGameStartStep = "track start";

// The game layer's start-up and its start, in their fixed order.
const app::StartStep kStartSteps[] = {
    {"TextureMode::init", [] { TextureMode::init(); }},
    {"install assertion hook", [] { platform::setOnAssertionFaultCallback(&root::onAssertionFault); }},
    {"install client services", installClientServices},
    {"install editor scene", [] { editor_scene::install(game::editorScene()); }},
    {"load fonts", loadFonts},
    {"write install marker", writeInstallMarker},
    {"reset state", resetState},
    {"create queues", createQueues},
    {"subscribe events", subscribeEvents},
    {"BasePage::registerKinds", BasePage::registerKinds},
    {"client_export::registerAll", client_export::registerAll},
    {"video_ads::init", video_ads::init},
    {"profiler", startProfiler},
    {"GSAsync::init", [] { GSAsync::init(); }},
    {"musicManager::init", musicManager::init},
    {"GameSprite::init", [] { GameSprite::init(game_queues::kEffectsQueue); }},
    {"offline_mode::init", offline_mode::init},
    {"GameRestartChecker::init", [] { GameRestartChecker::init(game_queues::kRootQueue, gStarBaseLifetimeInBackground); }},
    {"game_account::init", game_account::init},
    {"perf_manager levels", readDeviceLevels},
    {"publish global values", publishGlobalValues},
    {"game_analytics::init", game_analytics::init},
    {"affector_buffer::createAll", affector_buffer::createAll},
    {"server_error_checker::init", server_error_checker::init},
    {"startDeveloperKeys", root::startDeveloperKeys},
    {kGameStartStep, trackStart},
    {"mark started", [] { gStarted = true; }},
    {"reloadGameSounds", [] { root::reloadGameSounds(config::kAllConfigs); }},
    {"subscribe started events", subscribeStartedEvents},
    {"open update archive", openUpdateArchive},
    {"TextureMode::start", [] { TextureMode::start(); }},
    {"updateBGRunTime", background_run_time::update},
    {"keep advisor offer in profile",
     [] { game::model_section::install(gameAPI::getOfferForAdvisorProfileSection()); }},
    {"game::loadProfile", game::loadProfile},
    {"perf_manager::init", perf_manager::init},
    {"preload click", [] { GameSoundTemplate::preloadByName(kClickSound, false); }},
    {"create script state", createScriptState},
    {"big_request_loader::init", big_request_loader::init},
    {"news::init", news::init},
    {"image_loader::init", image_loader::init},
    {"restartToHUD", root::restartToHUD},
    {"updateHomeBuildInfo", root::updateHomeBuildInfo},
};

// The game layer's teardown, in its fixed order; every step runs, whether or not what it undoes has started.
const app::StopStep kStopSteps[] = {
    {"forgetHomeBuildInfo", root::forgetHomeBuildInfo, "updateHomeBuildInfo"},
    {"GameRestartChecker::shutdown", GameRestartChecker::shutdown, "GameRestartChecker::init"},
    {"offline_mode::shutdown", offline_mode::shutdown, "offline_mode::init"},
    {"game_analytics::shutdown", game_analytics::shutdown, "game_analytics::init"},
    {"game_account::shutdown", game_account::shutdown, "game_account::init"},
    {"news::shutdown", news::shutdown, "news::init"},
    {"big_request_loader::shutdown", big_request_loader::shutdown, "big_request_loader::init"},
    {"close update archive", closeUpdateArchive, "open update archive"},
    // The game started by the session ends before the engine: its scene and map would otherwise outlive the pools
    // that hold them.
    {"game::releaseAtExit", game::releaseAtExit, "restartToHUD"},
    {"release session", releaseSession, "restartToHUD"},
    // What the scripts kept to the end goes before the state and the game's modules and pools that hold it.
    {"lifetime::endAll", lifetime::endAll, "create script state"},
    {"luaZev::destroy", luaZev::destroy, "create script state"},
    {"perf_manager::shutdown", perf_manager::shutdown, "perf_manager::init"},
    {"game::releaseProfile", game::releaseProfile, "game::loadProfile"},
    {"forget advisor offer in profile", game::model_section::remove, "keep advisor offer in profile"},
    {"video_ads::shutdown", video_ads::shutdown, "video_ads::init"},
    {"image_loader::shutdown", image_loader::shutdown, "image_loader::init"},
    {"unsubscribe events", unsubscribeEvents, "subscribe events"},
    {"unsubscribe started events", unsubscribeStartedEvents, "subscribe started events"},
    {"musicManager::shutdown", musicManager::shutdown, "musicManager::init"},
    {"empty effect queues", emptyEffectQueues, "create queues"},
    {"GameSprite::shutdown", GameSprite::shutdown, "GameSprite::init"},
    {"GSAsync::shutdown", GSAsync::shutdown, "GSAsync::init"},
    {"affector_buffer::destroyAll", affector_buffer::destroyAll, "affector_buffer::createAll"},
    {"destroy queues", destroyQueues, "create queues"},
    // The chat is connected by the session the first screen opens.
    {"chat::shutdown", chat::shutdown, "restartToHUD"},
    {"mark stopped", [] { gStarted = false; }, "mark started"},
    {"remove editor scene", editor_scene::remove, "install editor scene"},
    {"remove client services", client_services::remove, "install client services"},
    {"remove assertion hook", [] { platform::setOnAssertionFaultCallback(nullptr); }, "install assertion hook"},
    {"server_error_checker::shutdown", server_error_checker::shutdown, "server_error_checker::init"},
    {"stopDeveloperKeys", root::stopDeveloperKeys, "startDeveloperKeys"},
    {"TextureMode::shutdown", TextureMode::shutdown, "TextureMode::init"},
};

// The start steps from first up to end.
void runStartSteps(size_t first, size_t end) {
    // The end is exclusive, so init and start, which share gameStartIndex as end and beginning,
    // run no step twice and leave none out.
    for (size_t index = first; index < end; ++index) kStartSteps[index].run();
}

// The table entry and this search use the same constant, so renaming the step cannot separate
// them. Moving the entry shifts the border between init and start.
size_t gameStartIndex() {
    return static_cast<size_t>(indexOfName(kStartSteps, kGameStartStep, &app::StartStep::name));
}

}  // namespace

namespace root {

// Runs the steps up to, but without, "track start". They include the event subscription, through
// which the end of the loading later calls start.
bool init() {
    runStartSteps(0, gameStartIndex());
    return true;
}

void start() {
    // Unsubscribed before the steps run, so a second loading event cannot start the game again.
    event::unsubscribeHandler(EVENT_INITIAL_LOADING_COMPLETE, &onEvent);
    runStartSteps(gameStartIndex(), std::size(kStartSteps));
}

// The table's order is not the start's reversed: a new step has to be placed by what it needs
// alive. Steps also run when only init has been reached, so each must cope with an undo of
// something never started.
void shutdown() {
    for (const app::StopStep& step : kStopSteps) step.run();
}

// Each configuration has one bit in the mask, at the position of its index: index 5 would be bit
// value 32. Without the bit of ctSounds nothing is reloaded.
void reloadGameSounds(uint64_t changedConfigs) {
    // The 1 is widened to 64 bits before the shift, because shifting a plain int by 32 or more is
    // undefined.
    if ((changedConfigs & (uint64_t(1) << ctSounds)) == 0) return;
    // Everything is removed before loading, so sounds dropped from the configuration disappear
    // instead of lingering beside the new ones.
    GameSound::removeAll();
    GameSoundGroup::removeAll();
    GameSoundTemplate::removeAll();
    const plist::Elem sounds(config::get(ctSounds));
    // A failure is only logged and the game goes on.
    if (!GameSound::loadAll(sounds.getElem("sounds"), sounds.getElem("groups")))
        ZEV_LOG_ERROR("Some game sounds of the configuration \"sounds\" could not be loaded!\n");
}

bool isFirstGameLaunch() { return gFirstGameLaunch; }

bool isStarted() { return gStarted; }

// Single entry for all events the root subscribes to. What data points to depends on the event, so
// each case makes its own cast; a wrong pairing would not be caught by the compiler.
void onEvent(unsigned char event, void* data) {
    switch (event) {
        case EVENT_INITIAL_LOADING_COMPLETE:
            start();
            break;
        case EVENT_APP_ACTIVATE:
            if (gReconnectChatOnActivate) {
                // Cleared before connecting, so one stay in the background leads to one
                // connection.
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
        case EVENT_CONFIGS_UPDATED:
            // Data points to the mask of changed configurations; without it all are taken as
            // changed.
            reloadGameSounds(data ? *static_cast<const uint64_t*>(data) : config::kAllConfigs);
            break;
        case EVENT_GS_REQUEST_RETRY:
            onRequestRetry(static_cast<const GSProtocol::Response*>(data));
            break;
        case EVENT_CHAT_DISCONNECTED:
            onChatDisconnected();
            break;
        case EVENT_ACCOUNT_ID_CHANGED:
            gFirstGameLaunch = false;
            // Before the start is marked, the last start step builds the label anyway.
            if (gStarted) updateHomeBuildInfo();
            break;
        case EVENT_DEFINE_SERVICE_PARAMS:
            // Parameters that came after the start (asked again after a start-up loss) bring the build label.
            if (gStarted && account_new::getControlParams()) updateHomeBuildInfo();
            break;
        case EVENT_ACCOUNT_SERVICE_STATE:
            // The service number travels in the pointer's own value, so it must not be
            // dereferenced.
            onAccountServiceState(reinterpret_cast<intptr_t>(data));
            break;
        case EVENT_GAME_SCRIPT_INTERFACE_READY:
            onScriptInterfaceReady();
            break;
        case EVENT_APP_ENTER_BACKGROUND:
            onEnterBackground();
            break;
        case EVENT_MEMORY_WARNING:
            // Only logged; no cache is emptied here.
            ZEV_LOG_WARNING("!!!MEMORY WARNING DETECTED!!!\n");
            break;
        case EVENT_OUT_OF_MEMORY:
            platform::trackAnalyticsEvent("start_game", "hlx_start", "memory_error", "");
            ZEV_LOG_ERROR("!!!MEMORY ALLOC FAILED!!!\n");
            // The alert has no close callback, so closing it neither restarts nor ends the game.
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

// Tears down the current screen and session and opens the first screen on new ones. The order
// matters: pages are closed before the session stops, the session is running again before a
// pending account change, and the page is opened last. It serves the first start, the error
// dialogs, the developer keys and the client services alike.
void restartToHUD() {
    // An error dialog still open must not call back into the new screen, and a new error must be
    // able to show its own.
    clearErrorDialog();
    // What the fingers now down began on is gone with the old screen.
    app::dropTouchesInProgress();
    // A start-up without the server got no define-service parameters: they are asked for again, and the build
    // label follows their answer.
    account_new::requestMissingControlParams();
    page_manager::shutdown();
    page_manager::init();
    gameAPI::session::stop();
    gameAPI::session::start();
    char migratedAccountId[64];
    // True when a migration left an account to switch to, whose id is then in the buffer.
    if (gameAPI::accMigration::takePendingAccountId(migratedAccountId)) {
        const char* currentId = account_new::getId();
        // The next own-base request names the account the player came from.
        if (!currentId || std::strcmp(currentId, migratedAccountId) != 0) {
            // A missing or empty current id is not recorded as the source account.
            if (currentId && *currentId) gameAPI::profile::setSourceAccountId(currentId);
            account_new::changeAccount(migratedAccountId);
        }
    }
    BasePage::gotoPage(kHUDPage, kHUDScript, kHUDLayer);
}

void resetTextureCache() { texture_cache::clear(); }

// Only disconnects; onChatDisconnected connects again when the disconnect is reported. The flag is
// set first, so it already stands if that report comes during the call. Without a loaded base
// there is nothing to reconnect for.
void reconnectChat() {
    if (!gameAPI::profile::getStarBase()) return;
    gChatReconnectRequested = true;
    chat::disconnect();
}

// Sends the waiting actions, then decides whether the stay in the background may lead to a
// restart. A video ad and an attack past its preview both leave the restart checker unarmed.
void onEnterBackground() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    // Done before the early returns below, so the player's actions are also sent during a video ad
    // or an attack. Developer bases are left out.
    if (base && !base->isDeveloper()) gameAPI::protocol::flushActions(false);
    // The video's own background stay drops the chat; it comes back with the application.
    if (video_ads::isVideoAdShowing()) {
        gReconnectChatOnActivate = true;
        return;
    }
    // In the preview the attack has not begun, so the checker is still armed then.
    if (base && base->getMode() == gameAPI::modeAttack &&
        base->getAttackInfo().getStatus() > gameAPI::AttackInfo::sPreview)
        return;
    // The checker was given its background lifetime at the start, so only arming is left to do
    // here.
    GameRestartChecker::setArmed(true);
}

// Tracks and counts each error, but shows one dialog at a time: ten errors behind an open alert
// count as ten and show one. Closing the alert lets the next error show again.
void onLuaError(const char* text) {
    game_analytics::trackException("Lua Error", text, true);
    ++gNumLuaErrors;
    if (gLuaErrorDialogShown) return;
    gLuaErrorDialogShown = true;
    platform::showAlert("Lua error", text ? text : "", &onLuaErrorDialogClosed);
}

// Counted over the whole process; neither resetState nor the shutdown sets it back.
uint32_t getNumLuaErrors() { return gNumLuaErrors; }

// Null arguments are shown as empty texts, and snprintf cuts a long traceback to fit the 4096-byte
// buffer, closing zero included.
void onAssertionFault(const char* file, int line, const char* expression, const char* traceback) {
    char text[kMaxAssertionText];
    std::snprintf(text, sizeof(text), "file %s at line %d with expresion '%s'...\n Lua traceback: '%s'.\n",
                  file ? file : "", line, expression ? expression : "", traceback ? traceback : "");
    platform::showAlert("Assertion fault", text, nullptr);
}

}  // namespace root

#ifdef ZEV_TEST_HOOKS
namespace root::testing {

// Runs a single step by name, looking among the start steps first and then the stop steps, so a
// name in both tables would run the start. False means the name is in neither. Steps it depends on
// are not run.
bool runStep(const char* name) {
    if (const auto start = static_cast<size_t>(indexOfName(kStartSteps, name, &app::StartStep::name));
        start < std::size(kStartSteps)) {
        kStartSteps[start].run();
        return true;
    }
    if (const auto stop = static_cast<size_t>(indexOfName(kStopSteps, name, &app::StopStep::name));
        stop < std::size(kStopSteps)) {
        kStopSteps[stop].run();
        return true;
    }
    return false;
}

// A view of the static table, valid for the whole run; nothing is copied.
std::span<const app::StartStep> startSteps() { return kStartSteps; }

std::span<const app::StopStep> stopSteps() { return kStopSteps; }

}  // namespace root::testing
#endif
