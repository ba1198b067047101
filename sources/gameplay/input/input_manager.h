#pragma once

#include <cstdint>

#include "ZEVEngine/native/math/vec2.h"

class GameLuaObject;
class TeleportZone;
struct TouchEvent;

// Touches on the base map. On the own base and in the editor and developer modes it selects, drags and places
// map objects; in an attack it drops units, special units and heroes, repeats unit drops while a finger is held,
// previews the robomine's path and aims technologies. Every action ends in a named script function, every
// refusal in a named script notice (each given once until its state changes).
namespace input_manager {

// What a touch spawns (`getSpawnType`): a unit type below kMercenaries, the mercenaries, or kHeroBase + hero.
constexpr int32_t kNoSpawn = -1;
constexpr int32_t kMercenaries = 101;
constexpr int32_t kHeroBase = 1000;
// Army types of an attack.
constexpr int32_t kArmyOwn = 0;
constexpr int32_t kArmyReinforcements = 1;
constexpr int32_t kArmyMercenaries = 2;

void init();
void shutdown();
// Event 128: down, move and end are taken here; the camera gets the record unless a move was used.
void onTouch(const TouchEvent& touch);
void onTouchDown(const TouchEvent& touch);
// False when the move was used (the camera must not pan).
bool onTouchMove(const TouchEvent& touch);
void onUntouch(const TouchEvent& touch);
// Hold-to-repeat and the robomine preview.
void update(float seconds);

void selectObject(GameLuaObject* object);
GameLuaObject* getSelectedObject();
void onObjectRemoved(GameLuaObject* object);

bool isPrebuilderMode();
void setPrebuilderMode();
bool isBuilderMode();
void selectScrollElem(int32_t elem);
// The cell the pre-builder drag reached; (-1, -1) when none.
Vec2 getBuilderCell();
// The layout editor's tools set the pre-builder and its cell directly.
void setEditorPrebuilder(bool on, const Vec2& cell);

int32_t getSpawnType();
void setSpawnType(int32_t type);
void setTechType(int32_t type);
// Army places of army types 1 to 3 of the current attack (group sizes times places at level 1); 0 while no attack
// is current; -1 with an assertion otherwise.
int32_t getSpecialUnitsPlaces(int32_t armyType);

// Units of the own army's type still to spawn.
bool hasUnitsLeft(int32_t type);
// Drops; each ends in its script function or its notice.
void spawnUnit(int32_t type, const Vec2& cell, bool released);
void spawnSpecialUnits(const Vec2& cell, int32_t armyType);
void spawnHero(int32_t heroType, const Vec2& cell);
void useTech(int32_t type, const Vec2& worldPoint);
// Replaces the cell by a free one near it; false when the drop is forbidden there. `zone` is the teleport zone
// holding the cell (null for none).
bool findSpawnCell(Vec2& cell, int32_t places, TeleportZone** zone = nullptr);
// Whether a drop of the places is permitted on the cell.
bool isDropPermitted(const Vec2& cell, int32_t places);
void findFreeCellNear(Vec2& cell, int32_t places);

// The input_* script functions.
void exportScriptFunctions();

}  // namespace input_manager
