/*
 * Takes the server's place during the tutorial by giving out made-up request handles and later
 * firing the finished-request event for them. proxyCallback queues an answer, update delivers it,
 * and onEvent stores progress from base and attack events, from which syncTutorialProgress works
 * out which recorded file comes next. On completion the proxy is removed, but the mode stays
 * active to rebuild the saved base, until a scene load at which no building can be placed. A
 * failed save calls stop, so gOfflineActive has to be read again after anything that saves.
 */
#include "sources/gameAPI/services/offline_mode.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/encryption/encryption.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorScene.h"
#include "sources/gameAPI/logic/Tutorial/Tutorial.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/map_coords.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::Building;
using gameAPI::StarBase;

constexpr const char* kStateFile = "om";
constexpr float kAnswerDelay = 0.1f;
constexpr size_t kMaxPath = 511;
constexpr const char* kRecordedPaths[] = {"star_base/owner/enter", "tutorial/attack/preview"};
constexpr const char* kEmptyAnswerPaths[] = {"star_base/owner/apply_actions", "tutorial/attack/enter",
                                             "tutorial/attack/apply_actions", "tutorial/attack/finish",
                                             "star_base/owner/set_key_value"};
constexpr unsigned char kEvents[] = {EVENT_STAR_BASE_READY, EVENT_STAR_BASE_SCENE_LOADED, EVENT_STAR_BASE_RELEASED,
                                     EVENT_ATTACK_FINISHED};

// Which recorded answer each completed theme leads to; later lines override earlier ones.
struct ThemeStep {
    const char* theme;
    int32_t baseFile;     // 0: unchanged
    int32_t previewFile;  // 0: unchanged
};
// With TutorialBuild and TutorialAttack complete, the base answer is file 3 and the preview file
// 2. Completing TutorialHireTroops as well moves the base to 4 and leaves the preview at 2.
constexpr ThemeStep kThemeSteps[] = {{"TutorialBuild", 2, 0},
                                     {"TutorialAttack", 3, 2},
                                     {"TutorialHireTroops", 4, 0},
                                     {"TutorialAttack2", 5, 3},
                                     {"TutorialHireTroops2", 6, 0}};
constexpr const char* kLastTheme = "TutorialAttack3";

// Holds its own copies of path and bytes, since delivery happens in a later update; the response
// built there only points into them.
struct PendingOfflineAnswer {
    std::string path;
    GSRequest* handle;
    GSQueue* queue;
    float delay;
    std::string bytes;
    // True when the answer comes from a file, false for an empty success.
    bool recorded;
    // Set when the file could not be read; update then reports a failed request and stops the
    // mode.
    bool failed;
};

bool gOfflineActive = false;
bool gOfflineCompleted = false;
bool gSkipRequested = false;
plist::Element* gState = nullptr;
// The file number of the base answer, the file number of the attack preview, and the next made-up
// handle. The last starts at 1 because a handle of 0 would be null, which tells the caller that
// the path is not answered.
int32_t gAnswerCounters[3] = {1, 1, 1};
std::deque<PendingOfflineAnswer> gPending;

// Saving and loading both take their key from here, so both must see the same setting value.
uint32_t stateKey() { return static_cast<uint32_t>(settings::getCount(settings::siOfflineStateKey)); }

StarBase* currentBase() { return gameAPI::profile::getStarBase(); }

void releaseState() {
    if (gState) plist::releaseElement(gState);
    gState = nullptr;
}

plist::Elem state() {
    // Created on first use, so callers can write without a check; after releaseState the next call
    // starts an empty dictionary.
    if (!gState) gState = plist::createElement(plist::tDict, nullptr, nullptr);
    return plist::Elem(gState);
}

plist::Elem child(plist::Elem parent, const char* name) {
    plist::Elem found = parent.getElem(name);
    // An existing entry is reused, so repeated calls do not add a second one under the same name.
    return found.isValid() ? found : parent.addDict(name);
}

