/*
 * Owns the one grid that searches and cell queries share, and the time budget that limits
 * searching. init allocates the arrays and registers the step handler that opens a new budget
 * period; shutdown undoes both. The accessors by column and row go through isInGrid, which also
 * fails while no grid exists, so calls outside the init to shutdown span get the outside-grid
 * answers. Searches add their time through addSpent, and findPath postpones once the sum reaches
 * the budget.
 */
#include "sources/gameplay/pathfinder/pathFinder_grid.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/settings.h"
#include "sources/gameAPI/game_queues.h"

namespace pathFinder::detail {
namespace {

std::unique_ptr<Grid> gGrid;
double gSecondsSpent = 0.0;
double gBudget = 0.01;

void onBudgetStep(float) { resetBudget(); }

}  // namespace

Grid* grid() { return gGrid.get(); }

float weightAt(int32_t col, int32_t row) {
    return isInGrid(col, row) ? gGrid->weights[gGrid->index(col, row)] : 1.0f;
}

void addSpent(double seconds) { gSecondsSpent += seconds; }

}  // namespace pathFinder::detail

namespace pathFinder {

using detail::gGrid;

void init(int32_t columns, int32_t rows) {
    // Dropping the old grid first also removes its handler, so a repeated init doesn't register it
    // twice. A size of zero or less then leaves no grid at all.
    shutdown();
    if (columns <= 0 || rows <= 0) return;
    auto grid = std::make_unique<detail::Grid>();
    grid->columns = columns;
    grid->rows = rows;
    const size_t cells = static_cast<size_t>(columns) * rows;
    grid->cells.resize(cells);
    grid->search.resize(cells);
    grid->depths.assign(cells, 0.0f);
    // Fresh cells weigh 0, not the 1 answered outside the grid. A search with allCellsOpen off
    // enters only cells of weight exactly 1, apart from the target's, so weights must be set
    // before it can move.
    grid->weights.assign(cells, 0.0f);
    grid->crowd.assign(cells, 0);
    grid->wallAttackers.assign(cells, 0);
    // Full size from the start: a cell is in the open list at most once, and the search works on a
    // raw pointer into this array.
    grid->open.assign(cells, detail::OpenEntry{0.0f, -1});
    gGrid = std::move(grid);
    resetBudget();
    vary::addHandler(&detail::onBudgetStep, game_queues::kRootQueue);
}

void shutdown() {
    // The handler is registered only while a grid exists, so a second shutdown has nothing to do.
    if (!gGrid) return;
    vary::removeHandler(&detail::onBudgetStep);
    gGrid.reset();
}

bool isInited() { return gGrid != nullptr; }
int32_t getColumns() { return gGrid ? gGrid->columns : 0; }
int32_t getRows() { return gGrid ? gGrid->rows : 0; }

double getBudget() { return detail::gBudget; }
double getSecondsSpent() { return detail::gSecondsSpent; }

void resetBudget() {
    detail::gSecondsSpent = 0.0;
    // The setting is in microseconds: 10000 becomes 0.01 seconds.
    detail::gBudget = static_cast<double>(settings::getCount(settings::siPathFinderBudgetMicros)) * 1e-6;
}

bool isInGrid(int32_t col, int32_t row) {
    return gGrid && col >= 0 && row >= 0 && col < gGrid->columns && row < gGrid->rows;
}

void setWalkable(int32_t col, int32_t row, bool walkable) {
    if (isInGrid(col, row)) gGrid->cell(col, row)->walkable = walkable;
}
void setFree(int32_t col, int32_t row, bool free) {
    if (isInGrid(col, row)) gGrid->cell(col, row)->free = free;
}
void setObject(int32_t col, int32_t row, GameLuaObject* object) {
    if (isInGrid(col, row)) gGrid->cell(col, row)->object = object;
}
void setWeight(int32_t col, int32_t row, float weight) {
    if (isInGrid(col, row)) gGrid->weights[gGrid->index(col, row)] = weight;
}
void setTypeMark(int32_t col, int32_t row, uint8_t mark) {
    if (isInGrid(col, row)) gGrid->cell(col, row)->typeMark = mark;
}

void setWallTargetsNum(int32_t col, int32_t row, bool add) {
    if (!isInGrid(col, row)) return;
    int32_t& count = gGrid->wallAttackers[gGrid->index(col, row)];
    // The search divides a weighted cell's extra cost by this count plus the attacker factor. With
    // weight 4, factor 1 and dps 1, the extra is 2 for no attackers and 1 for one.
    count = add ? count + 1 : std::max(count - 1, 0);
}

void changeCrowd(int32_t col, int32_t row, int32_t delta) {
    if (!isInGrid(col, row)) return;
    uint8_t& count = gGrid->crowd[gGrid->index(col, row)];
    // Added in 32 bits before clamping: 250 + 10 is stored as 255, where a bare cast would wrap to
    // 4. What saturation cuts off is lost, so taking 10 away again gives 245.
    count = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(count) + delta, 0, 255));
}

bool isWalkable(int32_t col, int32_t row) { return isInGrid(col, row) && gGrid->cell(col, row)->walkable; }
bool isFree(int32_t col, int32_t row) { return isInGrid(col, row) && gGrid->cell(col, row)->free; }
GameLuaObject* getObjectAt(int32_t col, int32_t row) {
    return isInGrid(col, row) ? gGrid->cell(col, row)->object : nullptr;
}
float getWeight(int32_t col, int32_t row) { return detail::weightAt(col, row); }
uint8_t getTypeMark(int32_t col, int32_t row) { return isInGrid(col, row) ? gGrid->cell(col, row)->typeMark : 0; }
int32_t getWallTargetsNum(int32_t col, int32_t row) {
    return isInGrid(col, row) ? gGrid->wallAttackers[gGrid->index(col, row)] : 0;
}
int32_t getCrowd(int32_t col, int32_t row) { return isInGrid(col, row) ? gGrid->crowd[gGrid->index(col, row)] : 0; }

void forgetObject(const GameLuaObject* object) {
    if (!gGrid || !object) return;
    // The whole grid is walked because an object's cells aren't recorded anywhere. Only the
    // pointer is cleared; walkability and weight stay as they were.
    for (detail::Cell& cell : gGrid->cells) {
        if (cell.object == object) cell.object = nullptr;
    }
}

}  // namespace pathFinder
