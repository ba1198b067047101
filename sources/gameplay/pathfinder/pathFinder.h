#pragma once

#include <cstdint>

#include "ZEVEngine/native/math/vec2.h"
#include "ZEVEngine/native/tools/simple_array.h"

class GameLuaObject;

// Ground movement on the grid of map cells: an A* search whose costs make walls passable but expensive,
// a time budget per step of queue 9, a post-pass that stops a path where its target can be attacked, and
// the cell queries of the unit logics and scripts.
namespace pathFinder {

enum WalkerType : int32_t {
    kDefaulWalker = 0,
    kFlyWalker = 1,
    kCivilianWalker = 2,
    kRoboMineWalker = 3,
    kHero = 4,
    kHeroDefencer = 5,
    numWalkerTypes,
};

enum SearchStatus : int32_t {
    ssNoPath = 0,
    ssFound = 1,
    ssPostponed = 2,
};

constexpr uint32_t kMaxPathPoints = 2048;
// Column, row of each point, from the start cell to the goal cell.
using PathPoints = SimpleArray<Vec2, kMaxPathPoints>;

struct SearchParams {
    int32_t walkerType = kDefaulWalker;
    GameLuaObject* target = nullptr;
    bool shootOverWall = true;
    float range = 0.0f;
    float speed = 1.0f;
    float dps = 1.0f;
    float attackerFactor = 1.0f;
    float wayCoef = 0.0f;
    bool allCellsOpen = true;
    bool afterBattle = false;
};

struct SearchResult {
    SearchStatus status = ssNoPath;
    bool meetsObstacle = false;
    GameLuaObject* obstacle = nullptr;
};

// The grid of columns x rows cells, allocated once; the budget reset runs on queue 9.
void init(int32_t columns, int32_t rows);
void shutdown();
bool isInited();
int32_t getColumns();
int32_t getRows();

// A search from the start cell to the end cell. The path out is left alone when the answer is postponed.
SearchResult findPath(int32_t startCol, int32_t startRow, int32_t endCol, int32_t endRow, PathPoints& out,
                      const SearchParams& params);

// The search budget in seconds per queue-9 step (0 turns it off) and what this step spent so far.
double getBudget();
double getSecondsSpent();
// Starts a new budget period (the queue-9 step does it) and reads the budget setting again.
void resetBudget();

// Cell access; setters ignore cells outside the grid, getters answer not walkable, not free, no object,
// weight 1, no mark, no counts there.
bool isInGrid(int32_t col, int32_t row);
void setWalkable(int32_t col, int32_t row, bool walkable);
void setFree(int32_t col, int32_t row, bool free);
void setObject(int32_t col, int32_t row, GameLuaObject* object);
void setWeight(int32_t col, int32_t row, float weight);
// A character; '#' lets walker type 5 stand on the cell. Marks stay until changed.
void setTypeMark(int32_t col, int32_t row, uint8_t mark);
// The wall attackers of the cell: +1 or -1, not below zero.
void setWallTargetsNum(int32_t col, int32_t row, bool add);
// Unit paths ending on the cell; saturates at 0 and 255.
void changeCrowd(int32_t col, int32_t row, int32_t delta);
bool isWalkable(int32_t col, int32_t row);
bool isFree(int32_t col, int32_t row);
GameLuaObject* getObjectAt(int32_t col, int32_t row);
float getWeight(int32_t col, int32_t row);
uint8_t getTypeMark(int32_t col, int32_t row);
int32_t getWallTargetsNum(int32_t col, int32_t row);
int32_t getCrowd(int32_t col, int32_t row);
// Drops the object from every cell it holds (an ended object leaves no pointer behind).
void forgetObject(const GameLuaObject* object);

// The cell holds an object and is not walkable or is a wall cell (weight above 1).
bool isCellAttackable(int32_t col, int32_t row);
// The footprint cell of the object that is not walkable or a wall cell nearest to the point; (0, 0) for none.
Vec2 getClosestBuildingPointToTarget(const GameLuaObject* object, const Vec2& point);
// A wall cell held by another object than `ignored` on the line from a towards b (b's cell not tested).
bool isWallOnLine(const Vec2& a, const Vec2& b, const GameLuaObject* ignored);
bool buildingInRange(const GameLuaObject* object, const Vec2& point, bool skipLineCheck, float range);
// The script reference of the nearest wall (an object whose table answers "isWall" true) on the point's row or
// column in the enabled directions; -1 for none.
int32_t findClosestWallOnAttackLines(const Vec2& point, bool minusY, bool plusY, bool minusX, bool plusX);

}  // namespace pathFinder