void track(const char* step) { platform::trackAnalyticsEvent("offline_tutorial", "on_error", step, ""); }

void subscribe(bool on) {
    for (unsigned char event : kEvents) {
        if (on)
            event::subscribeHandler(event, &offline_mode::onEvent);
        else
            event::unsubscribeHandler(event, &offline_mode::onEvent);
    }
}

void stopProxying() {
    // Answers still waiting are dropped, and no finished event is fired for them.
    gPending.clear();
    gameAPI::protocol::setRequestProxy(nullptr);
    vary::removeHandler(&offline_mode::update);
}

// Serializes, scrambles and writes the whole state. A failure in any of these steps is tracked
// under its own name and stops the mode, which releases gState, so an element taken from the state
// must not be used after a false return.
bool saveState() {
    uint32_t length = 0;
    uint8_t* plain = plist::saveToMemory(state().get(), true, &length);
    if (!plain) {
        ZEV_ASSERT(!"decryptedData");
        ZEV_LOG_ERROR("Fail to serialize plist to binary data!\n");
        track("decryptedData");
        offline_mode::stop();
        return false;
    }
    uint32_t scrambledLength = 0;
    uint8_t* scrambled = xorEncryptCRC32(plain, length, stateKey(), &scrambledLength);
    // Freed before the result is tested, so the failure path has nothing left to release.
    zev_free(plain);
    if (!scrambled) {
        ZEV_ASSERT(!"cryptedData");
        ZEV_LOG_ERROR("Fail to crypt binary data!\n");
        track("cryptedData");
        offline_mode::stop();
        return false;
    }
    const bool written = file::writeData(file::stDocuments, kStateFile, scrambled, scrambledLength, true, false);
    zev_free(scrambled);
    if (!written) {
        ZEV_ASSERT(!"res");
        track("writeData");
        offline_mode::stop();
    }
    return written;
}

void complete() {
    gOfflineCompleted = true;
    state().removeElem("completed");
    state().addBool("completed", true);
    // If this save fails, stop has already set gOfflineCompleted back to false and removed the
    // file; stopProxying then runs a second time on an empty queue.
    saveState();
    stopProxying();
}

void syncTutorialProgress() {
    // Both file numbers are worked out anew from the stored themes, so calling this repeatedly
    // gives the same result. Without a base in own or attack mode, just the themes stored earlier
    // count.
    gAnswerCounters[0] = gAnswerCounters[1] = 1;
    plist::Elem completed = child(state(), "completed_tutorial");
    const StarBase* base = currentBase();
    if (base && (base->getMode() == gameAPI::modeOwn || base->getMode() == gameAPI::modeAttack)) {
        const gameAPI::Tutorial& tutorial = const_cast<StarBase*>(base)->getTutorial();
        for (int32_t i = 0; i < tutorial.getNumThemes(); ++i)
            if (tutorial.isThemeComplete(i) && !completed.getElem(tutorial.getThemeName(i)).isValid())
                completed.addBool(tutorial.getThemeName(i), true);
    }
    for (const ThemeStep& step : kThemeSteps) {
        if (!completed.getElem(step.theme).isValid()) continue;
        if (step.baseFile) gAnswerCounters[0] = step.baseFile;
        if (step.previewFile) gAnswerCounters[1] = step.previewFile;
    }
    if (completed.getElem(kLastTheme).isValid() && !gOfflineCompleted) complete();
}

bool load() {
    uint32_t size = 0;
    char* scrambled = file::readData(file::stDocuments, kStateFile, &size);
    if (!scrambled) return false;
    uint32_t length = 0;
    uint8_t* plain = xorDecryptCRC32(scrambled, size, stateKey(), &length);
    zev_free(scrambled);
    if (!plain) {
        ZEV_LOG_WARNING("Offline tutorial state failed its check\n");
        return false;
    }
    // The old state is given up only after the file has passed its check; a missing or damaged
    // file leaves it untouched.
    releaseState();
    gState = plist::loadFromMemory(plain, length, nullptr);
    zev_free(plain);
    if (!gState) return false;
    // Read before the sync, which would otherwise find the last theme complete and run complete
    // again on each load.
    gOfflineCompleted = state().getElem("completed").getBool(false);
    syncTutorialProgress();
    return true;
}

