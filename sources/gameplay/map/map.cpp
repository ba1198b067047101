/*
 * Runs the life of the base map and answers questions about its objects and cells. init opens the
 * objects' queue, loadFromPlist puts the parsed description in gLoadedInfo, loadScene builds tiles
 * and idles from the loaded state, and shutdown takes it down again. Making objects depends on the
 * queue alone, so it works before a description is loaded. Walks over the scene use copies of the
 * queue's list, because the code they call may change the queue.
 */
#include "sources/gameplay/map/map.h"

#include <vector>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Camera.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Surfaces/Surfaces.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/UnitPath.h"
#include "sources/gameplay/clouds/idle.h"
#include "sources/gameplay/map/GameLuaObject.h"
#include "sources/gameplay/map/map_teleport.h"
#include "sources/gameplay/pathfinder/pathFinder.h"

namespace {

// Owned here and freed by releaseDescription; null means that no description is loaded.
plist::Element* gLoadedInfo = nullptr;

void releaseDescription() {
    if (gLoadedInfo) plist::releaseElement(gLoadedInfo);
    // Without this reset a second release would free the element again, and isLoaded would still
    // answer true.
    gLoadedInfo = nullptr;
}

}  // namespace

namespace map {

void init() {
    ZEV_ASSERT(!gLoadedInfo);
    vary::createQueue(game_queues::kObjectsQueue, game_queues::kObjectsQueueDesc);
}

void shutdown() {
    // The idles were started with the description's "idles" element, so they stop before it is
    // released.
    idle::stopForScene();
    // Objects end as they leave the queue and their tables hear "destroy", so the path followers
    // are swept only afterwards.
    vary::destroyQueue(game_queues::kObjectsQueue);
    clearTeleportZones();
    // Followers the scripts made and never destroyed.
    UnitPath::destroyAll();
    releaseDescription();
}

bool loadFromPlist(const char* path, file::StorageType storage) {
    const char* name = path ? path : "";
    releaseDescription();
    if (!file::isExists(storage, name)) {
        ZEV_LOG_INFO("file not found (%s)\n", name);
        return false;
    }
    uint32_t size = 0;
    char* data = file::readData(storage, name, &size);
    gLoadedInfo = data && size > 0 ? plist::loadFromMemory(data, size, nullptr) : nullptr;
    // Freed by pointer, not by size: a read that gave a buffer but no bytes skips the parser and
    // still has to be freed.
    if (data) zev_free(data);
    return gLoadedInfo != nullptr;
}

bool loadScene() {
    ZEV_ASSERT(gLoadedInfo);
    // The loaded base's surface, the plain one without a base. Without a renderer there is nothing to draw.
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    const int32_t surface = base ? base->getSurfaces().getCurrentSurfaceType() : 0;
    // Without a renderer createSprites is not called and the answer is false, yet the idles below
    // still start.
    const bool tiles = render::getRender() != nullptr && createSprites(surface);
    if (gLoadedInfo) idle::startForScene(plist::Elem(gLoadedInfo).getElem("idles"));
    return tiles && gLoadedInfo != nullptr;
}

bool isLoaded() { return gLoadedInfo != nullptr; }
// The queue itself is the flag, so there is no separate state to keep in step.
bool isInited() { return vary::hasQueue(game_queues::kObjectsQueue); }

GameLuaObject* createGameObject(const char* data) {
    if (!isInited()) {
        ZEV_LOG_ERROR("createGameObject '%s' without a map\n", data ? data : "");
        return nullptr;
    }
    return GameLuaObject::create(data);
}

void removeGameObject(GameLuaObject* object) {
    if (object) object->removeSelf();
}

// The array belongs to this function and the next call overwrites it, so a caller that runs other
// code while walking must copy it first, as forEachSceneObject does.
GameLuaObject* const* getSceneObjects(int32_t& count) {
    count = 0;
    Vary** objects = vary::getQueueObjects(game_queues::kObjectsQueue, count);
    // Queue 11 holds scene objects only.
    static_assert(sizeof(Vary*) == sizeof(GameLuaObject*));
    static std::vector<GameLuaObject*> list;  // main thread only
    list.clear();
    // Cast one by one, since GameLuaObject has several bases and a Vary pointer need not equal the
    // object's own address.
    for (int32_t i = 0; i < count; ++i) list.push_back(static_cast<GameLuaObject*>(objects[i]));
    return list.data();
}

void forEachSceneObject(const std::function<void(GameLuaObject*)>& fn) {
    int32_t count = 0;
    GameLuaObject* const* listed = getSceneObjects(count);
    // fn may make or end objects or ask for the list again; the copy keeps the walk steady, and
    // objects made meanwhile are not visited.
    const std::vector<GameLuaObject*> objects(listed, listed + count);
    // An ended object's memory lasts until the graveyard's sweep, after the walk.
    for (GameLuaObject* object : objects) {
        if (!object->isEnding()) fn(object);
    }
}

Vec2 posToCell(const Vec2& point, bool fromScreen) {
    Vec2 mapPoint = point;
    if (fromScreen) {
        if (Render* render = render::getRender()) {
            Vec2 screen(0.0f);
            render->getScreenSize(screen.x, screen.y);
            // The camera's position is the middle of the screen. On a 1000 x 600 screen with the
            // camera at (3000, 1800), the point (500, 300) becomes (3000, 1800). Without a
            // renderer the point is used as it is.
            mapPoint += render->getCamera2D()->getPosition() - screen * 0.5f;
        }
    }
    return map::posToCell(mapPoint);
}

bool isCellPassable(const Vec2& cell) {
    const int32_t col = cellIndex(cell.x);
    const int32_t row = cellIndex(cell.y);
    // A weight of exactly 1 still passes; since fillCellsWithWeight takes whole numbers, 2 is the
    // lowest that blocks.
    return pathFinder::isWalkable(col, row) && !(pathFinder::getWeight(col, row) > 1.0f);
}

// Changes the caller's cell as well as returning it: (90, 40) becomes (83, 40) and (40, -3)
// becomes (40, 0), while (90, -3) stays as it is.
Vec2 clampCellToMap(Vec2& cell) {
    const auto outside = [](float v) { return !(v >= 0.0f && v < kMapCells); };
    const auto clamp = [](float v) { return v < 0.0f ? 0.0f : (v > kMapCells - 1 ? kMapCells - 1.0f : v); };
    if (outside(cell.x) && outside(cell.y)) return cell;
    if (outside(cell.x))
        cell.x = clamp(cell.x);
    else
        cell.y = clamp(cell.y);
    return cell;
}

}  // namespace map
