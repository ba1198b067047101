/*
 * Turns a mask of set cells into triangle lists for the border's fill and outline. diamondOf
 * places a mask cell on the map; appendFill covers each set cell with a diamond, and appendOutline
 * walks kSides and draws a strip along the sides whose neighbour is clear, with endShift fitting
 * the ends together. Both append through appendQuad, which enforces the vertex limit, and neither
 * clears the output first.
 */
#include "sources/gameplay/border/border_mesh.h"

#include <glm/geometric.hpp>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameplay/map/map_geometry.h"

namespace {

using border_mesh::Mask;
using border_mesh::Vertex;

constexpr float kHalfWidth = 70.9434f;
constexpr float kHalfHeight = 41.00629f;
constexpr float kOutlineOffset = 8.0f;
constexpr float kEndShift = 8.0f;
constexpr float kStripHalfWidth = 4.0f;
// Widens a strip's slanted ends, so the half width there is 4 * 1.3 = 5.2 points along the slant.
constexpr float kMitre = 1.3f;
// Unit vectors along the diamond's edges: (70.9434, 41.00629) divided by its length, about 81.94,
// gives kU, running left to bottom and top to right. kV is its mirror image. They must change
// together with the half sizes above.
const Vec2 kU(0.86577636f, 0.500431f);
const Vec2 kV(0.86577636f, -0.500431f);

struct Diamond {
    Vec2 left, top, bottom, right;
};

Diamond diamondOf(int32_t col, int32_t row) {
    // Mask cell 3 starts at map cell 6. The added 35.4717 is half of kHalfWidth.
    const Vec2 centre = map::cellToPos(Vec2(float(2 * col), float(2 * row))) + Vec2(35.4717f, 0.0f);
    return {centre + Vec2(-kHalfWidth, 0), centre + Vec2(0, -kHalfHeight), centre + Vec2(0, kHalfHeight),
            centre + Vec2(kHalfWidth, 0)};
}

struct CellOffset {
    int32_t dc, dr;
};

// One side of a cell's diamond: the neighbour across it, its ends, its direction and outward shift, and at each
// end the neighbour that continues the side beyond it.
struct Side {
    CellOffset across;
    Vec2 Diamond::*start;
    Vec2 Diamond::*end;
    const Vec2* along;
    float outward;  // times 8 along the other edge direction
    const Vec2* outwardAxis;
    CellOffset beyondStart, beyondEnd;
};

// In each row the direction must lead from start to end, since appendOutline adds it at one and
// subtracts it at the other. In the first row, -kV points left and down, away from the cell.
const Side kSides[] = {
    {{-1, 0}, &Diamond::left, &Diamond::bottom, &kU, -1.0f, &kV, {0, -1}, {0, 1}},
    {{1, 0}, &Diamond::top, &Diamond::right, &kU, 1.0f, &kV, {0, -1}, {0, 1}},
    {{0, -1}, &Diamond::left, &Diamond::top, &kV, -1.0f, &kU, {-1, 0}, {1, 0}},
    {{0, 1}, &Diamond::bottom, &Diamond::right, &kV, 1.0f, &kU, {-1, 0}, {1, 0}},
};

// The shift of one end along the side: 8 inward at an inner corner, 0 where the side runs on, -8 otherwise.
float endShift(const Mask& mask, int32_t col, int32_t row, const CellOffset& across, const CellOffset& beyond) {
    // The diagonal cell is tested first and wins even if the cell beyond is set too. For cell (5,
    // 5), across (-1, 0) and beyond (0, 1), that means (4, 6) before (5, 6).
    if (mask.isSet(col + across.dc + beyond.dc, row + across.dr + beyond.dr)) return kEndShift;
    if (mask.isSet(col + beyond.dc, row + beyond.dr)) return 0.0f;
    return -kEndShift;
}

bool appendQuad(std::vector<Vertex>& out, const Vertex (&quad)[6]) {
    // A quad goes in whole or not at all, so the list never ends in a partial triangle. The limit
    // is 42 * 42 * 18 = 31752 vertices, or 5292 quads.
    if (out.size() + 6 > border_mesh::kMaxVertices) {
        ZEV_ASSERT(0);
        return false;
    }
    out.insert(out.end(), quad, quad + 6);
    return true;
}

}  // namespace

