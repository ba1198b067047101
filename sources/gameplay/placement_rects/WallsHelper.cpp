/*
 * Moves a group of walls together and shows under each whether it fits. addWall collects entries,
 * setPosition shifts and recolours them for each new cell, and clearAll ends the group. Tracked
 * references are read afresh at each use, since their objects may end between calls.
 */
#include "sources/gameplay/placement_rects/WallsHelper.h"

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameplay/map/map.h"

namespace {

constexpr int32_t kGroundLayer = 1001;
// Only capacity set aside in advance; more walls still fit.
constexpr int32_t kReservedEntries = 250;

// Sprites are positioned by a corner, so half the size is taken off.
void placeCentre(Sprite* sprite, const Vec2& point) {
    sprite->setPosition(point.x - sprite->getWidth() / 2, point.y - sprite->getHeight() / 2);
}

}  // namespace

WallsHelper* WallsHelper::getInstance() {
    static WallsHelper instance;
    return &instance;
}

// The walls being placed go with their base.
WallsHelper::WallsHelper() {
    mEntries.reserve(kReservedEntries);
    gameAPI::StarBase::setDestroyHook([] { WallsHelper::getInstance()->clearAll(); });
}

WallsHelper::~WallsHelper() {
    // Unhooked first, so a base destroyed later cannot call into a helper that is gone.
    gameAPI::StarBase::setDestroyHook(nullptr);
    clearAll();
}

void WallsHelper::addWall(GamePosition* wall, Sprite* wallSprite, const Vec2& offset) {
    if (!wall || !wallSprite) {
        ZEV_LOG_ERROR("WallsHelper: a wall needs its position and its sprite; the wall is not added\n");
        return;
    }
    // Looked up again after clearAll or when the material has ended.
    if (!mRed.get()) mRed = lifetime::TrackedRef<Material>(Material::get("ground_rect_red"));
    if (!mGreen.get()) mGreen = lifetime::TrackedRef<Material>(Material::get("ground_rect_green"));
    Material* green = mGreen.get();
    // Starts green; the next setPosition picks the real colour. Without a rectangle the wall is
    // still added and moves.
    Sprite* ground = green ? Sprite::create(green, kGroundLayer) : nullptr;
    if (!ground) ZEV_LOG_ERROR("WallsHelper: no ground rect for the wall (material 'ground_rect_green')\n");
    mEntries.push_back({lifetime::TrackedRef<GamePosition>(wall), lifetime::TrackedRef<Sprite>(wallSprite),
                        lifetime::TrackedRef<Sprite>(ground), offset});
}

void WallsHelper::setPosition(const Vec2& cell) {
    for (Entry& entry : mEntries) {
        // Cell (10, 10) with offset (2, 0) gives (12, 10).
        const Vec2 at = cell + entry.offset;
        if (GamePosition* wall = entry.wall.get()) wall->setPosition(at);
        if (Sprite* sprite = entry.wallSprite.get()) placeCentre(sprite, map::cellToPos(at));
        Sprite* ground = entry.ground.get();
        if (!ground) continue;
        Material* wanted = map::checkEstablishHere(at, Vec2(2, 2)) ? mGreen.get() : mRed.get();
        if (wanted && ground->getMaterial() != wanted) ground->setMaterial(wanted, false);
        // Half a cell beyond the wall's own point.
        placeCentre(ground, map::cellToPos(at + Vec2(0.5f)));
    }
}

void WallsHelper::clearAll() {
    for (Entry& entry : mEntries) {
        if (Sprite* ground = entry.ground.get()) ground->destroy();
    }
    mEntries.clear();
    mRed = {};
    mGreen = {};
}
