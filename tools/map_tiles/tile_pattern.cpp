/*
 * Computes the ground picture point by point from layered value noise and the map's cell geometry.
 * makeTile turns each pixel into a map point and asks groundColor for its colour, which mixes rock
 * and dust noise and, for points on the cells, blends in plating and darkens the grid lines. The
 * noise comes from a hash of lattice coordinates and a seed, with no stored state, so tiles can be
 * made in any order.
 */
#include "tools/map_tiles/tile_pattern.h"

#include <algorithm>
#include <cmath>

#include "sources/gameplay/map/map_geometry.h"

namespace {

// The lower row of tiles takes what is left below the first 2048 points: 3601 - 2048 = 1553.
constexpr int32_t kMapHeightPoints = 3601;

// Unsigned arithmetic wraps on overflow, so negative coordinates are valid input too. Changing any
// constant here changes every tile.
uint32_t hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

float lattice(int32_t x, int32_t y, uint32_t seed) { return static_cast<float>(hash(x, y, seed) & 0xffff) / 65535.0f; }

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Value noise in 0 ... 1 with lattice points `period` apart.
float valueNoise(float x, float y, float period, uint32_t seed) {
    const float fx = x / period;
    const float fy = y / period;
    // floor rather than a plain cast keeps the fraction in 0 ... 1 left of zero as well: -0.5
    // gives lattice point -1 and fraction 0.5.
    const int32_t ix = static_cast<int32_t>(std::floor(fx));
    const int32_t iy = static_cast<int32_t>(std::floor(fy));
    const float tx = smooth(fx - static_cast<float>(ix));
    const float ty = smooth(fy - static_cast<float>(iy));
    const float top = lattice(ix, iy, seed) + (lattice(ix + 1, iy, seed) - lattice(ix, iy, seed)) * tx;
    const float bottom =
        lattice(ix, iy + 1, seed) + (lattice(ix + 1, iy + 1, seed) - lattice(ix, iy + 1, seed)) * tx;
    return top + (bottom - top) * ty;
}

// Four octaves from 256 points down to 32, in 0 ... 1.
float fractalNoise(float x, float y, uint32_t seed) {
    float sum = 0.0f;
    float weight = 0.5f;
    float period = 256.0f;
    for (int32_t octave = 0; octave < 4; ++octave) {
        // Each octave has its own seed, so the lattices don't repeat one another where their
        // points coincide.
        sum += valueNoise(x, y, period, seed + static_cast<uint32_t>(octave)) * weight;
        weight *= 0.5f;
        period *= 0.5f;
    }
    // The weights add up to 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375; dividing by that restores the
    // full range.
    return sum / 0.9375f;
}

uint8_t channel(float value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0l, 255l)); }

// Distance in points to the nearest grid line of one family, the lines `spacing` points apart.
float lineDistance(float cellCoord, float spacing) {
    const float f = cellCoord - std::floor(cellCoord);
    return std::min(f, 1.0f - f) * spacing;
}

}  // namespace

namespace tile_pattern {

int32_t tileX(int32_t index) { return (index % 3) * kTileStep; }
int32_t tileY(int32_t index) { return (index / 3) * kTileStep; }
int32_t tileWidth(int32_t) { return kTileStep; }
int32_t tileHeight(int32_t index) { return index < 3 ? kTileStep : kMapHeightPoints - kTileStep; }

uint32_t groundColor(float x, float y) {
    const float rock = fractalNoise(x, y, 11u);
    const float dust = valueNoise(x, y, 640.0f, 29u);
    const Vec2 cell = map::posToCell(Vec2(x, y));
    // Rock: dark blue-grey with reddish dust drifts.
    float r = 46.0f + rock * 44.0f + dust * 22.0f;
    // Dust adds up to 22 to red, 8 to green and nothing to blue, which makes the drifts reddish.
    float g = 50.0f + rock * 42.0f + dust * 8.0f;
    float b = 62.0f + rock * 46.0f;
    if (!map::isCellOutOfSpace(cell)) {
        const bool zone = cell.x >= map::kZoneFirst && cell.x < map::kZoneEnd && cell.y >= map::kZoneFirst &&
                          cell.y < map::kZoneEnd;
        // The plating covers 55 to 75 percent, so the rock's noise still shows through it.
        const float plate = 0.55f + rock * 0.2f;
        r = r * (1.0f - plate) + (zone ? 112.0f : 92.0f) * plate;
        g = g * (1.0f - plate) + (zone ? 120.0f : 98.0f) * plate;
        b = b * (1.0f - plate) + (zone ? 118.0f : 100.0f) * plate;
        // Grid lines of one family lie this many points apart, measured across them.
        const float spacing = 2.0f * map::kCellWidth * map::kCellHeight / std::hypot(map::kCellWidth, map::kCellHeight);
        const float line = std::min(lineDistance(cell.x, spacing), lineDistance(cell.y, spacing));
        if (line < 1.5f) {
            // Darkest on the line itself (0.82) and back to 1.0 at 1.5 points, so the line fades
            // out without a step.
            const float shade = 0.82f + line / 1.5f * 0.18f;
            r *= shade;
            g *= shade;
            b *= shade;
        }
    }
    return static_cast<uint32_t>(channel(r)) << 16 | static_cast<uint32_t>(channel(g)) << 8 | channel(b);
}

TileImage makeTile(int32_t index) {
    TileImage image;
    if (index < 0 || index >= kNumTiles) return image;
    image.width = tileWidth(index);
    image.height = tileHeight(index);
    image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
    uint8_t* out = image.rgb.data();
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            // Samples the pixel's centre in map coordinates: tile 0 ends at x = 2047.5 and tile 1
            // goes on at 2048.5.
            const uint32_t color = groundColor(static_cast<float>(tileX(index) + x) + 0.5f,
                                               static_cast<float>(tileY(index) + y) + 0.5f);
            *out++ = static_cast<uint8_t>(color >> 16);
            *out++ = static_cast<uint8_t>(color >> 8);
            *out++ = static_cast<uint8_t>(color);
        }
    }
    return image;
}

}  // namespace tile_pattern
