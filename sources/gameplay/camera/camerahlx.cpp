/*
 * Moves and zooms the 2D camera over the map from touches, wheel, keys and the army's position.
 * onTouch mostly records targets, velocity and key flags, and update then brings the camera toward
 * them a step at a time. Camera positions are screen centres in scaled map points, that is, world
 * points times gScale. After init, gScale changes only in setScaleAt, which passes it on to the
 * render layers, the input and the sounds. reset works out the zoom limits from the screen and map
 * sizes, so it has to run again when either changes.
 */
#include "sources/gameplay/camera/camerahlx.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/game/GameSound/GameSoundGroup.h"
#include "ZEVEngine/native/graphics/Camera.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

namespace {

constexpr float kInitialScale = 0.5f;
constexpr float kMoveEpsilon = 0.1f;
// Serves both as the zoom tolerance and as the speed below which a fling stops.
constexpr float kScaleEpsilon = 0.01f;

// Separate bits let opposite keys be held together, in which case they cancel out in update.
enum KeyFlag : uint8_t { kKeyPlusX = 1, kKeyMinusX = 2, kKeyPlusY = 4, kKeyMinusY = 8 };

float gScale = kInitialScale;
float gMinScale = 1.0f;
float gMaxScale = 1.0f;
float gTargetScale = kInitialScale;
Vec2 gZoomPivot{0.0f, 0.0f};
Vec2 gTargetPos{0.0f, 0.0f};
Vec2 gVelocity{0.0f, 0.0f};
bool gCameraDragging = false;
bool gFollowArmy = false;
bool gSlowMode = false;
bool gFrozen = false;
uint8_t gKeyFlags = 0;
float gKeyScrollSpeed = 1000.0f;
// The render's handle for the layer scale; -1 means none, and setScaleAt then skips the layers.
int32_t gLayerScaleEntry = -1;
Vec2 gTouchStart{0.0f, 0.0f};
// Finger distance when the touch began, or -1 with fewer than two fingers.
float gTouchStartDistance = -1.0f;

Vec2 screenSize() {
    float width = 0.0f;
    float height = 0.0f;
    if (Render* render = render::getRender()) render->getScreenSize(width, height);
    return Vec2(width, height);
}

Vec2 cameraPosition() {
    Render* render = render::getRender();
    return render ? render->getCamera2D()->getPosition() : Vec2(0.0f);
}

Vec2 clampToMap(float x, float y) {
    const Vec2 screen = screenSize();
    const Vec2 map = map::getMapSizeInPoints();
    // Keeps half a screen between the centre and each map edge: a map 4000 wide at scale 0.5 on a
    // screen 1000 wide allows 500 to 1500. The lower bound is applied last, so it wins when the
    // scaled map is narrower than the screen.
    x = std::max(std::min(x, map.x * gScale - screen.x / 2), screen.x / 2);
    y = std::max(std::min(y, map.y * gScale - screen.y / 2), screen.y / 2);
    return Vec2(x, y);
}

bool differs(const Vec2& a, const Vec2& b) {
    return std::fabs(a.x - b.x) > kMoveEpsilon || std::fabs(a.y - b.y) > kMoveEpsilon;
}

void onScreenSizeChanged(unsigned char, void*) {
    // Has to precede reset, whose setScaleAt call reads the camera's position and derives a new
    // gTargetPos from it.
    if (Render* render = render::getRender()) render->getCamera2D()->setPosition(gTargetPos.x, gTargetPos.y);
    camerahlx::reset();
}

uint8_t keyFlagOf(int32_t code) {
    // Two codes stand for each direction. Other keys give 0, which leaves gKeyFlags as it was on
    // both press and release.
    switch (code) {
        case 37:
        case 1104: return kKeyMinusX;
        case 38:
        case 1106: return kKeyMinusY;
        case 39:
        case 1103: return kKeyPlusX;
        case 40:
        case 1105: return kKeyPlusY;
        default: return 0;
    }
}

// The map cell of the first headquarters (the model keeps map cells), or false without one.
bool headquartersCell(Vec2& cell) {
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    const gameAPI::Building* hq = base ? base->getBuildingOfType(gameAPI::Building::btHeadquarters, 0) : nullptr;
    if (!hq) return false;
    cell = hq->getPosition();
    return true;
}

void followArmy() {
    Vec2 average;
    if (!UnitUpdateLogic::averageActiveCell(average)) return;
    Vec2 hqCell;
    const bool hqBuilding = headquartersCell(hqCell);
    ZEV_ASSERT(hqBuilding);
    if (!hqBuilding) return;
    const Vec2 army = map::cellToPos(average);
    const Vec2 hq = map::cellToPos(hqCell + Vec2(1.5f));
    const Vec2 k = cameraPosition();
    // Goes 4% of the way per call to the midpoint between army and headquarters: at a distance of
    // 100 points it moves 4.
    const Vec2 to = k + (gScale * (army + hq) / 2.0f - k) * 0.04f;
    camerahlx::setPos(camerahlx::aForce, to.x, to.y);
}

void touchMoved(int32_t count, const Vec2& p0, const Vec2& p1, const Vec2& q0, const Vec2& q1) {
    if (count == 1) {
        // p is the present and q the previous point, so the camera moves against the finger and
        // the map follows it. The velocity averages the old value with three quarters of this
        // move: 20 points from rest give 7.5.
        gVelocity = ((q0 - p0) * 0.75f + gVelocity) * 0.5f;
        const Vec2 to = gTargetPos + (q0 - p0);
        camerahlx::setPos(camerahlx::aAnimate, to.x, to.y);
        return;
    }
    gZoomPivot = (p0 + p1) / 2.0f;
    const float previous = glm::length(q0 - q1);
    // Fingers going from 100 to 110 points apart at scale 0.5 ask for 0.55. The test avoids
    // dividing by a zero distance.
    gTargetScale = (previous > 0.0f ? glm::length(p0 - p1) / previous : 0.0f) * gScale;
    camerahlx::setScaleAt(gZoomPivot, gTargetScale);
    const Vec2 d = (q0 + q1) / 2.0f - gZoomPivot;
    // The position is read again because setScaleAt has just moved the camera.
    const Vec2 to = cameraPosition() + d;
    camerahlx::setPos(camerahlx::aForce, to.x, to.y);
    gVelocity = (d * 0.75f + gVelocity) * 0.5f;
}

}  // namespace

