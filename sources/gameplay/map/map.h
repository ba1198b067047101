#pragma once

#include <cstdint>
#include <functional>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/math/vec2.h"
#include "sources/gameplay/map/map_geometry.h"

class GameLuaObject;

// The base map: its description ("configs/map.plist"), the scene objects' queue 11, the background tiles, the
// cells that objects take on the path finder's grid and the teleport zones of a battle.
namespace map {

// The map in points.
constexpr float kMapWidth = 6144.0f;
constexpr float kMapHeight = 3601.0f;

void init();
// Ends every scene object, the tiles' description and every path follower the scripts left behind.
void shutdown();
// Reads the map description in place of the loaded one; a missing (logged) or unreadable file leaves none and
// answers false.
bool loadFromPlist(const char* path, file::StorageType storage = file::stData);
// Builds the tiles of the loaded base's surface; false without a description or with a tile left out.
bool loadScene();
bool isLoaded();
// Between init and shutdown: scene objects can be made.
bool isInited();
GameLuaObject* createGameObject(const char* data);
// Takes the object out of queue 11 and ends it.
void removeGameObject(GameLuaObject* object);
// The objects of queue 11 and their count.
GameLuaObject* const* getSceneObjects(int32_t& count);
// Calls fn for each object of queue 11 as the walk begins, skipping those that end before their turn.
void forEachSceneObject(const std::function<void(GameLuaObject*)>& fn);

inline Vec2 getMapSizeInPoints() { return Vec2(kMapWidth, kMapHeight); }
// With fromScreen the point is first moved from the screen into the map by the 2D camera.
Vec2 posToCell(const Vec2& point, bool fromScreen);
// Walkable for ground units and not a wall cell.
bool isCellPassable(const Vec2& cell);
// One coordinate outside the grid is clamped to it (x first); both outside: unchanged.
Vec2 clampCellToMap(Vec2& cell);

// The building zone, then every footprint cell walkable for ground units and free.
bool checkEstablishHere(const Vec2& corner, const Vec2& size);
// The n x n cells from the corner (columns outer, rows inner); nothing for n <= 0. An object whose end has begun
// takes no cell.
void fillCellsWithObject(const Vec2& corner, int32_t n, GameLuaObject* object);
void releaseCellsWithObject(const Vec2& corner, int32_t n);
void fillCellsWithWeight(const Vec2& corner, int32_t n, int32_t weight, GameLuaObject* object);
void releaseCellsWithWeight(const Vec2& corner, int32_t n);
void fillCellsWithObjectType(const Vec2& corner, int32_t n, int32_t type);

// Background tiles "<prefix>map_tile_<i>" for the surface kind (1 crystals_, 2 winter_, 3 lava_, else none).
bool createSprites(int32_t kind);
void destroySprites();
int32_t getNumTileSprites();

}  // namespace map
