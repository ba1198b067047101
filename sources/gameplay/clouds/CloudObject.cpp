/*
 * Drives one drifting cloud: the constructor reads a recipe and picks a random picture, size and
 * path, and update moves the cloud along that path until its travel time ends and a new one is
 * drawn. reposition turns path progress and camera zoom into a place, scale and alpha, and
 * setPosition hands the centre to the sprite. The sprite can be absent; the path then runs on
 * without it.
 */
#include "sources/gameplay/clouds/CloudObject.h"

#include <algorithm>
#include <climits>
#include <string>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/2d/placed_sprites.h"
#include "ZEVEngine/native/math/math_common.h"
#include "sources/gameplay/camera/camerahlx.h"
#include "sources/gameplay/clouds/cloud_image.h"
#include "sources/gameplay/map/map.h"

namespace {

float number(plist::Elem dict, const char* key) { return dict.getElem(key).getFloat(0.0f); }

Sprite* makeSprite(plist::Elem image) {
    if (!image) {
        ZEV_LOG_ERROR("\n");
        return nullptr;
    }
    // The picture number runs from start to start + rnd - 1: start 1 and rnd 3 give 1, 2 or 3. A
    // rnd of zero or less gives start itself.
    const int32_t start = image.getElem("start").getInt(0);
    const int32_t range = image.getElem("rnd").getInt(0);
    const int32_t index = range > 0 ? start + math::getRandomInt(0, INT_MAX - 1) % range : start;
    const char* format = image.getElem("name").getString("");
    std::string name;
    if (!formatCloudImageName(format, index, name)) {
        ZEV_LOG_ERROR("cloud image name '%s' is not a format with one integer\n", format);
        return nullptr;
    }
    return placed_sprites::createSprite(name.c_str(), CloudObject::kLayer, 0.0f, 0.0f, 0, 0, true);
}

}  // namespace

CloudObject::CloudObject(plist::Elem recipe) : mRecipe(recipe) {
    const plist::Elem scale = recipe.getElem("scale");
    const float base = number(scale, "scale");
    mScale = (base == 0.0f ? 1.0f : base) + number(scale, "scale_rnd") * math::getRandom01();
    mSprite = lifetime::TrackedRef<Sprite>(makeSprite(recipe.getElem("image")));
    mMoving = recipe.getElem("moving").isValid();
    setupMoving();
    // Must follow setupMoving, which zeroes both counters: the cloud begins part way along its
    // first path with the wait already served.
    mProgress = math::getRandom01() * mTravelTime;
    mWaited = mDelay;
}

CloudObject::~CloudObject() {
    if (Sprite* sprite = mSprite.get()) sprite->destroy();
}

void CloudObject::onRemovedFromQueue() { delete this; }

void CloudObject::setupMoving() {
    const plist::Elem moving = mRecipe.getElem("moving");
    // One random share serves both x and y, so the start lies on a straight line between two
    // corners; the end draws its own share.
    const float r1 = math::getRandom01();
    mStart = Vec2(number(moving, "startX") + number(moving, "startX_rnd") * r1,
                  number(moving, "startY") + number(moving, "startY_rnd") * r1);
    const float r2 = math::getRandom01();
    mEnd = Vec2(number(moving, "endX") + number(moving, "endX_rnd") * r2,
                number(moving, "endY") + number(moving, "endY_rnd") * r2);
    mTravelTime = number(moving, "time") + number(moving, "time_rnd") * math::getRandom01();
    mDelay = number(moving, "dellay") + number(moving, "dellay_rnd") * math::getRandom01();
    mProgress = 0.0f;
    mWaited = 0.0f;
    if (mMoving) reposition();
}

bool CloudObject::update(float dt) {
    if (!mMoving) return true;
    if (mWaited < mDelay) {
        setPosition(mStart);
        mWaited += dt;
        return true;
    }
    mProgress += dt;
    if (mProgress >= mTravelTime) setupMoving();
    reposition();
    return true;
}

void CloudObject::reposition() {
    const float p = camerahlx::getScalePrc();
    const Vec2 map = map::getMapSizeInPoints();
    const float f = mTravelTime > 0.0f ? mProgress / mTravelTime : 0.0f;
    // The path grows about the map's centre: at p 0.1 on a map 1000 wide, x 500 becomes 550 - 50 =
    // 500, and x 0 becomes -50.
    setPosition((mStart + (mEnd - mStart) * f) * (p + 1.0f) - map * p * 0.5f);
    Sprite* sprite = mSprite.get();
    if (!sprite) return;
    sprite->setScale((p + 1.0f) * mScale, (p + 1.0f) * mScale);
    sprite->setAlpha(std::max(1.0f - 7.5f * p, 0.0f));
}

void CloudObject::setPosition(const Vec2& centre) {
    mCentre = centre;
    Sprite* sprite = mSprite.get();
    if (!sprite) return;
    sprite->setPosition(centre.x - sprite->getWidth() / 2, centre.y - sprite->getHeight() / 2);
    sprite->setLayer(kLayer);
}
