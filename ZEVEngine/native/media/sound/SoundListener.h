#pragma once

#include "ZEVEngine/native/math/vec2.h"

// Where positioned sounds are heard from: the 2D camera position the game sound groups follow.
namespace sound_listener {

using CameraSource = Vec2 (*)();

// The camera position from the installed source; (0, 0) until the renderer's 2D camera is installed.
Vec2 getCameraPosition();
// Null restores (0, 0).
void setCameraSource(CameraSource source);

}  // namespace sound_listener
