// The turret and shadow sprites of towers and the script-side plate that goes with them.
#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/2d/placed_sprites.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "sources/gameplay/map/GamePosition.h"
#include "sources/gameplay/towers_logic/TowerLogicBase.h"
#include "sources/gameplay/towers_logic/name_format.h"

namespace towers_logic {

namespace {

// The shadow keeps this layer for good: updateSpritePosition sets a layer on the turret only.
constexpr int32_t kShadowLayer = 1010;
// Only a starting value; createSprites ends by moving the turret to the layer given by its map
// position.
constexpr int32_t kTurretLayer = 1;
// Frames tried when the animation gives no last frame.
constexpr int32_t kMaxFrames = 256;

// The frames name0, name1 ... up to the last frame, stopping at the first missing one, as a frame storage.
int32_t loadFrames(const char* name, int32_t lastFrame) {
    // The name is itself a format that takes the frame number, so the turret format must carry an
    // escaped conversion through the first printing. For example "gun_%d_%d_%%d" with level 2 and
    // direction 3 becomes "gun_2_3_%d", and frame 0 then gives "gun_2_3_0". Without a conversion
    // left, each frame would get the same name.
    std::vector<Material*> frames;
    // The last frame is inclusive: 5 tries frames 0 to 5. A negative value, or one of 256 and
    // more, becomes 255.
    const int32_t last = lastFrame < 0 || lastFrame >= kMaxFrames ? kMaxFrames - 1 : lastFrame;
    TowerLogicBase::Name frameName;
    for (int32_t frame = 0; frame <= last; ++frame) {
        if (!name_format::print(frameName, name, frame)) break;
        Material* material = Material::get(frameName.c_str());
        if (!material) break;
        frames.push_back(material);
    }
    // The -1 matches the value of an unused storage id, which the callers test for.
    if (frames.empty()) return -1;
    return AnimSprite::addFramesStorage(frames.data(), static_cast<int32_t>(frames.size()));
}

}  // namespace

// Only stores the formats; sprites already on the map keep their look until createSprites runs
// again.
void TowerLogicBase::setSpriteNames(const char* turretFormat, const char* shadowFormat) {
    mTurretFormat.assign(turretFormat);
    mShadowFormat.assign(shadowFormat);
}

void TowerLogicBase::configureAnimation(const char* turretFormat, const char* shadowFormat, const Vec2& offset,
                                        float frameRate, int32_t frameCount, float shadowAlpha) {
    setSpriteNames(turretFormat, shadowFormat);
    mTurretOffset = offset;
    mFrameRate = frameRate;
    mFrameCount = frameCount;
    mShadowAlpha = shadowAlpha;
}

// Rebuilds everything from the stored configuration: frame storages first, then the turret that
// plays them, then the shadow, their positions and at last the script's plate.
void TowerLogicBase::createSprites() {
    // Also resets the storage ids to -1, so a name that can't be printed below leaves its id
    // marked as missing.
    destroySprites();
    int32_t level = callLuaObjFunc<int32_t>(mOwnerRef, "getVisualLevel");
    // Ended while it answered: its sprites went at its end and none are made again.
    // By hand: the script's answer goes back either way; only keeping it waits on the object.
    if (hasEnded()) return;
    // Levels of 1 and below, negative ones included, use the sprites of level 1.
    if (level < 2) level = 1;
    mVisualLevel = level;
    if (mCanRotate) {
        // Directions count from 0 in the code and from 1 in the names: index 0 prints 1, index 7
        // prints 8.
        for (int32_t i = 0; i < kNumDirections; ++i) {
            if (name_format::print(mTurretName, mTurretFormat.c_str(), level, i + 1))
                mSpriteFrameStorageIds[i] = loadFrames(mTurretName.c_str(), mFrameCount);
            if (mSpriteFrameStorageIds[i] < 0) __zev_assert(__FILE__, __LINE__, "mSpriteFrameStorageIds[i]>0");
        }
    } else {
        // A tower that can't rotate has one storage, at index 0, and its format gets the level
        // alone, so a second unescaped conversion would be refused.
        if (name_format::print(mTurretName, mTurretFormat.c_str(), level))
            mSpriteFrameStorageIds[0] = loadFrames(mTurretName.c_str(), mFrameCount);
        if (mSpriteFrameStorageIds[0] < 0) __zev_assert(__FILE__, __LINE__, "mSpriteFrameStorageIds[0]>0");
    }
    const int32_t direction = mCanRotate ? getDirection() : 0;
    const Vec2 point = getWorldPoint();
    const int32_t storage = mSpriteFrameStorageIds[direction];
    if (storage >= 0) {
        mTurret = lifetime::TrackedRef<AnimSprite>(placed_sprites::createAnimSprite(
            storage, kTurretLayer, point.x, point.y, 0, placed_sprites::afCenterX | placed_sprites::afCenterY));
    }
    if (AnimSprite* turret = getSprite()) {
        turret->setFrameRate(mFrameRate);
        turret->setFrame(0);
    }
    // The shadow name takes its direction once, here; later turns switch only the turret's frames.
    // A tower that can't rotate prints 0 as the second value.
    const bool named = mCanRotate ? name_format::print(mShadowName, mShadowFormat.c_str(), level, direction + 1)
                                  : name_format::print(mShadowName, mShadowFormat.c_str(), level, 0);
    if (named) {
        mShadow = lifetime::TrackedRef<Sprite>(placed_sprites::createSprite(
            mShadowName.c_str(), kShadowLayer, point.x, point.y, 0,
            placed_sprites::afCenterX | placed_sprites::afCenterY, true));
    }
    if (getShadowSprite()) getShadowSprite()->setAlpha(mShadowAlpha);
    // Needs both sprites in place, as it skips missing ones. It adds the turret offset, which the
    // creation point above lacks.
    updateSpritePosition(mPosition->getZ());
    callLuaObjProc(mOwnerRef, "createPlateIfEmpty");
    callLuaObjProc(mOwnerRef, "updatePlatePosition");
}

void TowerLogicBase::releaseSprites() {
    // A sprite a script destroyed meanwhile is not removed again.
    AnimSprite::remove(getSprite());
    Sprite::remove(getShadowSprite());
    mTurret = {};
    mShadow = {};
    // The storages go after the sprites that play their frames. The reset to -1 keeps a second
    // call from removing a storage twice.
    for (int32_t& id : mSpriteFrameStorageIds) {
        if (id >= 0) AnimSprite::removeFramesStorage(id);
        id = -1;
    }
}

// The script drops its plate along with the sprites; createSprites asks for a new one at its end.
void TowerLogicBase::destroySprites() {
    releaseSprites();
    callLuaObjProc(mOwnerRef, "destroyPlate");
}

void TowerLogicBase::setVisible(bool visible) {
    if (getSprite()) getSprite()->setVisible(visible);
    if (getShadowSprite()) getShadowSprite()->setVisible(visible);
}

namespace {

// Sprites are placed by their corner: a 40 by 20 sprite centred on (100, 50) gets the position
// (80, 40).
void centreOn(Sprite* sprite, const Vec2& point) {
    sprite->setPosition(point.x - sprite->getWidth() * 0.5f, point.y - sprite->getHeight() * 0.5f);
}

}  // namespace

void TowerLogicBase::updateSpritePosition(int32_t layer) {
    const Vec2 point = getWorldPoint() + mTurretOffset;
    if (getSprite()) {
        centreOn(getSprite(), point);
        getSprite()->setLayer(layer);
    }
    if (getShadowSprite()) centreOn(getShadowSprite(), point);
}

// Leaves the turret's position and layer alone, unlike updateSpritePosition.
void TowerLogicBase::stepShadowAndPlate() {
    if (getShadowSprite()) centreOn(getShadowSprite(), getWorldPoint() + mTurretOffset);
    callLuaObjProc(mOwnerRef, "updatePlatePosition");
}

// The hit box is one and a half times the turret's size, edges included: a width of 40 gives 30 to
// each side of the centre, 10 beyond the sprite. Without a turret nothing is hit.
bool TowerLogicBase::isPointInside(const Vec2& point) const {
    if (!getSprite()) return false;
    float x = getSprite()->getX() + getSprite()->getWidth() * 0.5f;
    float y = getSprite()->getY() + getSprite()->getHeight() * 0.5f;
    if (const Material* material = getSprite()->getMaterial()) {
        x += material->getOffsetX();
        y += material->getOffsetY();
    }
    const float halfWidth = getSprite()->getWidth() * 0.75f;
    const float halfHeight = getSprite()->getHeight() * 0.75f;
    return point.x >= x - halfWidth && point.x <= x + halfWidth && point.y >= y - halfHeight &&
           point.y <= y + halfHeight;
}

// The caller keeps the last direction. It is updated even when there is no sprite or storage to
// switch, so a missing storage is not tried again until the tower turns further.
void TowerLogicBase::changeDirectionFrames(int32_t& currentDirection) {
    const int32_t direction = getDirection();
    if (direction == currentDirection) return;
    currentDirection = direction;
    const int32_t storage = mSpriteFrameStorageIds[mCanRotate ? direction : 0];
    if (getSprite() && storage >= 0) getSprite()->changeFrames(storage, false);
}

}  // namespace towers_logic