// The recorded answer's file: the path's slashes become dots, then ".<n>.bin".
std::string recordedFile(const char* recordedPath, int32_t counter) {
    // "star_base/owner/enter" with counter 2 becomes "modes/offline/star_base.owner.enter.2.bin".
    std::string name = recordedPath;
    for (char& c : name)
        if (c == '/') c = '.';
    return "modes/offline/" + name + "." + std::to_string(counter) + ".bin";
}

void saveOfflineBase(StarBase& base) {
    // The former snapshot is removed whole, so buildings that no longer exist do not linger in the
    // state.
    state().removeElem("starbase");
    plist::Elem starbase = state().addDict("starbase");
    plist::Elem builds = starbase.addDict("builds");
    for (int32_t type = 0; type < Building::numBuildingTypes; ++type) {
        // The headquarters is left out, so applyOfflineBase does not try to place one on the real
        // base.
        if (type == Building::btHeadquarters) continue;
        const StarBase::BuildingList* list = base.getBuildingsOfType(static_cast<Building::BuildingType>(type));
        if (!list) continue;
        for (const Building* building : *list) {
            // Several buildings of one type share the name: each is its own child.
            plist::Element* entry =
                plist::createElement(plist::tDict, Building::getTypeName(building->getBuildingType()), nullptr);
            plist::Elem(entry).addInt("x", static_cast<int32_t>(building->getPosition().x));
            plist::Elem(entry).addInt("y", static_cast<int32_t>(building->getPosition().y));
            // The qualified call runs Array's own add, even where the dictionary class has one of
            // its own.
            static_cast<plist::Array*>(builds.get())->Array::add(entry);
        }
    }
    plist::Elem resources = starbase.addDict("resources");
    resources.addInt("crystals", base.getCrystals());
    resources.addInt("titan", base.getResource(gameAPI::resources::rtTitan));
    resources.addInt("energy", base.getResource(gameAPI::resources::rtEnergy));
}

void markThemesComplete(StarBase& base) {
    // Carries the themes finished offline into the real base's tutorial. A name that tutorial does
    // not know is added first, and skipped if adding it gives a negative index too.
    gameAPI::Tutorial& tutorial = base.getTutorial();
    const plist::Elem completed = state().getElem("completed_tutorial");
    for (int32_t i = 0; i < completed.getNumElems(); ++i) {
        const char* name = completed.getElemByIndex(i).getName();
        int32_t index = tutorial.getThemeIndex(name);
        if (index < 0) index = tutorial.addNewTheme(name);
        if (index >= 0 && !tutorial.isThemeComplete(index)) tutorial.setThemeComplete(index, true);
    }
}

struct Amounts {
    int32_t crystals;
    int32_t titan;
    int32_t energy;
};

Amounts amountsOf(const StarBase& base) {
    return {base.getCrystals(), base.getResource(gameAPI::resources::rtTitan),
            base.getResource(gameAPI::resources::rtEnergy)};
}

// A carried-over building still under construction is finished at once, its crystals topped up first.
void finishConstruction(StarBase& base, Building& building) {
    if (!building.isUpgrading()) return;
    // If finishing costs 12 crystals and the base has 5, the difference of 7 is added; with 20 in
    // hand it is -8 and nothing is added.
    const int32_t crystals = building.getNumCrystalsForFinishUpgrade() - base.getCrystals();
    if (crystals > 0) base.getTutorial().addNecessaryResources(crystals, 0, 0);
    if (building.canFinishUpgrade()) building.finishUpgrade();
}

