#pragma once

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/math/vec2.h"

// The game camera over the base map: drags with fling, pinch and wheel zoom, script moves and zooms, arrow keys
// and army following. Its position is the view centre in scaled space (world units times the scale) and drives
// the renderer's 2D camera and the scale of the game's sprite layers.
namespace camerahlx {

enum Action : int32_t { aAnimate = 1, aForce = 2, numActions };

void init();
void shutdown();
// One frame: keys, drag, fling, approach of the target position and scale, army following.
void update(float seconds);
void reset();

// Target position (clamped to the scaled map); aForce also moves there at once.
void setPos(Action action, float x, float y);
// Moves the renderer's camera at once, clamped to the scaled map.
void moveTo(float x, float y);
// Sets the scale (within range) keeping the world point under the pivot in place.
void setScaleAt(const Vec2& pivot, float scale);
Vec2 convertScreenToWorld(const Vec2& point);
Vec2 convertWorldToScreen(const Vec2& point);
// The scale's place in its range, 0 fully zoomed out to 1 fully zoomed in.
float getScalePrc();
float getScale();
Vec2 getPos();
bool isDragging();
void onTouch(const TouchEvent& touch);

void setScaleSlow(bool slow);
void enableFollowingArmy(bool follow);
void setFreeze(bool frozen);
// Script zoom: the update approaches the scale around the pivot; aForce applies it at once.
void setTargetScale(float scale, const Vec2& pivot, Action action);

// camera_* functions and the "camerahlx" constants.
void exportScriptInterface();

}  // namespace camerahlx
