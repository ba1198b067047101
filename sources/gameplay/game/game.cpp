#include "sources/gameplay/game/game.h"

#include <lua.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/game/GameSprite/GameSpriteTemplate.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/lua/luaZevServiceExports.h"
#include "ZEVEngine/native/network/chat/chat.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "ZEVEngine/native/ui/page_manager.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/client_services.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/game_state.h"
#include "sources/gameAPI/logic/OfferForAdvisor/OfferForAdvisor.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/decoration/Decoration.h"
#include "sources/gameAPI/logic/garbage/Garbage.h"
#include "sources/gameAPI/logic/map_coords.h"
#include "sources/gameAPI/profile/local_profile.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/border/starbase_border.h"
#include "sources/gameplay/camera/camerahlx.h"
#include "sources/gameplay/game/game_session.h"
#include "sources/gameplay/input/input_manager.h"
#include "sources/gameplay/map/GameLuaObject.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/pathfinder/pathFinder.h"
#include "sources/gameplay/perf_manager/perf_manager.h"
#include "sources/gameplay/update_logic/model_binding.h"
#include "sources/tools/GameRestartChecker.h"
#include "sources/tools/lua_support/base_exports/StarBaseScriptExport.h"

namespace {

using gameAPI::Building;
using gameAPI::StarBase;

int64_t gStarBaseReadyTime = 0;
bool gAttackAfterContentDownload = false;
bool gResourcesLoadedTracked = false;
bool gSceneObjectsTracked = false;
std::string gDownloadSizeCallback;

const unsigned char kGameEvents[] = {EVENT_APP_DEACTIVATE,       EVENT_APP_ENTER_BACKGROUND,
                                     EVENT_APP_RESUME_FOREGROUND, EVENT_CHAT_MESSAGE_RECEIVED,
                                     EVENT_PLAYER_SEARCH_RESULT,  EVENT_ATTACK_STATUS_CHANGED,
                                     EVENT_CHAT_CONNECTION_RESULT, EVENT_CHAT_DISCONNECTED,
                                     EVENT_CHAT_ROOM_HISTORY,     EVENT_ATLAS_LOAD_FAILED,
                                     EVENT_MODULE_INVENTORY_UPDATED};

// Waits on queue 9 until the application is active, then starts the game with the loaded base.
class DeferredGameStartCaller final : public Vary {
public:
    bool update(float) override {
        if (!app::isActive()) {
            ZEV_LOG_INFO("wait\n");
            return true;
        }
        if (const StarBase* base = gameAPI::profile::getStarBase()) game::init(base->getMode());
        return false;
    }
    void onRemovedFromQueue() override { delete this; }
};

// Waits on queue 9 until the application is active; then restarts when the starter content arrived, else goes on
// loading the base's resources.
class DeferredDownloadingFinishCaller final : public Vary {
public:
    explicit DeferredDownloadingFinishCaller(bool starterOpened) : mStarterOpened(starterOpened) {}
    bool update(float) override {
        if (!app::isActive()) {
            ZEV_LOG_INFO("wait\n");
            return true;
        }
        if (mStarterOpened)
            client_services::restartToHUD();
        else if (gameAPI::profile::getStarBase())
            game::loadResources();
        return false;
    }
    void onRemovedFromQueue() override { delete this; }

private:
    bool mStarterOpened;
};

void restartAfterContentAlert() { client_services::restartToHUD(); }

void subscribeDownload(bool subscribe) {
    for (unsigned char event : {EVENT_CONTENT_PACK_PROGRESS, EVENT_CONTENT_PACK_DOWNLOADED}) {
        if (subscribe)
            event::subscribeHandler(event, &game::onEvent);
        else
            event::unsubscribeHandler(event, &game::onEvent);
    }
}

void resubscribeContentInfo() {
    for (unsigned char event : {EVENT_CONTENT_SIZE_RESULT, EVENT_CONTENT_INFO_RECEIVED}) {
        event::unsubscribeHandler(event, &game::onEvent);
        event::subscribeHandler(event, &game::onEvent);
    }
}

void onContentInfo() {
    switch (perf_manager::getState()) {
        case perf_manager::dsReady:
            subscribeDownload(true);
            callLuaProc("Loading", "startDownloading", static_cast<double>(perf_manager::getDownloadSize()));
            perf_manager::startDownload();
            break;
        case perf_manager::dsQueryFailed:
            // Title and text the other way round from the download-error alert.
            platform::showAlert("Error has occurred while requesting content info!", "Error",
                                &restartAfterContentAlert);
            break;
        default:
            break;
    }
}

void onContentDownloaded(const uint8_t* starter) {
    subscribeDownload(false);
    switch (perf_manager::getState()) {
        case perf_manager::dsDownloaded: {
            auto* caller = new DeferredDownloadingFinishCaller(starter && *starter);
            if (!vary::addToQueue(caller, game_queues::kRootQueue)) delete caller;
            break;
        }
        case perf_manager::dsFailed:
            platform::showAlert("Error", "Error has occurred while downloading content info!",
                                &restartAfterContentAlert);
            break;
        default:
            break;
    }
}

// A connected chat joins the global room (no history) and the corporation's rooms; the scripts hear the result
// only while the game runs.
void onChatConnectionResult() {
    if (chat::isConnected()) {
        chat::setChatRoom(chat::getGlobalChatJID(), game::rGlobal, false);
        game::updateCorporationChatRoomAddress();
        if (game_state::isInited()) callLuaProc(nullptr, "onChatConnected");
    } else if (game_state::isInited()) {
        callLuaProc(nullptr, "onChatNotConnected");
    }
}

void connectChat(const StarBase& base) {
    if (chat::isConnected() || chat::isConnecting()) {
        if (chat::isConnecting()) ZEV_LOG_WARNING("Warn: chat is in connecting state on game::init\n");
        chat::setAvailable();
        return;
    }
    chat::setSwearingConfig(plist::Elem(config::get(ctSwearing)));
    StarBase& mutableBase = const_cast<StarBase&>(base);
    chat::init(base.getPlayerId(), mutableBase.getPlayerInfo().getName(), true);
    chat::connect(mutableBase.getPlayerInfo().getCountryCode());
}

void subscribeAll(bool subscribe) {
    for (unsigned char event : kGameEvents) {
        if (subscribe)
            event::subscribeHandler(event, &game::onEvent);
        else
            event::unsubscribeHandler(event, &game::onEvent);
    }
}

void unsubscribeLoading() {
    event::unsubscribeHandler(EVENT_RESOURCES_LOADING_PROGRESS, &game::onEvent);
    event::unsubscribeHandler(EVENT_RESOURCES_LOADING_FINISHED, &game::onEvent);
    event::unsubscribeHandler(EVENT_STAR_BASE_READY, &game::onEvent);
}

bool isMineType(int32_t type) {
    return type == Building::btTitanMine || type == Building::btEnergyGenerator || type == Building::btTitanMine_am ||
           type == Building::btEnergyGenerator_am;
}

// Every building type in order; a building that cannot stand leaves its list, so the same index is visited again.
// A mine whose boost runs tells the scripts, so its effect shows from the start.
void createBuildingObjects(StarBase& base) {
    for (int32_t type = 0; type < Building::numBuildingTypes; ++type) {
        int32_t index = 0;
        while (index < base.getBuildingsCount(type)) {
            Building* building = base.getBuildingOfType(type, index);
            if (!game::createBuildingObject(building)) continue;
            ++index;
            const auto* mine = isMineType(type) ? dynamic_cast<const gameAPI::BaseMine*>(building) : nullptr;
            if (mine && mine->isBoosting() && base.getListener())
                base.getListener()->onMineBoostStarted(static_cast<uint32_t>(mine->getUID()));
        }
    }
}

// A loaded pile or decoration that cannot stand is removed.
// Stands each object of the snapshot in the scene; one the scene cannot stand is destroyed. The scene's callbacks
// may end any of them (or the base): one ended meanwhile is skipped.
template <class Object>
void createMapObjects(const std::vector<Object*>& present) {
    for (Object* object : present)
        if (!object->isEnded() && !game::createMapObject(object->getMapObject())) Object::destroy(object);
}

void createGarbageAndDecorationObjects(StarBase& base) {
    std::vector<gameAPI::Garbage*> garbage;
    for (int32_t index = 0; index < base.getGarbagesCount(); ++index) garbage.push_back(base.getGarbage(index));
    createMapObjects(garbage);
    std::vector<gameAPI::Decoration*> decorations;
    for (int32_t index = 0; index < base.getDecorationsCount(); ++index)
        decorations.push_back(base.getDecoration(index));
    createMapObjects(decorations);
}

constexpr float kOverrunFadeSeconds = 0.3f;
constexpr int32_t kDefaultMaxLoadingSeconds = 60;

// A timed attack whose resources took longer than the configured limit since the base arrived.
bool attackLoadingOverran(StarBase& base) {
    if (base.getMode() != gameAPI::modeAttack || !base.getAttackInfo().getTimerEnabled()) return false;
    const int64_t limit =
        plist::Elem(config::get(ctConfig)).getElemByPath("game.max_loading_time").getInt(kDefaultMaxLoadingSeconds);
    return zev_time::getSecondsSince1970() - gStarBaseReadyTime > limit;
}

bool attackFinished() {
    StarBase* base = gameAPI::profile::getStarBase();
    return base && base->getMode() == gameAPI::modeAttack &&
           base->getAttackInfo().getStatus() == gameAPI::AttackInfo::sFinished;
}

// The game's teardown. The scripts' hooks, the profile's send and the rooms' presence belong to a game ended in
// the run; the exit leaves them out and only releases the scene, the map and the subscriptions.
void tearDown(bool tellScripts) {
    if (!game_state::isInited()) {
        unsubscribeLoading();
        return;
    }
    if (StarBase* base = gameAPI::profile::getStarBase()) base->setListener(nullptr);
    starbase_border::shutdown();
    if (tellScripts) {
        callLuaProc(nullptr, "onBeforeShutdownGame");
        game::saveProfileNow();
    }
    vary::clearQueue(game_queues::kObjectsQueue);
    input_manager::shutdown();
    vary::clearQueue(game_queues::kEffectsQueue);
    GameSpriteTemplate::removeAll();
    event::unsubscribeHandler(EVENT_TOUCH_MAP, &game::onEvent);
    subscribeAll(false);
    unsubscribeLoading();
    subscribeDownload(false);
    for (unsigned char event : {EVENT_CONTENT_SIZE_RESULT, EVENT_CONTENT_INFO_RECEIVED})
        event::unsubscribeHandler(event, &game::onEvent);
    if (tellScripts) callLuaProc(nullptr, "onShutdownGame");
    camerahlx::shutdown();
    map::destroySprites();
    map::shutdown();
    // The rooms joined hear that this player is back to available.
    if (tellScripts && chat::isConnected()) {
        for (int32_t room = 0; room < chat::kNumChatRooms; ++room) chat::setRoomAvailable(room, false);
    }
    pathFinder::shutdown();
    game_state::lifecycle::setInited(false);
    event::fire(EVENT_GAME_SHUTDOWN, nullptr);
}

}  // namespace