namespace border_mesh {

void Mask::addBuilding(int32_t cornerX, int32_t cornerY, int32_t size) {
    // Corner 10 with size 3 sets mask cells 4 to 6, map cells 8 to 13; size 4 reaches mask cell 7.
    // Cells off the mask are ignored by set.
    for (int32_t row = cornerY / 2 - 1; row <= cornerY / 2 + size / 2; ++row)
        for (int32_t col = cornerX / 2 - 1; col <= cornerX / 2 + size / 2; ++col) set(col, row, true);
}

bool appendFill(const Mask& mask, std::vector<Vertex>& out) {
    bool complete = true;
    for (int32_t row = 0; row < kMaskSize; ++row) {
        for (int32_t col = 0; col < kMaskSize; ++col) {
            if (!mask.isSet(col, row)) continue;
            const Diamond d = diamondOf(col, row);
            const Vertex quad[6] = {{d.left.x, d.left.y, 0, 0},     {d.top.x, d.top.y, 1, 0},
                                    {d.bottom.x, d.bottom.y, 0, 1}, {d.bottom.x, d.bottom.y, 0, 1},
                                    {d.top.x, d.top.y, 1, 0},       {d.right.x, d.right.y, 1, 1}};
            complete = appendQuad(out, quad) && complete;
        }
    }
    return complete;
}

bool appendOutline(const Mask& mask, std::vector<Vertex>& out) {
    bool complete = true;
    for (int32_t row = 0; row < kMaskSize; ++row) {
        for (int32_t col = 0; col < kMaskSize; ++col) {
            if (!mask.isSet(col, row)) continue;
            const Diamond d = diamondOf(col, row);
            for (const Side& side : kSides) {
                // Cells off the mask read as clear, so a set cell at the mask's rim still gets its
                // outline there.
                if (mask.isSet(col + side.across.dc, row + side.across.dr)) continue;
                const Vec2 shift = *side.outwardAxis * (side.outward * kOutlineOffset);
                const float eStart = endShift(mask, col, row, side.across, side.beyondStart);
                const float eEnd = endShift(mask, col, row, side.across, side.beyondEnd);
                // A shift of -8 moves the start back and the end forward, lengthening the strip by
                // 8 at each.
                const Vec2 s = d.*side.start + shift + *side.along * eStart;
                const Vec2 e = d.*side.end + shift - *side.along * eEnd;
                // At a straight joint this is the plain outward direction, so neighbouring strips
                // share their end points. Otherwise it slants through the corner. It is never
                // zero, because the outward shift and the side are not parallel.
                const Vec2 a = glm::normalize(s - d.*side.start) * (eStart != 0.0f ? kMitre : 1.0f);
                const Vec2 b = glm::normalize(e - d.*side.end) * (eEnd != 0.0f ? kMitre : 1.0f);
                const Vec2 s0 = s - a * kStripHalfWidth;
                const Vec2 s1 = s + a * kStripHalfWidth;
                const Vec2 e0 = e - b * kStripHalfWidth;
                const Vec2 e1 = e + b * kStripHalfWidth;
                const Vertex quad[6] = {{s0.x, s0.y, 0, 0}, {s1.x, s1.y, 1, 0}, {e0.x, e0.y, 0, 1},
                                        {e0.x, e0.y, 0, 1}, {s1.x, s1.y, 1, 0}, {e1.x, e1.y, 1, 1}};
                complete = appendQuad(out, quad) && complete;
            }
        }
    }
    return complete;
}

}  // namespace border_mesh
