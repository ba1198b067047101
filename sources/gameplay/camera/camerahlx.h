#pragma once

#include "ZEVEngine/native/math/vec2.h"

// The game camera over the base map: position (the world point at the screen centre) and scale.
namespace camerahlx {

enum MoveAction { aForce = 0, aSmooth };

void init();
void shutdown();
void update(float seconds);
void moveTo(const Vec2& position, MoveAction action);
Vec2 getPosition();
float getScale();

}  // namespace camerahlx
