#pragma once

#include <cstdint>
#include <vector>

#include "sources/gameplay/pathfinder/pathFinder.h"

// The path finder's grid, shared by its cell access, search and query files.
namespace pathFinder::detail {

// What the map tells of a cell.
struct Cell {
    GameLuaObject* object = nullptr;
    bool walkable = true;
    bool free = true;
    uint8_t typeMark = 0;
};

// A cell's search state, valid only while `generation` equals the grid's: a new search starts them over for free.
// Kept to 16 bytes, as a search reads it for every neighbour it looks at.
struct SearchNode {
    float g = 0.0f;
    int32_t parent = -1;     // cell index, -1 for none
    int32_t heapIndex = -1;  // in the open list (or kOpen); -1 when not reached yet, kClosed once expanded
    uint32_t generation = 0;
};
constexpr int32_t kClosed = -2;
// Open, where in the open list not kept.
constexpr int32_t kOpen = 0;

// An open-list entry: the cell and its f = g + h, kept beside it so the heap compares without leaving its array.
struct OpenEntry {
    float f;
    int32_t cell;
};

struct Grid {
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<Cell> cells;  // row by row, as every per-cell array
    std::vector<SearchNode> search;
    // Steps from the start, written only by searches whose way coefficient prices them; no stamp needed, as a
    // cell's depth is written whenever it is opened.
    std::vector<float> depths;
    std::vector<float> weights;
    std::vector<uint8_t> crowd;
    std::vector<int32_t> wallAttackers;
    // The open list: a binary min-heap on f holding at most every cell.
    std::vector<OpenEntry> open;
    uint32_t generation = 0;

    Cell* cell(int32_t col, int32_t row) { return &cells[index(col, row)]; }
    size_t index(int32_t col, int32_t row) const { return static_cast<size_t>(row) * columns + col; }
};

// The grid, or null between shutdown and init.
Grid* grid();

// The cell's weight, with the outside-grid answer.
float weightAt(int32_t col, int32_t row);
// Adds a search's duration to the current budget period.
void addSpent(double seconds);

}  // namespace pathFinder::detail