namespace camerahlx {

void init() {
    gScale = kInitialScale;
    // Registered before reset, so that the scale set there already reaches the layers.
    if (Render* render = render::getRender()) gLayerScaleEntry = render->addLayerScale(1000, 6000, gScale);
    GameSoundGroup::setDistanceScale(gScale);
    reset();
    gKeyFlags = 0;
    gTargetPos = Vec2(0.0f);
    gFollowArmy = gSlowMode = gFrozen = false;
    event::subscribeHandler(EVENT_SCREEN_SIZE_CHANGED, &onScreenSizeChanged);
}

void shutdown() {
    event::unsubscribeHandler(EVENT_SCREEN_SIZE_CHANGED, &onScreenSizeChanged);
    Render* render = render::getRender();
    if (render && gLayerScaleEntry >= 0) render->removeLayerScale(gLayerScaleEntry);
    gLayerScaleEntry = -1;
}

void reset() {
    gVelocity = Vec2(0.0f);
    gCameraDragging = false;
    gMaxScale = 1.0f;
    gMinScale = 1.0f;
    const Vec2 screen = screenSize();
    const Vec2 map = map::getMapSizeInPoints();
    // The larger ratio lets the map cover the screen both ways: 1000 x 600 over 4000 x 2000 gives
    // 0.25 and 0.3, so 0.3. A map without a size keeps the limit at 1.
    if (map.x > 0 && map.y > 0) gMinScale = std::max(screen.x / map.x, screen.y / map.y);
    gTargetScale = gScale;
    gZoomPivot = screen / 2.0f;
    // Applies the present scale again to bring it within the new limits.
    setScaleAt(gZoomPivot, gScale);
    setPos(aForce, gTargetPos.x, gTargetPos.y);
}

void setPos(Action action, float x, float y) {
    gTargetPos = clampToMap(x, y);
    // With any other action only the target changes, and update eases the camera toward it.
    if (action == aForce) moveTo(x, y);
}

// Leaves gTargetPos alone, so the easing steps in update keep their goal.
void moveTo(float x, float y) {
    const Vec2 to = clampToMap(x, y);
    if (Render* render = render::getRender()) render->getCamera2D()->setPosition(to.x, to.y);
}

// With the camera at 500, a screen 800 wide and scale 0.5, screen point 400 is world point (500 -
// 400 + 400) / 0.5 = 1000.
Vec2 convertScreenToWorld(const Vec2& point) { return (cameraPosition() - screenSize() / 2.0f + point) / gScale; }

Vec2 convertWorldToScreen(const Vec2& point) { return point * gScale - (cameraPosition() - screenSize() / 2.0f); }

void setScaleAt(const Vec2& pivot, float scale) {
    // Must be taken before gScale changes: the camera is then moved so that the same world point
    // lies under the pivot again. In the example above, going to scale 1 turns 1000 into 500, and
    // the camera moves to 500 - (500 - 1000) * 1 = 1000. Near the map's edge the clamping in
    // setPos can still shift the pivot.
    const Vec2 before = convertScreenToWorld(pivot);
    const Vec2 k = cameraPosition();
    gScale = std::max(std::min(scale, gMaxScale), gMinScale);
    Render* render = render::getRender();
    if (render && gLayerScaleEntry >= 0) render->setLayerScale(gLayerScaleEntry, gScale);
    if (UIElement* screen = UIElement::getScreen()) screen->setInputScale(Vec2(gScale, gScale));
    const Vec2 after = convertScreenToWorld(pivot);
    const Vec2 to = k - (after - before) * gScale;
    setPos(aForce, to.x, to.y);
    GameSoundGroup::setDistanceScale(gScale);
}

float getScalePrc() {
    ZEV_ASSERT(gMaxScale > gMinScale);
    // Equal limits count as fully zoomed in and avoid a division by zero. With limits 0.3 and 1,
    // scale 0.65 gives 0.5.
    if (gMaxScale <= gMinScale) return 1.0f;
    return (gScale - gMinScale) / (gMaxScale - gMinScale);
}

float getScale() { return gScale; }
Vec2 getPos() { return cameraPosition(); }
bool isDragging() { return gCameraDragging; }

// Each step (keys, fling, approach) reads the camera again, as the step before left it. With one position taken
// at the start the approach would pull a key move back within the same update, and the arrow keys would no
// longer scroll at gKeyScrollSpeed units a second.
void update(float seconds) {
    if (gKeyFlags != 0) {
        const Vec2 p = cameraPosition();
        const float speed = gKeyScrollSpeed;
        const float dx = ((gKeyFlags & kKeyPlusX) ? speed : 0.0f) - ((gKeyFlags & kKeyMinusX) ? speed : 0.0f);
        const float dy = ((gKeyFlags & kKeyPlusY) ? speed : 0.0f) - ((gKeyFlags & kKeyMinusY) ? speed : 0.0f);
        setPos(aForce, p.x + dx * seconds, p.y + dy * seconds);
    }
    if (gCameraDragging) {
        const Vec2 p = cameraPosition();
        if (differs(gTargetPos, p)) {
            // The shares here and below are per update, not per second, so the easing depends on
            // how often update runs.
            const Vec2 to = p + (gTargetPos - p) * 0.3f;
            moveTo(to.x, to.y);
        }
    } else {
        if (std::fabs(gVelocity.x) < kScaleEpsilon && std::fabs(gVelocity.y) < kScaleEpsilon) {
            gVelocity = Vec2(0.0f);
        } else {
            const Vec2 p = cameraPosition();
            // Sets the target along with the camera, so the approach below does not pull the fling
            // back. At 0.9 per update a speed of 10 carries about 100 points in all.
            setPos(aForce, p.x + gVelocity.x, p.y + gVelocity.y);
            gVelocity *= 0.9f;
        }
        const Vec2 p = cameraPosition();
        if (differs(gTargetPos, p)) {
            const Vec2 to = p + (gTargetPos - p) * (gSlowMode ? 0.06f : 0.4f);
            moveTo(to.x, to.y);
        }
        if (std::fabs(gTargetScale - gScale) > kScaleEpsilon) {
            float s = gScale + (gTargetScale - gScale) * (gSlowMode ? 0.06f : 0.25f);
            // Snaps to the target once within tolerance, as the easing alone would never quite
            // reach it.
            if (std::fabs(gTargetScale - s) <= kScaleEpsilon) s = gTargetScale;
            setScaleAt(gZoomPivot, s);
        }
    }
    // Comes last, so its forced position overrides the steps above.
    if (gFollowArmy) followArmy();
}

void onTouch(const TouchEvent& touch) {
    // Freezing ignores wheel and key events as well as touches.
    if (gFrozen) return;
    const int32_t count = std::min(touch.numAll, TouchEvent::kMaxPoints);
    // Touch kinds up to kEnded need at least one point; later kinds go on without any.
    if (count <= 0 && touch.kind <= TouchEvent::kEnded) return;
    const auto point = [](const TouchEvent::Point& p) { return Vec2(p.x, p.y); };
    const Vec2 p0 = count > 0 ? point(touch.allPoints[0]) : Vec2(0.0f);
    const Vec2 q0 = count > 0 ? point(touch.allPrevPoints[0]) : Vec2(0.0f);
    const Vec2 p1 = count > 1 ? point(touch.allPoints[1]) : p0;
    const Vec2 q1 = count > 1 ? point(touch.allPrevPoints[1]) : q0;
    Vec2 focus = p0;
    float distance = -1.0f;
    if (count >= 2) {
        focus = (p0 + p1) / 2.0f;
        distance = glm::length(p0 - p1);
    } else {
        gTouchStartDistance = -1.0f;
    }
    const Vec2 world = convertScreenToWorld(focus);
    switch (touch.kind) {
        case TouchEvent::kBegan:
            gTouchStart = world;
            gTouchStartDistance = distance;
            // A new touch starts from where the camera stands, dropping any approach still under
            // way and any held keys.
            gTargetPos = cameraPosition();
            gKeyFlags = 0;
            break;
        case TouchEvent::kMoved:
            if (gCameraDragging) {
                touchMoved(count, p0, p1, q0, q1);
            } else {
                // The threshold falls from 100 fully zoomed out to 50 halfway and never goes below
                // 20. With one finger both distances are -1, so only movement counts; a second
                // finger added later differs greatly from -1 and normally starts the drag at once.
                const float threshold = std::max((1.0f - getScalePrc()) * 100.0f, 20.0f);
                const float moved = std::fabs(gTouchStart.x - world.x) + std::fabs(gTouchStart.y - world.y);
                if (moved > threshold || std::fabs(distance - gTouchStartDistance) > threshold) gCameraDragging = true;
            }
            break;
        case TouchEvent::kEnded:
            // While more than one point is listed the drag goes on. Once it ends, update carries
            // on with the remaining velocity as a fling.
            if (count == 1) gCameraDragging = false;
            gKeyFlags = 0;
            break;
        case TouchEvent::kWheel: {
            // The zoom keeps the point under the pointer.
            gZoomPivot = point(touch.wheelPoint);
            const float step = (gMaxScale - gMinScale) * 0.25f;
            // Steps a quarter of the zoom range from the present scale, not from the pending
            // target, so quick wheel turns do not add up in full. A delta of zero or more zooms
            // out.
            gTargetScale = touch.wheelDelta.y >= 0.0f ? gScale - step : gScale + step;
            gTargetScale = std::max(std::min(gTargetScale, gMaxScale), gMinScale);
            break;
        }
        case TouchEvent::kKeyDown: gKeyFlags |= keyFlagOf(touch.keyCode); break;
        case TouchEvent::kKeyUp: gKeyFlags &= uint8_t(~keyFlagOf(touch.keyCode)); break;
        default: break;
    }
}

void setScaleSlow(bool slow) { gSlowMode = slow; }
void enableFollowingArmy(bool follow) { gFollowArmy = follow; }
void setFreeze(bool frozen) {
    gFrozen = frozen;
    if (frozen) gCameraDragging = false;
}
void setTargetScale(float scale, const Vec2& pivot, Action action) {
    gZoomPivot = pivot;
    gTargetScale = scale;
    // With any other action update eases the zoom toward the target around the stored pivot.
    if (action == aForce) setScaleAt(pivot, scale);
}

}  // namespace camerahlx
