#pragma once

#include <cstdint>

#include "ZEVEngine/native/math/vec2.h"

// The base map's geometry: 84 x 84 cells drawn as an isometric diamond of 6144 x 3601 points.
namespace map {

constexpr int32_t kMapCells = 84;
constexpr float kCellWidth = 35.4717f;
constexpr float kCellHeight = 20.503145f;
constexpr float kOriginX = 177.8868f;
constexpr float kOriginY = 1784.0251f;
// Building zone: a footprint's corner cells must lie in 6 ... 77.
constexpr int32_t kZoneFirst = 6;
constexpr int32_t kZoneEnd = 78;

inline Vec2 cellToPos(const Vec2& cell) {
    return Vec2(kCellWidth * (cell.x + cell.y) + kOriginX, kCellHeight * (cell.y - cell.x) + kOriginY);
}

inline Vec2 posToCell(const Vec2& pos) {
    const float a = (pos.x - kOriginX) / kCellWidth;
    const float b = (pos.y - kOriginY) / kCellHeight;
    return Vec2((a - b) * 0.5f, (a + b) * 0.5f);
}

// A vector in cells as a vector in points (no offset).
inline Vec2 scaleCellToMap(const Vec2& v) { return Vec2(kCellWidth * (v.x + v.y), kCellHeight * (v.y - v.x)); }

// The whole cell a coordinate lies in (its truncation); -1, off the grid, for a value that is no cell (not a number,
// or beyond the integers), so a coordinate from a script is never cast out of range.
inline int32_t cellIndex(float value) {
    return value > -2147483648.0f && value < 2147483648.0f ? static_cast<int32_t>(value) : -1;
}

inline bool isCellOutOfSpace(const Vec2& cell) {
    return !(cell.x >= 0.0f && cell.x < kMapCells && cell.y >= 0.0f && cell.y < kMapCells);
}

}  // namespace map
