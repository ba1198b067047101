#pragma once

#include <cstdint>

#include "ZEVEngine/native/math/vec2.h"

// Map cells of the scene against the model and protocol cells: the map is the model cell plus 2.
inline int32_t mapCoordToProto(float mapCoord) { return static_cast<int32_t>(mapCoord) - 2; }
inline float protoCoordToMap(int32_t coord) { return static_cast<float>(coord) + 2.0f; }
inline Vec2 protoPosToMap(int32_t x, int32_t y) { return Vec2(protoCoordToMap(x), protoCoordToMap(y)); }

constexpr int32_t kMapSize = 84;

// An object of the side stands inside the map with its corner at the protocol cell; any cell is safe to ask about.
inline bool protoPosOnMap(int32_t x, int32_t y, int32_t side) {
    const int64_t mapX = int64_t{x} + 2;
    const int64_t mapY = int64_t{y} + 2;
    return side > 0 && mapX >= 0 && mapY >= 0 && mapX + side <= kMapSize && mapY + side <= kMapSize;
}

// An object of the side can stand with its corner cell at the map position (inside the map).
inline bool checkEstablishHere(const Vec2& position, int32_t side) {
    // A position far off the map (or not a number) is refused before it is cut to whole cells.
    if (!(position.x > -1.0f && position.x < kMapSize && position.y > -1.0f && position.y < kMapSize)) return false;
    const int32_t x = static_cast<int32_t>(position.x);
    const int32_t y = static_cast<int32_t>(position.y);
    return side > 0 && x >= 0 && y >= 0 && x + side <= kMapSize && y + side <= kMapSize;
}
