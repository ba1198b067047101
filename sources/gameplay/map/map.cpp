#include "sources/gameplay/map/map.h"

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameplay/map/GameLuaObject.h"

namespace {

plist::Element* gLoadedInfo = nullptr;

}  // namespace

namespace map {

void init() {
    ZEV_ASSERT(!gLoadedInfo);
    vary::createQueue(kObjectsQueue, kObjectsQueueDesc);
}

void shutdown() {
    vary::clearQueue(kObjectsQueue);
    vary::destroyQueue(kObjectsQueue);
    if (gLoadedInfo) plist::releaseElement(gLoadedInfo);
    gLoadedInfo = nullptr;
}

bool loadFromPlist(const char* path) {
    uint32_t size = 0;
    char* data = path ? file::readData(file::stData, path, &size) : nullptr;
    plist::Element* info = data && size > 0 ? plist::loadFromMemory(data, size, nullptr) : nullptr;
    if (data) zev_free(data);
    if (!info || plist::Elem(info).getType() != plist::tDict) {
        ZEV_LOG_ERROR("Fail to load map from '%s'\n", path ? path : "");
        if (info) plist::releaseElement(info);
        return false;
    }
    if (gLoadedInfo) plist::releaseElement(gLoadedInfo);
    gLoadedInfo = info;
    return true;
}

bool loadScene() {
    ZEV_ASSERT(gLoadedInfo);
    return gLoadedInfo != nullptr;
}

bool isLoaded() { return gLoadedInfo != nullptr; }
bool isInited() { return vary::hasQueue(kObjectsQueue); }

GameLuaObject* createGameObject(const char* typeName) { return GameLuaObject::create(typeName); }

}  // namespace map
