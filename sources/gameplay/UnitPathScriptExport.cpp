/*
 * Puts path following and the path finder's grid questions within reach of the scripts. createPath
 * makes a follower, the methods of class Path send it somewhere and read its state, and destroy
 * ends it. Small local functions adapt argument order, strings or return types where needed; other
 * entries bind the native function directly. The method table offers the goto calls but neither
 * update() nor retry(), so a script that uses it asks for a path and does not advance it.
 */
#include "sources/gameplay/UnitPathScriptExport.h"

#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"
#include "sources/gameplay/pathfinder/pathFinder.h"

namespace {

// A follower the script made holds its size on the script memory account; refused, it ends at once.
UnitPath* createPath(Vec2 position, float speed, int32_t attackRange, int32_t walkerType, GameLuaObject* owner) {
    // The script gives the speed second and the owner last, while the constructor wants the owner
    // before the speed, so a change to either list has to be matched here.
    return luaScriptMemory::chargeMade(new UnitPath(position, attackRange, walkerType, owner, speed), sizeof(UnitPath),
                                       "createPath", [](UnitPath* path) { path->destroy(); });
}

Vec2 getClosestBuildingPointToTarget(GameLuaObject* object, Vec2 point) {
    return pathFinder::getClosestBuildingPointToTarget(object, point);
}
// Answers a copy, so a position the script keeps does not change with the follower's next
// update().
Vec2 getPosition(UnitPath* path) { return path->getPosition(); }
void destroy(UnitPath* path) { path->destroy(); }
// The string is held by value and lives until the call returns, as the pointer from c_str() needs;
// an empty name changes nothing.
void updateWayProgressionCoef(UnitPath* path, std::string name) { path->updateWayProgressionCoef(name.c_str()); }

LuaRef findClosestWallOnAttackLines(Vec2 point, bool minusY, bool plusY, bool minusX, bool plusX) {
    return LuaRef{pathFinder::findClosestWallOnAttackLines(point, minusY, plusY, minusX, plusX)};
}
bool buildingInRange(GameLuaObject* object, Vec2 point, float range, bool overWalls) {
    // Scripts give the range before the wall flag and the path finder takes them the other way
    // round. A bool and a float convert into each other silently, so a swap here would still
    // compile.
    return pathFinder::buildingInRange(object, point, overWalls, range);
}

}  // namespace

namespace unit_path_export {

void exportAll() {
    // The values a script can give as walkerType to createPath and setWalkerType; the follower
    // passes the number to its searches unchanged.
    luaExportConstants("pathFinder", {
                                         {"kDefaulWalker", pathFinder::kDefaulWalker},
                                         {"kFlyWalker", pathFinder::kFlyWalker},
                                         {"kCivilianWalker", pathFinder::kCivilianWalker},
                                         {"kRoboMineWalker", pathFinder::kRoboMineWalker},
                                         {"kHero", pathFinder::kHero},
                                         {"kHeroDefencer", pathFinder::kHeroDefencer},
                                     });
    // The keys are the names scripts look up, so renaming one breaks the scripts that use it.
    luaExportClass<UnitPath>({
        {"getPosition", luaMethod<&getPosition>},
        {"gotoPos", luaMethod<&UnitPath::gotoPos>},
        {"setIsAfterBattle", luaMethod<&UnitPath::setIsAfterBattle>},
        {"gotoTarget", luaMethod<&UnitPath::gotoTarget>},
        {"getAngle", luaMethod<&UnitPath::getAngle>},
        {"setAngle", luaMethod<&UnitPath::setAngle>},
        {"getAngleDegrees", luaMethod<&UnitPath::getAngleDegrees>},
        {"setPosition", luaMethod<&UnitPath::setPosition>},
        {"setSpeed", luaMethod<&UnitPath::setSpeed>},
        {"setDPS", luaMethod<&UnitPath::setDPS>},
        {"setWallTargetsNumAt", luaMethod<&UnitPath::setWallTargetsNumAt>},
        {"setWayProgressionCoef", luaMethod<&UnitPath::setWayProgressionCoef>},
        {"setAttackRange", luaMethod<&UnitPath::setAttackRange>},
        {"setShootOverWall", luaMethod<&UnitPath::setShootOverWall>},
        {"doesShootOverWall", luaMethod<&UnitPath::doesShootOverWall>},
        {"setBypassWallsPriority", luaMethod<&UnitPath::setBypassWallsPriority>},
        {"setWalkerType", luaMethod<&UnitPath::setWalkerType>},
        {"getDir", luaMethod<&UnitPath::getDir>},
        {"isFinished", luaMethod<&UnitPath::isFinished>},
        {"getObstacle", luaMethod<&UnitPath::getObstacle>},
        {"getResult", luaMethod<&UnitPath::getResult>},
        {"meetsAnObstacle", luaMethod<&UnitPath::meetsAnObstacle>},
        {"destroy", luaMethod<&destroy>},
        {"setUnitID", luaMethod<&UnitPath::setUnitID>},
        {"updateWayProgressionCoef", luaMethod<&updateWayProgressionCoef>},
    });
    luaExportFunctions({
        {"createPath", luaFunction<&createPath>},
        {"getClosestBuildingPointToTarget", luaFunction<&getClosestBuildingPointToTarget>},
        {"pathFinder_getObjectAt", luaFunction<&pathFinder::getObjectAt>},
        {"pathFinder_isCellAttackable", luaFunction<&pathFinder::isCellAttackable>},
        {"pathFinder_findClosestWallOnAttackLines", luaFunction<&findClosestWallOnAttackLines>},
        {"buildingInRange", luaFunction<&buildingInRange>},
    });
}

}  // namespace unit_path_export
