#pragma once

#include <cstdint>
#include <vector>

#include "sources/gameplay/pathfinder/pathFinder.h"

// The path finder's grid, shared by its cell access, search and query files.
namespace pathFinder::detail {

struct Node {
    int32_t x = 0;
    int32_t y = 0;
    GameLuaObject* object = nullptr;
    // Search state, valid only while `generation` equals the grid's: a new search starts them over for free.
    float g = 0.0f;
    float f = 0.0f;
    float h = 0.0f;
    float depth = 0.0f;
    Node* parent = nullptr;
    uint32_t generation = 0;
    int32_t heapIndex = -1;  // in the open list; -1 when not open
    bool closed = false;
    bool walkable = true;
    bool free = true;
    uint8_t typeMark = 0;
};

struct Grid {
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<Node> nodes;  // row by row
    std::vector<float> weights;
    std::vector<uint8_t> crowd;
    std::vector<int32_t> wallAttackers;
    // The open list: a binary min-heap on f holding at most every cell.
    std::vector<Node*> open;
    int32_t numOpen = 0;
    uint32_t generation = 0;

    Node* node(int32_t col, int32_t row) { return &nodes[static_cast<size_t>(row) * columns + col]; }
    size_t index(int32_t col, int32_t row) const { return static_cast<size_t>(row) * columns + col; }
};

// The grid, or null between shutdown and init.
Grid* grid();

// The cell's weight, with the outside-grid answer.
float weightAt(int32_t col, int32_t row);
// Adds a search's duration to the current budget period.
void addSpent(double seconds);

}  // namespace pathFinder::detail
