#pragma once

#include <cstdint>
#include <vector>

#include "ZEVEngine/native/math/vec2.h"

// The geometry of the base border: a mask of 2 x 2 map cells and the fill and outline triangles drawn from it.
namespace border_mesh {

constexpr int32_t kMaskSize = 42;
// Room of the one vertex buffer both meshes are built in.
constexpr uint32_t kMaxVertices = kMaskSize * kMaskSize * 18;

struct Vertex {
    float x, y, u, v;
};

class Mask {
public:
    // Cells outside the mask are never set.
    bool isSet(int32_t col, int32_t row) const {
        return col >= 0 && row >= 0 && col < kMaskSize && row < kMaskSize && mCells[row * kMaskSize + col] != 0;
    }
    void set(int32_t col, int32_t row, bool on) {
        if (col >= 0 && row >= 0 && col < kMaskSize && row < kMaskSize) mCells[row * kMaskSize + col] = on ? 1 : 0;
    }
    void clear() {
        for (uint8_t& cell : mCells) cell = 0;
    }
    // Marks the cells a building of `size` cells with its corner at the map cell covers, with a margin of one
    // mask cell on the low sides.
    void addBuilding(int32_t cornerX, int32_t cornerY, int32_t size);

private:
    uint8_t mCells[kMaskSize * kMaskSize] = {};
};

// Two triangles per set cell: a diamond over its 2 x 2 map cells. False (after the assertion "0") when the
// buffer filled up and quads were dropped.
bool appendFill(const Mask& mask, std::vector<Vertex>& out);
// One strip of two triangles per open side of each set cell, 8 points outside the side and 8 wide, its ends
// shortened at inner corners, kept at straight joints and lengthened at outer corners.
bool appendOutline(const Mask& mask, std::vector<Vertex>& out);

}  // namespace border_mesh