// Re-creates the offline buildings on the real base; false when none could be placed.
bool applyOfflineBase(StarBase& base) {
    const plist::Elem builds = state().getElemByPath("starbase.builds");
    gameAPI::Tutorial& tutorial = base.getTutorial();
    // The amounts the base would have after paying for the next building; a negative one is
    // exactly what is lacking.
    Amounts running = amountsOf(base);
    bool created = false;
    for (int32_t i = 0; i < builds.getNumElems(); ++i) {
        const plist::Elem entry = builds.getElemByIndex(i);
        const Building::BuildingType type = Building::getTypeByName(entry.getName());
        // An entry whose name gives no valid type is passed over, so one bad entry does not stop
        // the rest.
        if (type < 0 || type >= Building::numBuildingTypes) continue;
        const Vec2 cell(static_cast<float>(entry.getElem("x").getInt(0)),
                        static_cast<float>(entry.getElem("y").getInt(0)));
        // The standing test takes map coordinates, while createBuilding below takes the saved
        // position unchanged.
        const Vec2 mapCell = protoPosToMap(static_cast<int32_t>(cell.x), static_cast<int32_t>(cell.y));
        // Tested before any top-up, so a building that cannot stand adds no resources. When every
        // entry is skipped, the function returns false and onEvent ends the mode.
        if (!editor_scene::canStand(mapCell, Building::getFootprintSize(type))) continue;
        ZEV_LOG_INFO("Offline mode completed, try to apply building '%s' at pos '%d,%d'\n", entry.getName(),
                     static_cast<int32_t>(cell.x), static_cast<int32_t>(cell.y));
        if (Building::getInfo_needCrystalsForBuild(type))
            running.crystals -= Building::getInfo_getNumCrystalsForBuildNew(type, base.getBuildingsCount(type));
        // With 300 titan in hand and a cost of 500 titan, running.titan becomes -200 and 200 titan
        // are added; an amount that stays at zero or above adds nothing.
        const int32_t cost = Building::getInfo_upgradeCost(type, 0);
        if (Building::getInfo_upgradeCostResource(type, 0) == gameAPI::resources::rtEnergy)
            running.energy -= cost;
        else
            running.titan -= cost;
        // The price is topped up before the building is bought, so the carried-over base costs nothing.
        tutorial.addNecessaryResources(running.crystals < 0 ? -running.crystals : 0,
                                       running.titan < 0 ? -running.titan : 0,
                                       running.energy < 0 ? -running.energy : 0);
        if (Building* building = base.createBuilding(type, cell)) {
            created = true;
            finishConstruction(base, *building);
        }
        // Read again from the base, because the top-up, the purchase and a finished construction
        // have all changed it. This also drops the reckoned price of a building that was not
        // created.
        running = amountsOf(base);
    }
    if (!created) return false;
    const plist::Elem saved = state().getElemByPath("starbase.resources");
    const Amounts now = amountsOf(base);
    const auto missing = [](int32_t wanted, int32_t have) { return wanted > have ? wanted - have : 0; };
    // Amounts are raised to the saved ones but not lowered: 1000 titan saved against 400 held adds
    // 600, while 1200 held adds 0.
    tutorial.addNecessaryResources(missing(saved.getElem("crystals").getInt(0), now.crystals),
                                   missing(saved.getElem("titan").getInt(0), now.titan),
                                   missing(saved.getElem("energy").getInt(0), now.energy));
    gameAPI::protocol::flushActions(false);
    return true;
}

}  // namespace

