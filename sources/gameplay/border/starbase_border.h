#pragma once

#include <cstdint>

#include "ZEVEngine/native/math/vec2.h"

// The border around the base's buildings: a mask of 2 x 2 map-cell blocks that keeps attackers from deploying
// inside, drawn as a translucent fill with an outline on layer 1020 that fades in, holds and fades out when
// shown (or stays in a developer mode).
namespace starbase_border {

void init();
void shutdown();
bool isInited();

// True when the map cell lies in a set mask block; cells -1 and 0 share block 0, anything below -1 is outside.
bool isInsideBorder(const Vec2& cell);
bool isCellInside(int32_t col, int32_t row);
// Marks the block holding the map cell.
void setCellInside(int32_t col, int32_t row, bool inside);

// Rebuilds the mask and both meshes from the visible buildings of the scene.
void recreate();
void setup(float holdSeconds, uint32_t fillARGB, uint32_t outlineARGB);
void show();
// Ends the fades at once (nothing while always visible).
void hide();
void setAlwaysVisible(bool visible);

// starbase_border_recreate, _setup, _show, _hide, _dev_setAlwaysVisible.
void exportScriptFunctions();

}  // namespace starbase_border
