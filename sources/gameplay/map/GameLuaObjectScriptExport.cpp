/*
 * Gives Lua scripts scene objects, their positions and the map's cell functions. The method tables
 * pair script names with C++ members, and the small functions in the unnamed namespace adapt calls
 * whose overloads or types cannot be bound directly. A script makes an object through
 * createGameObject, then moves it either through the object, whose setters forward to its bound
 * table, or through its GamePosition, whose setters change the stored place directly. The cell
 * functions work on the path finder's grid and are independent of an object's stored position.
 */
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"

#include <vector>

#include "sources/gameplay/map/map.h"
#include "sources/gameplay/map/map_teleport.h"
#include "sources/gameplay/pathfinder/pathFinder.h"

namespace {

// GameLuaObject has a const and a non-const getGamePosition, so this picks the non-const one. The
// pointer leads into the object itself and is valid no longer than the object.
GamePosition* gamePositionOf(GameLuaObject* object) { return object->getGamePosition(); }
LuaRef luaObjOf(GameLuaObject* object) { return LuaRef{object->getLuaObj()}; }

// An object a script makes comes from the scripts' share of the objects' queue and holds its object on the script
// memory account.
GameLuaObject* createGameObject(const char* data) {
    // The map:: prefix matters: the bare name would call this very function again. The lambda
    // holds data by reference, so it may run only during this call.
    return luaScriptMemory::makeForScript(
        GameLuaObject::scriptShare(), "createGameObject", [&] { return map::createGameObject(data); },
        &map::removeGameObject);
}
Vec2 cellToPos(Vec2 cell) { return map::cellToPos(cell); }
// map::posToCell also has an overload that applies the camera; this one takes the point as already
// lying in the map.
Vec2 posToCell(Vec2 point) { return map::posToCell(point); }
Vec2 scaleCellToMap(Vec2 v) { return map::scaleCellToMap(v); }
bool isBaseCell(Vec2 cell, int32_t units) { return map::isBaseCell(cell, units); }
bool isCellOutOfSpace(Vec2 cell) { return map::isCellOutOfSpace(cell); }
// These are half the width and half the height of a cell's diamond: one step along x moves a point
// by (35.4717, -20.503145).
Vec2 getCellSizes() { return Vec2(map::kCellWidth, map::kCellHeight); }
Vec2 getMapSize() { return Vec2(static_cast<float>(map::kMapCells)); }
bool checkEstablishHereVec2(Vec2 corner, Vec2 size) { return map::checkEstablishHere(corner, size); }
// An n of 3 tests a 3 x 3 footprint. With 0 there are no cells to test, so the zone alone decides;
// a negative n is refused.
bool checkEstablishHere(Vec2 corner, int32_t n) {
    return map::checkEstablishHere(corner, Vec2(static_cast<float>(n)));
}
GameLuaObject* getObjectAt(Vec2 cell) {
    // Fractions are cut off, so (12.7, 5.2) asks for column 12, row 5.
    return pathFinder::getObjectAt(map::cellIndex(cell.x), map::cellIndex(cell.y));
}

}  // namespace

namespace scene_object_export {

// Scripts should call setSize before setPosition, because the corner is turned into a centre with
// the current size. At size 3, corner 10 gives centre 11; set at size 1 and enlarged to 3
// afterwards, the centre stays 10 and the corner becomes 9.
void exportPositionClass() {
    luaExportClass<GamePosition>({
        {"setSize", luaMethod<&GamePosition::setSize>},
        {"setPosFromCenter", luaMethod<&GamePosition::setPosFromCenter>},
        {"setPosition", luaMethod<&GamePosition::setPosition>},
        {"getPosition", luaMethod<&GamePosition::getPosition>},
        {"getPositionInPoints", luaMethod<&GamePosition::getPositionInPoints>},
        {"getCenterPosition", luaMethod<&GamePosition::getCenterPosition>},
        {"getCenterPositionInPoints", luaMethod<&GamePosition::getCenterPositionInPoints>},
        {"getSize", luaMethod<&GamePosition::getSize>},
        {"getZ", luaMethod<&GamePosition::getZ>},
        {"getRadius", luaMethod<&GamePosition::getRadius>},
    });
}

void exportObjectClass(std::initializer_list<luaL_Reg> factories) {
    std::vector<luaL_Reg> methods = {
        {"regEvent", luaMethod<&GameLuaObject::regEvent>},
        {"unregEvent", luaMethod<&GameLuaObject::unregEvent>},
        {"getLuaObj", luaMethod<&luaObjOf>},
        {"removeSelf", luaMethod<&GameLuaObject::removeSelf>},
        {"getGamePosition", luaMethod<&gamePositionOf>},
        {"setSize", luaMethod<&GameLuaObject::setSize>},
        {"setPosFromCenter", luaMethod<&GameLuaObject::setPosFromCenter>},
        {"setPosition", luaMethod<&GameLuaObject::setPosition>},
        {"getPosition", luaMethod<&GameLuaObject::getPosition>},
        {"getCenterPosition", luaMethod<&GameLuaObject::getCenterPosition>},
        {"getSize", luaMethod<&GameLuaObject::getSize>},
        {"getZ", luaMethod<&GameLuaObject::getZ>},
    };
    // The factories follow the common methods in the order the caller gave them.
    methods.insert(methods.end(), factories.begin(), factories.end());
    LuaClassExport& cls = luaClassExport<GameLuaObject>();
    for (const luaL_Reg& method : methods) cls.methods.addMethod(method.name, method.func);
    cls.methods.addMethod("__gc", luaGc<GameLuaObject>);
    // The class is appended only once its methods and its finalizer are in place.
    luaZevDetail::appendClass(cls);
}

// Names without map:: are the adapters above. Cells must be released by the partner of the call
// that filled them: the object pair resets walkability but not weight, and the weight pair resets
// weight but not walkability.
void exportMapFunctions() {
    luaExportFunctions({
        {"createGameObject", luaFunction<&createGameObject>},
        {"cellToPos", luaFunction<&cellToPos>},
        {"posToCell", luaFunction<&posToCell>},
        {"scaleCellToMap", luaFunction<&scaleCellToMap>},
        {"isBaseCell", luaFunction<&isBaseCell>},
        {"isCellOutOfSpace", luaFunction<&isCellOutOfSpace>},
        {"getCellSizes", luaFunction<&getCellSizes>},
        {"getMapSize", luaFunction<&getMapSize>},
        {"checkEstablishHereVec2", luaFunction<&checkEstablishHereVec2>},
        {"checkEstablishHere", luaFunction<&checkEstablishHere>},
        {"fillCellsWithObject", luaFunction<&map::fillCellsWithObject>},
        {"releaseCellsWithObject", luaFunction<&map::releaseCellsWithObject>},
        {"fillCellsWithWeight", luaFunction<&map::fillCellsWithWeight>},
        {"fillCellsWithObjectType", luaFunction<&map::fillCellsWithObjectType>},
        {"releaseCellsWithWeight", luaFunction<&map::releaseCellsWithWeight>},
        {"map_getObjectAt", luaFunction<&getObjectAt>},
        {"map_destroySprites", luaFunction<&map::destroySprites>},
        {"map_createSprites", luaFunction<&map::createSprites>},
    });
}

}  // namespace scene_object_export
