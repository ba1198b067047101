#include "sources/gameplay/game/game.h"

#include <lua.hpp>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/lifetime/walk.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/game/GameSprite/GameSpriteTemplate.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/lua/exports/luaZevServiceExports.h"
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

// Counts the bases the session let go (event 132). A continuation of a base's start made before the count last
// grew belongs to a base that ended: the base that replaced it goes through a start of its own.
uint32_t gEndedBases = 0;

// A step of a base's start that waits on queue 9 until the application is active; it is dropped when its base
// ended meanwhile.
class DeferredStartStep : public Vary {
public:
    bool update(float) override {
        if (mEndedBases != gEndedBases) return false;
        if (!app::isActive()) {
            ZEV_LOG_INFO("wait\n");
            return true;
        }
        run();
        return false;
    }
    void onRemovedFromQueue() override { delete this; }

    static void queue(DeferredStartStep* step) {
        if (!vary::addToQueue(step, game_queues::kRootQueue)) delete step;
    }

protected:
    virtual void run() = 0;

private:
    const uint32_t mEndedBases = gEndedBases;
};

// Starts the game with the loaded base.
class DeferredGameStart final : public DeferredStartStep {
    void run() override {
        if (const StarBase* base = gameAPI::profile::getStarBase()) game::init(base->getMode());
    }
};