namespace offline_mode {

void init() {
    gOfflineActive = false;
    gSkipRequested = false;
    // Just the handle counter restarts here; the two file numbers are set by syncTutorialProgress.
    gAnswerCounters[2] = 1;
    if (std::strcmp(settings::get(settings::siOfflineTutorial), "1") != 0) return;
    // A first start writes a fresh state and then reads it back through load like any later start.
    // If that save fails, the file is gone, load returns false and the mode stays off.
    if (account_new::isFirstStart()) {
        releaseState();
        syncTutorialProgress();
        saveState();
    }
    if (!load()) {
        releaseState();
        return;
    }
    gOfflineActive = true;
    // Earlier subscriptions are dropped first, so a repeated init does not register the handler
    // twice.
    subscribe(false);
    subscribe(true);
    // Once complete, the mode needs only the events, to carry the base over; neither the proxy nor
    // the answer pump is installed.
    if (gOfflineCompleted) return;
    vary::addHandler(&update, game_queues::kRootQueue);
    gameAPI::protocol::setRequestProxy(&proxyCallback);
}

void shutdown() {
    subscribe(false);
    gSkipRequested = false;
    if (!gOfflineActive) return;
    stopProxying();
    // Only the memory is released. Unlike stop, this keeps the state file, so the next init goes
    // on from it.
    releaseState();
    gOfflineActive = false;
}

bool isActive() { return gOfflineActive; }
bool isCompleted() { return gOfflineCompleted; }

void requestSkip() {
    if (gOfflineActive && !gOfflineCompleted) gSkipRequested = true;
}

void stop() {
    // The subscriptions and gSkipRequested are left as they are, so a skip that stops the mode at
    // a base release can still reach the scripts at the next own scene. Calling this again while
    // stopped finds nothing left to release.
    releaseState();
    file::remove(file::stDocuments, kStateFile);
    stopProxying();
    gOfflineActive = false;
    gOfflineCompleted = false;
}

GSRequest* proxyCallback(const char* path, const KeyValues&, GSQueue* queue) {
    if (!gOfflineActive || !path) return nullptr;
    int32_t recorded = -1;
    bool matched = false;
    // The search looks anywhere in the path, so a prefix such as "proto_gs_api/" does not matter.
    // The index found also selects the file counter, which is why the order of kRecordedPaths must
    // match the first two entries of gAnswerCounters.
    for (int32_t i = 0; i < 2 && !matched; ++i)
        if (std::strstr(path, kRecordedPaths[i])) recorded = i, matched = true;
    for (const char* empty : kEmptyAnswerPaths)
        if (!matched && std::strstr(path, empty)) matched = true;
    if (!matched) return nullptr;
    PendingOfflineAnswer answer{std::string(path, strnlen(path, kMaxPath)),
                                reinterpret_cast<GSRequest*>(static_cast<intptr_t>(gAnswerCounters[2]++)),
                                queue,
                                kAnswerDelay,
                                {},
                                recorded >= 0,
                                false};
    if (recorded >= 0) {
        const std::string file = recordedFile(kRecordedPaths[recorded], gAnswerCounters[recorded]);
        uint32_t size = 0;
        if (char* bytes = file::readData(file::stData, file.c_str(), &size)) {
            answer.bytes.assign(bytes, size);
            zev_free(bytes);
        } else {
            ZEV_LOG_ERROR("Fail to open response data from file at path '%s'\n", file.c_str());
            // The answer is queued all the same, so the sender gets a handle now and learns of the
            // failure through the event.
            answer.failed = true;
        }
    }
    gPending.push_back(std::move(answer));
    return gPending.back().handle;
}

void update(float seconds) {
    if (!app::isActive() || gPending.empty()) return;
    // Only the front entry's delay runs down, which keeps answers in request order: two requests
    // sent together are answered after about 0.1 and 0.2 seconds. Time does not count while the
    // app is inactive.
    PendingOfflineAnswer& first = gPending.front();
    first.delay -= seconds;
    if (first.delay > 0.0f) return;
    // Moved out of the queue before the event fires, because a handler may send another request or
    // stop the mode, and both change gPending. The response points into this local copy, which
    // outlives the event.
    const PendingOfflineAnswer answer = std::move(first);
    gPending.pop_front();
    GSProtocol::Response response(answer.handle, answer.queue, answer.path.c_str(), 0);
    response.status = answer.failed ? GSProtocol::Response::sFailed : GSProtocol::Response::sCompleted;
    response.data = reinterpret_cast<const uint8_t*>(answer.bytes.data());
    response.dataSize = static_cast<uint32_t>(answer.bytes.size());
    // The mode stops before the failure is announced, so a handler that retries at once is no
    // longer caught by the proxy.
    if (answer.failed) {
        track("readData");
        stop();
    }
    // Handlers receive the response's address and can write its errorCode, which is read again
    // below.
    event::fire(EVENT_GS_REQUEST_FINISHED, &response);
    // A recorded answer that its handler refused (a damaged file) would come again on every retry: the mode stops
    // as for a missing one, so that the retry goes to the server.
    if (answer.recorded && !answer.failed && response.errorCode == GSProtocol::kErrorInvalidResponse &&
        gOfflineActive) {
        ZEV_LOG_ERROR("Response data of '%s' from file was refused, offline mode stops\n", answer.path.c_str());
        track("readData");
        stop();
    }
}

void onEvent(unsigned char event, void*) {
    StarBase* base = currentBase();
    const int32_t mode = base ? base->getMode() : -1;
    if (gOfflineActive && !gOfflineCompleted) {
        if (event == EVENT_ATTACK_FINISHED && mode == gameAPI::modeAttack) {
            // The attacker's crystals and the amounts the attack left them with; an amount the attack cannot tell
            // (-1) keeps the stored one.
            plist::Elem resources = child(child(state(), "starbase"), "resources");
            gameAPI::AttackInfo& attack = base->getAttackInfo();
            const int32_t amounts[] = {attack.getPlayerInfo().getCrystals(),
                                       attack.getResultResource(gameAPI::resources::rtTitan),
                                       attack.getResultResource(gameAPI::resources::rtEnergy)};
            const char* const keys[] = {"crystals", "titan", "energy"};
            for (size_t i = 0; i < std::size(keys); ++i) {
                // With 250 titan stored and a result of -1, 250 is written back; a result of 0
                // counts as known and replaces it.
                const int32_t amount = amounts[i] >= 0 ? amounts[i] : resources.getElem(keys[i]).getInt(0);
                resources.removeElem(keys[i]);
                resources.addInt(keys[i], amount);
            }
            saveState();
        } else if (event == EVENT_STAR_BASE_RELEASED && (mode == gameAPI::modeAttack || mode == gameAPI::modeOwn)) {
            // After an attack the stored buildings stay as they were, and only the themes are
            // brought up to date.
            if (mode == gameAPI::modeOwn) saveOfflineBase(*base);
            syncTutorialProgress();
            // The sync may have completed the mode and stopped it through a failed save. Saving
            // without this test would then write a new, empty state file.
            if (gOfflineActive) saveState();
        }
    } else if (gOfflineActive && gOfflineCompleted && mode == gameAPI::modeOwn) {
        // Themes can be marked as soon as the base is ready, but the buildings wait for the scene,
        // since canStand asks the editor scene.
        if (event == EVENT_STAR_BASE_READY) markThemesComplete(*base);
        if (event == EVENT_STAR_BASE_SCENE_LOADED && !applyOfflineBase(*base)) {
            ZEV_LOG_INFO("Offline mode completed, remove self...\n");
            stop();
        }
    }
    // A skip spans two events: the base release stops the mode, and the flag stays set until the
    // own base's scene is loaded and the scripts are called. It is therefore tested outside the
    // branches that need an active mode.
    if (!gSkipRequested) return;
    if (event == EVENT_STAR_BASE_RELEASED) {
        stop();
    } else if (event == EVENT_STAR_BASE_SCENE_LOADED && mode == gameAPI::modeOwn) {
        gSkipRequested = false;
        callLuaProc("TutorialManager", "_skipTutorial");
    }
}

}  // namespace offline_mode
