#pragma once

#include <cstdint>

#include "ZEVEngine/native/math/vec2.h"

// Map cells of the scene against the model and protocol cells: the map is the model cell plus 2.
inline int32_t mapCoordToProto(float mapCoord) { return static_cast<int32_t>(mapCoord) - 2; }
inline float protoCoordToMap(int32_t coord) { return static_cast<float>(coord + 2); }
inline Vec2 protoPosToMap(int32_t x, int32_t y) { return Vec2(protoCoordToMap(x), protoCoordToMap(y)); }