// Restarts when the starter content arrived, else goes on loading the base's resources.
class DeferredDownloadingFinish final : public DeferredStartStep {
public:
    explicit DeferredDownloadingFinish(bool starterOpened) : mStarterOpened(starterOpened) {}

private:
    void run() override {
        if (mStarterOpened)
            client_services::restartToHUD();
        else
            game::loadResources();
    }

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

void resubscribe(unsigned char event) {
    event::unsubscribeHandler(event, &game::onEvent);
    event::subscribeHandler(event, &game::onEvent);
}

void resubscribeContentInfo() {
    for (unsigned char event : {EVENT_CONTENT_SIZE_RESULT, EVENT_CONTENT_INFO_RECEIVED}) resubscribe(event);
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
        case perf_manager::dsDownloaded:
            DeferredStartStep::queue(new DeferredDownloadingFinish(starter && *starter));
            break;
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

void unsubscribeResourceLoading() {
    event::unsubscribeHandler(EVENT_RESOURCES_LOADING_PROGRESS, &game::onEvent);
    event::unsubscribeHandler(EVENT_RESOURCES_LOADING_FINISHED, &game::onEvent);
}

bool isMineType(int32_t type) {
    return type == Building::btTitanMine || type == Building::btEnergyGenerator || type == Building::btTitanMine_am ||
           type == Building::btEnergyGenerator_am;
}

// Every building type in order, each building standing when its type's turn comes; one that cannot stand is
// removed, and one that the scripts end meanwhile is skipped. A mine whose boost runs tells the scripts, so its
// effect shows from the start.
void createBuildingObjects(StarBase& base) {
    for (int32_t type = 0; type < Building::numBuildingTypes; ++type) {
        base.forEachBuildingOfType(static_cast<Building::BuildingType>(type), [&base, type](Building& building) {
            if (!game::createBuildingObject(&building)) return;
            const auto* mine = isMineType(type) ? dynamic_cast<const gameAPI::BaseMine*>(&building) : nullptr;
            if (mine && mine->isBoosting() && base.getListener())
                base.getListener()->onMineBoostStarted(static_cast<uint32_t>(mine->getUID()));
        });
    }
}

// A loaded pile or decoration that cannot stand is removed.
// Stands each object of the snapshot in the scene; one the scene cannot stand is ended. The scene's callbacks
// may end any of them (or the base): one ended meanwhile is skipped.
template <class Object>
void createMapObjects(std::vector<Object*> present) {
    lifetime::forEachStanding(std::move(present), [](Object* object) {
        if (!game::createMapObject(object->getMapObject())) lifetime::end(object);
    });
}

void createGarbageAndDecorationObjects(StarBase& base) {
    std::vector<gameAPI::Garbage*> garbage;
    for (int32_t index = 0; index < base.getGarbagesCount(); ++index) garbage.push_back(base.getGarbage(index));
    createMapObjects(std::move(garbage));
    std::vector<gameAPI::Decoration*> decorations;
    for (int32_t index = 0; index < base.getDecorationsCount(); ++index)
        decorations.push_back(base.getDecoration(index));
    createMapObjects(std::move(decorations));
}

// The scripts' handler table for the base's listener; none when the scripts make no table.
GameAPIEventHandler* makeListener() {
    auto* listener = new GameAPIEventHandler;
    if (lua_State* L = luaZev::getLuaState()) {
        const int top = lua_gettop(L);
        luaZevDetail::pushNamedCall(L, nullptr, "luaCreateGameAPIEventHandler");
        if (callLuaProtected(L, 2, 1) == 0 && lua_istable(L, -1)) listener->setLuaRef(obtainLuaRef(L, -1));
        lua_settop(L, top);
    }
    return listener;
}

// The base's listener, its scene objects and what the scene shows from the start; each step may reach the
// scripts, which may end the base.
void createSceneObjects(StarBase& base) {
    // Every scene object's script starts here: the first build has the load's budget, not one frame's.
    luaZev::beginLoad("scene build");
    base.runWhileStands([&base] { base.setListener(makeListener()); },
                        [&base] {
                            if (base.getMode() == gameAPI::modeOwn) base.getDrones().announce();
                        },
                        [&base] { createBuildingObjects(base); },
                        [&base] { createGarbageAndDecorationObjects(base); },
                        [&base] {
                            if (base.getMode() == gameAPI::modeOwn && base.getAttackInfo().areArmiesEmpty())
                                base.checkStarPorts();
                            GameRestartChecker::touch();
                        });
}

void trackSceneObjectsCreated() {
    if (gSceneObjectsTracked) return;
    gSceneObjectsTracked = true;
    char count[16];
    std::snprintf(count, sizeof(count), "%u", client_services::numLuaErrors());
    platform::setGlobalValue("num_lua_errors", count);
    platform::trackAnalyticsEvent("start_game", "hlx_start", "game_objects_created", "");
}

// The wanted archives are fetched before the base's resources load; a download already under way (begun for a
// base that ended meanwhile) goes on for this one.
void fetchContentOrLoadResources() {
    if (!perf_manager::needDownload())
        game::loadResources();
    else if (perf_manager::getState() == perf_manager::dsDownloading)
        subscribeDownload(true);
    else
        perf_manager::queryContent();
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

// The running game's end: its scene, its map and its subscriptions. The scripts' hooks, the profile's send and
// the rooms' presence belong to a game ended in the run; the exit leaves them out.
void endRunningGame(bool tellScripts) {
    // A teardown asked for from inside this one (a scene object's script ending the base as it goes) is this one.
    static bool sEnding = false;
    if (sEnding) return;
    sEnding = true;
    // Every scene object's script ends here: the first teardown has the load's budget, not one frame's.
    luaZev::beginLoad("scene teardown");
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
    unsubscribeResourceLoading();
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
    sEnding = false;
    event::fire(EVENT_GAME_SHUTDOWN, nullptr);
}

// The game's teardown: the running game, if any, and the wait for a base.
void tearDown(bool tellScripts) {
    if (game_state::isInited()) endRunningGame(tellScripts);
    unsubscribeResourceLoading();
    event::unsubscribeHandler(EVENT_STAR_BASE_READY, &game::onEvent);
    event::unsubscribeHandler(EVENT_STAR_BASE_RELEASED, &game::onEvent);
}

}  // namespace

namespace game {

void onEvent(unsigned char event, void* data) {
    switch (event) {
        case EVENT_STAR_BASE_READY: {
            event::unsubscribeHandler(EVENT_STAR_BASE_READY, &onEvent);
            ZEV_ASSERT(gameAPI::profile::getStarBase());
            gStarBaseReadyTime = zev_time::getSecondsSince1970();
            DeferredStartStep::queue(new DeferredGameStart);
            break;
        }
        case EVENT_STAR_BASE_RELEASED:
            // The game standing on the base ends before it; what the base's start waited for: the game no longer
            // follows the download or the loading for it.
            endForTeardown();
            ++gEndedBases;
            subscribeDownload(false);
            unsubscribeResourceLoading();
            break;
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
    // The game of a base that ended meanwhile gives way to the one of the base that replaced it; what the game
    // waits for stays.
    if (game_state::isInited()) endRunningGame(true);
    StarBase* base = gameAPI::profile::getStarBase();
    subscribeAll(true);
    resubscribe(EVENT_STAR_BASE_RELEASED);
    resubscribeContentInfo();
    if (!luaZev::loadScript("scripts/GameLogic.lua", file::stData))
        ZEV_LOG_ERROR("Fail to load 'scripts/GameLogic.lua'\n");
    callLuaProc(nullptr, "GameLogicInit");
    // GameLogicInit may have ended the base: no chat connects for it and nothing is fetched or loaded for it.
    if (base && mode == gameAPI::modeOwn) base->runWhileStands([base] { connectChat(*base); });
    map::init();
    map::loadFromPlist("configs/map.plist");
    camerahlx::init();
    camerahlx::setPos(camerahlx::aForce, map::kMapWidth * 0.5f, map::kMapHeight * 0.5f);
    pathFinder::init(map::kMapCells, map::kMapCells);
    starbase_border::init();
    if (base) base->runWhileStands([] { fetchContentOrLoadResources(); });
    gameAPI::getOfferForAdvisor().loadConfig();
    game_state::lifecycle::setInited(true);
}

void loadResources() {
    resubscribeContentInfo();
    StarBase* base = gameAPI::profile::getStarBase();
    if (!base) return;
    // Each step may reach the scripts, which may end the base; a base whose content must be fetched first stops
    // at the confirmation.
    base->runWhileStands(
        [base] {
            if (!callLuaFunc<bool>(nullptr, "luaCheckNeedDownloadResources", base)) return true;
            callLuaProc(nullptr, "luaShowDownloadResourcesConfirmationDialog");
            return false;
        },
        [] { callLuaProc("Loading", "finishDownloading"); },
        [base] {
            event::subscribeHandler(EVENT_RESOURCES_LOADING_FINISHED, &onEvent);
            event::subscribeHandler(EVENT_RESOURCES_LOADING_PROGRESS, &onEvent);
            callLuaProc(nullptr, "luaUnloadUnneededAndLoad", base);
        });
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
    // Each step may reach the scripts, which may end the base.
    base->runWhileStands(
        [] {
            map::loadScene();
            callLuaProc(nullptr, "onResourcesLoaded");
        },
        [] { game::loadProfileToScripts(); },
        [base] { createSceneObjects(*base); },
        [base] {
            input_manager::init();
            // A touch that began on the scene before this one does not reach this one.
            app::dropTouchesInProgress();
            if (!base->isStarted()) base->start();
        },
        [] { callLuaProc(nullptr, "onAfterSceneLoaded"); },
        [base] {
            trackSceneObjectsCreated();
            event::fire(EVENT_STAR_BASE_SCENE_LOADED, base);
        });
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
        lifetime::end(building);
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
        return !object->isEnding();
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

void endForTeardown() {
    if (game_state::isInited()) endRunningGame(false);
}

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
    resubscribe(EVENT_STAR_BASE_READY);
    resubscribe(EVENT_STAR_BASE_RELEASED);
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
