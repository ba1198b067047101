#pragma once

#include <vector>

#include "tests/support/gl/scene.h"

namespace support {

// Columns of a half-transparent quad in each blend mode over a background (modes 0 to 7; 7 blends as 0 on
// OpenGL ES).
Scene blendModesScene();

// The renderer's scenes, drawn by every back-end and compared; the sprite and 3D scenes join this list.
const std::vector<Scene>& rendererScenes();

}  // namespace support
