/*
 * Fills a map scene with drifting clouds and clears them away again. startForScene stops an
 * earlier run, checks the performance level and base mode, then loads the recipes and turns map
 * entries into cloud objects. Once queued, a cloud belongs to the update queue and deletes itself
 * on removal. The recipes stay loaded as long as the queue lives, because moving clouds read them
 * again for each new path.
 */
#include "sources/gameplay/clouds/idle.h"

#include <cstring>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/clouds/CloudObject.h"
#include "sources/gameplay/perf_manager/perf_manager.h"

namespace {

constexpr vary::VaryQueueDesc kIdlesQueueDesc{512, 0.01f, 0.25f, "GAME_IDLES_VARY_QUEUE"};

constexpr const char* kSceneConfig = "configs/idle.plist";

plist::Element* gConfig = nullptr;
bool gStartedForScene = false;

plist::Element* load(const char* path) {
    if (!file::isExists(file::stData, path)) {
        ZEV_LOG_INFO("file not found (%s)\n", path);
        return nullptr;
    }
    uint32_t size = 0;
    char* data = file::readData(file::stData, path, &size);
    plist::Element* root = data && size > 0 ? plist::loadFromMemory(data, size, nullptr) : nullptr;
    if (data) zev_free(data);
    return root;
}

}  // namespace

namespace idle {

void init(const char* path) {
    vary::createQueue(kIdlesQueue, kIdlesQueueDesc);
    gConfig = load(path ? path : "");
}

void shutdown() {
    // The queue goes first: its clouds keep handles into the recipe tree released below.
    vary::destroyQueue(kIdlesQueue);
    if (gConfig) plist::releaseElement(gConfig);
    gConfig = nullptr;
}

void createIdle(plist::Elem entry) {
    const char* type = entry.getElem("type").getString("");
    const plist::Elem recipe = plist::Elem(gConfig).getElem(type);
    if (!recipe) return;
    if (std::strcmp(type, "clouds") != 0) {
        ZEV_ASSERT(!"Invalid idle type!");
        return;
    }
    auto* cloud = new CloudObject(recipe);
    cloud->setPosition(Vec2(float(entry.getElem("x").getInt(0)), float(entry.getElem("y").getInt(0))));
    // A cloud the queue refuses still belongs to this function.
    if (!vary::addToQueue(cloud, kIdlesQueue)) delete cloud;
}

bool startForScene(plist::Elem idles) {
    // Runs before the checks, so an earlier scene's clouds go even when this call returns false.
    stopForScene();
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (perf_manager::getLevel() <= perf_manager::lLow) return false;
    if (base && base->getMode() == gameAPI::modeAttack) return false;
    init(kSceneConfig);
    gStartedForScene = true;
    for (int32_t i = 0; i < idles.getNumElems(); ++i) createIdle(idles.getElemByIndex(i));
    return true;
}

void stopForScene() {
    // A module started by a direct init call is left running.
    if (!gStartedForScene) return;
    gStartedForScene = false;
    shutdown();
}

}  // namespace idle
