#include "sources/gameplay/camera/camerahlx.h"

namespace {

constexpr float kInitialScale = 0.5f;

Vec2 gPosition;
Vec2 gTarget;
float gScale = kInitialScale;

}  // namespace

namespace camerahlx {

void init() {
    gScale = kInitialScale;
    gPosition = Vec2(0, 0);
    gTarget = Vec2(0, 0);
}

void shutdown() {}

void update(float) { gPosition = gTarget; }

void moveTo(const Vec2& position, MoveAction action) {
    gTarget = position;
    if (action == aForce) gPosition = position;
}

Vec2 getPosition() { return gPosition; }
float getScale() { return gScale; }

}  // namespace camerahlx