namespace game {

void onEvent(unsigned char event, void* data) {
    switch (event) {
        case EVENT_STAR_BASE_READY: {
            event::unsubscribeHandler(EVENT_STAR_BASE_READY, &onEvent);
            ZEV_ASSERT(gameAPI::profile::getStarBase());
            gStarBaseReadyTime = zev_time::getSecondsSince1970();
            auto* caller = new DeferredGameStartCaller;
            if (!vary::addToQueue(caller, game_queues::kRootQueue)) delete caller;
            break;
        }
        case EVENT_RESOURCES_LOADING_PROGRESS:
            callLuaProc(nullptr, "onLoadingProgressChanged", data ? *static_cast<const int32_t*>(data) : 0);
            break;
        case EVENT_RESOURCES_LOADING_FINISHED:
            event::unsubscribeHandler(EVENT_RESOURCES_LOADING_PROGRESS, &onEvent);
            event::unsubscribeHandler(EVENT_RESOURCES_LOADING_FINISHED, &onEvent);
            if (!data || *static_cast<const uint8_t*>(data) == 0) onResourcesLoaded();
            break;
        case EVENT_APP_DEACTIVATE:
            if (const StarBase* base = gameAPI::profile::getStarBase(); base && base->isStarted()) saveProfileNow();
            break;
        case EVENT_APP_ENTER_BACKGROUND:
            callLuaProc(nullptr, "onAppDeactivate");
            break;
        case EVENT_APP_RESUME_FOREGROUND:
            callLuaProc(nullptr, "onAppActivate");
            break;
        case EVENT_CHAT_CONNECTION_RESULT:
            onChatConnectionResult();
            break;
        case EVENT_ATLAS_LOAD_FAILED:
            if (data) {
                const auto& failure = *static_cast<const AtlasLoadFailedEvent*>(data);
                callLuaProc(nullptr, "onErrorInResourceLoading", failure.kind, failure.text.c_str());
            }
            break;
        case EVENT_PLAYER_SEARCH_RESULT:
            if (data) {
                const auto& result = *static_cast<const gameAPI::profile::PlayerSearchResult*>(data);
                callLuaProc(nullptr, "onStarBaseFound", result.playerId ? result.playerId : "", result.online);
            }
            break;
        case EVENT_MODULE_INVENTORY_UPDATED:
            callLuaProc(nullptr, "onInventoryUpdated");
            break;
        case EVENT_CHAT_MESSAGE_RECEIVED:
            if (data) {
                engine_export::deliverChatMessage(nullptr, "onChatMessageReceived",
                                                  *static_cast<const chat::AbstractMessageResponse*>(data));
            }
            break;
        case EVENT_CHAT_DISCONNECTED:
            callLuaProc(nullptr, "onChatDisconnected");
            break;
        case EVENT_CHAT_ROOM_HISTORY:
            callLuaProc(nullptr, "onChatRoomConnected", static_cast<int32_t>(reinterpret_cast<intptr_t>(data)));
            break;
        case EVENT_ATTACK_STATUS_CHANGED:
            // The battle's result replaces the battle: a touch of the battle does not reach it.
            if (attackFinished()) app::dropTouchesInProgress();
            callLuaProc(nullptr, "onAttackStatusChanged");
            break;
        case EVENT_TOUCH_MAP:
            if (data) input_manager::onTouch(*static_cast<const TouchEvent*>(data));
            break;
        case EVENT_CONTENT_INFO_RECEIVED:
            onContentInfo();
            break;
        case EVENT_CONTENT_PACK_DOWNLOADED:
            onContentDownloaded(static_cast<const uint8_t*>(data));
            break;
        case EVENT_CONTENT_PACK_PROGRESS:
            callLuaProc("Loading", "setDownloadProgress", perf_manager::getProgress());
            break;
        case EVENT_CONTENT_SIZE_RESULT:
            if (!gDownloadSizeCallback.empty())
                callLuaProc(nullptr, gDownloadSizeCallback.c_str(),
                            static_cast<double>(reinterpret_cast<intptr_t>(data)));
            break;
        default:
            break;
    }
}

void init(int32_t mode) {
    subscribeAll(true);
    resubscribeContentInfo();
    if (!luaZev::loadScript("scripts/GameLogic.lua", file::stData))
        ZEV_LOG_ERROR("Fail to load 'scripts/GameLogic.lua'\n");
    callLuaProc(nullptr, "GameLogicInit");
    const StarBase* base = gameAPI::profile::getStarBase();
    if (mode == gameAPI::modeOwn && base) connectChat(*base);
    map::init();
    map::loadFromPlist("configs/map.plist");
    camerahlx::init();
    camerahlx::setPos(camerahlx::aForce, map::kMapWidth * 0.5f, map::kMapHeight * 0.5f);
    pathFinder::init(map::kMapCells, map::kMapCells);
    starbase_border::init();
    if (perf_manager::needDownload())
        perf_manager::queryContent();
    else
        loadResources();
    gameAPI::getOfferForAdvisor().loadConfig();
    game_state::lifecycle::setInited(true);
}

void loadResources() {
    resubscribeContentInfo();
    StarBase* base = gameAPI::profile::getStarBase();
    if (callLuaFunc<bool>(nullptr, "luaCheckNeedDownloadResources", base)) {
        callLuaProc(nullptr, "luaShowDownloadResourcesConfirmationDialog");
        return;
    }
    callLuaProc("Loading", "finishDownloading");
    event::subscribeHandler(EVENT_RESOURCES_LOADING_FINISHED, &onEvent);
    event::subscribeHandler(EVENT_RESOURCES_LOADING_PROGRESS, &onEvent);
    callLuaProc(nullptr, "luaUnloadUnneededAndLoad", base);
}

void onResourcesLoaded() {
    StarBase* base = gameAPI::profile::getStarBase();
    if (!game_state::isInited() || !base) return;
    if (!gResourcesLoadedTracked) {
        gResourcesLoadedTracked = true;
        platform::trackAnalyticsEvent("start_game", "hlx_start", "resources_loaded", "");
    }
    if (attackLoadingOverran(*base)) {
        gAttackAfterContentDownload = true;
        client_services::gotoPage(page_manager::getCurrentPageParams(), kOverrunFadeSeconds);
        return;
    }
    map::loadScene();
    callLuaProc(nullptr, "onResourcesLoaded");
    game::loadProfileToScripts();
    createSceneObjects();
    input_manager::init();
    // A touch that began on the scene before this one does not reach this one.
    app::dropTouchesInProgress();
    if (!base->isStarted()) base->start();
    callLuaProc(nullptr, "onAfterSceneLoaded");
    if (!gSceneObjectsTracked) {
        gSceneObjectsTracked = true;
        char count[16];
        std::snprintf(count, sizeof(count), "%u", client_services::numLuaErrors());
        platform::setGlobalValue("num_lua_errors", count);
        platform::trackAnalyticsEvent("start_game", "hlx_start", "game_objects_created", "");
    }
    event::fire(EVENT_STAR_BASE_SCENE_LOADED, base);
}

void createSceneObjects() {
    StarBase* base = gameAPI::profile::getStarBase();
    if (!base) return;
    auto* listener = new GameAPIEventHandler;
    if (lua_State* L = luaZev::getLuaState()) {
        const int top = lua_gettop(L);
        luaZevDetail::pushNamedCall(L, nullptr, "luaCreateGameAPIEventHandler");
        if (callLuaProtected(L, 2, 1) == 0 && lua_istable(L, -1)) listener->setLuaRef(obtainLuaRef(L, -1));
        lua_settop(L, top);
    }
    base->setListener(listener);
    if (base->getMode() == gameAPI::modeOwn) base->getDrones().announce();
    createBuildingObjects(*base);
    createGarbageAndDecorationObjects(*base);
    if (base->getMode() == gameAPI::modeOwn && base->getAttackInfo().areArmiesEmpty()) base->checkStarPorts();
    GameRestartChecker::touch();
}

bool createBuildingObject(Building* building) {
    if (!building) return false;
    // Without a map there is no scene to place it in; the placement check alone decides.
    if (!map::isInited()) return Building::keepIfPlaceable(building);
    const char* typeName = Building::getTypeName(building->getBuildingType());
    const int32_t size = Building::getFootprintSize(building->getBuildingType());
    const Vec2& cell = building->getPosition();
    GameLuaObject* object = map::createGameObject(typeName);
    if (object) model_binding::setupBuildingAPI(object, building);
    if (!object || !setupLuaMapObject(object, typeName, cell.x, cell.y, size)) {
        Building::destroy(building);
        return false;
    }
    return true;
}

bool setupLuaMapObject(GameLuaObject* object, const char* typeName, float cellX, float cellY, int32_t size) {
    if (!object) return false;
    // The building zone, walkable and free cells.
    if (map::checkEstablishHere(Vec2(cellX, cellY), Vec2(static_cast<float>(size)))) {
        object->getGamePosition()->setSize(size);
        object->getGamePosition()->setPosition(Vec2(cellX, cellY));
        object->callScript("setupWithAPI");
        object->callScript("establishHere");
        // A script that removed the object meanwhile left nothing placed.
        return !object->isEnded();
    }
    ZEV_LOG_ERROR("%s cannot establish (%0.f:%0.f, %d)\n", typeName ? typeName : "", cellX, cellY, size);
    map::removeGameObject(object);
    return false;
}

bool createMapObject(const BaseMapObject& model) {
    // Without a map there is no scene to place it in; the placement check alone decides.
    if (!map::isInited()) return checkEstablishHere(model.cell, model.size);
    GameLuaObject* object = map::createGameObject(model.typeName);
    if (!object) return false;
    model_binding::setupModelAPI(object, model.model, model.scriptClass);
    return setupLuaMapObject(object, model.typeName, model.cell.x, model.cell.y, model.size);
}

void update(float seconds) {
    camerahlx::update(seconds);
    input_manager::update(seconds);
    updateProfile(seconds);
}

void shutdown() { tearDown(true); }

void releaseAtExit() { tearDown(false); }

bool isEditorPrebuilderMode() { return input_manager::isPrebuilderMode(); }
bool isEditorPrebuilderBuilding() { return input_manager::isBuilderMode(); }

void startListenInput() {
    event::unsubscribeHandler(EVENT_TOUCH_MAP, &onEvent);
    event::subscribeHandler(EVENT_TOUCH_MAP, &onEvent);
}

void testing::setInited(bool inited) { game_state::lifecycle::setInited(inited); }

StarBase* getStarBase() { return gameAPI::profile::getStarBase(); }

void onInternetConnectionStateChanged(int32_t state) { callLuaProc(nullptr, "onInternetConnectionStateChanged", state); }

void listenForStarBase() {
    event::unsubscribeHandler(EVENT_STAR_BASE_READY, &onEvent);
    event::subscribeHandler(EVENT_STAR_BASE_READY, &onEvent);
}

void setDownloadSizeCallbackEnabled(bool enabled) {
    gDownloadSizeCallback = enabled ? "luaOnGotDownloadContentSize" : "";
}

bool takeAttackAfterContentDownload() {
    const bool value = gAttackAfterContentDownload;
    gAttackAfterContentDownload = false;
    return value;
}

}  // namespace game
