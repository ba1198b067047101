// The scene's script names, in their registration order, against the reference lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameplay/UnitPathScriptExport.h"
#include "sources/gameplay/game/gameExport.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"

namespace {

// Copies a class's method names in registration order. They become std::string so that the vectors
// compare by text and not by pointer, and a name registered twice would appear twice.
std::vector<std::string> methodsOf(const LuaClassExport& cls) {
    std::vector<std::string> names;
    for (int i = 0; i < cls.methods.getNumRegs(); ++i) names.push_back(cls.methods.getRegs()[i].name);
    return names;
}

// The entries of a list whose names are among `names`, in list order.
std::vector<std::string> among(const LuaRegList& list, const std::vector<std::string>& names) {
    // The result follows the list's order, not that of the wanted names, which is what lets the
    // test check order. With a list a, x, b and wanted names b, a, it returns a, b, which differs
    // from what was wanted. Missing names shorten the result, duplicates lengthen it, and
    // unrelated entries such as x are passed over.
    std::vector<std::string> found;
    for (int i = 0; i < list.size(); ++i) {
        const std::string name = list[i].name;
        if (std::find(names.begin(), names.end(), name) != names.end()) found.push_back(name);
    }
    return found;
}

// Class methods are compared whole, so a method added, dropped or moved must be matched here. The
// shared class, function and enum lists are filtered through among first, so other registrations
// between these names do no harm.
TEST(SceneExportTest, TheSceneNamesComeInTheirOrder) {
    // Fills the export lists read below. No script state is created in this test, as the lists can
    // be examined without one.
    game_export::registerAll();
    const std::vector<std::string> position = {"setSize",     "setPosFromCenter",
                                               "setPosition", "getPosition",
                                               "getPositionInPoints", "getCenterPosition",
                                               "getCenterPositionInPoints", "getSize",
                                               "getZ",        "getRadius",
                                               "__gc"};
    EXPECT_EQ(methodsOf(luaClassExport<GamePosition>()), position);
    // The logic factories come with their logics, between getZ and __gc.
    const std::vector<std::string> object = {"regEvent",    "unregEvent",        "getLuaObj",   "removeSelf",
                                             "getGamePosition", "setSize",       "setPosFromCenter",
                                             "setPosition", "getPosition",       "getCenterPosition",
                                             "getSize",     "getZ",
                                             "createDronUpdateLogic", "createUnitUpdateLogic",
                                             "createHeroUpdateLogic", "createBuildingUpdateLogic",
                                             "createTimedEventsUpdater", "createGatlingUpdateLogic",
                                             "createPlasmaUpdateLogic", "createTeslaUpdateLogic",
                                             "createRocketLauncherUpdateLogic", "createMultiRocketUpdateLogic",
                                             "createAntiAirUpdateLogic", "createKineticArmorUpdateLogic",
                                             "createAirStrikeUpdateLogic", "createEarthquakeUpdateLogic",
                                             "createFuryUpdateLogic", "createEmpStrikeUpdateLogic",
                                             "createNanoHealUpdateLogic", "createTeleportUpdateLogic",
                                             "createEnergyShieldUpdateLogic", "createDurtyBombUpdateLogic",
                                             "createHackingUpdateLogic", "__gc"};
    // Comparing the full list also pins __gc, the metamethod Lua calls when it collects a
    // userdata, to the last place, after the logic factories.
    EXPECT_EQ(methodsOf(luaClassExport<GameLuaObject>()), object);
    const std::vector<std::string> path = {
        "getPosition",      "gotoPos",          "setIsAfterBattle",      "gotoTarget",        "getAngle",
        "setAngle",         "getAngleDegrees",  "setPosition",           "setSpeed",          "setDPS",
        "setWallTargetsNumAt", "setWayProgressionCoef", "setAttackRange", "setShootOverWall", "doesShootOverWall",
        "setBypassWallsPriority", "setWalkerType", "getDir",             "isFinished",        "getObstacle",
        "getResult",        "meetsAnObstacle",  "destroy",               "setUnitID",         "updateWayProgressionCoef",
        "__gc"};
    EXPECT_EQ(methodsOf(luaClassExport<UnitPath>()), path);
    // UnitPath is registered under the script name "Path", so the C++ type name would not be found
    // in the list.
    const std::vector<std::string> classes = {"GamePosition", "GameLuaObject", "Path"};
    // The wanted names serve as both filter and expected result, so equality means each is present
    // exactly once and in this order.
    EXPECT_EQ(among(luaZev::getClassesList(), classes), classes);
    const std::vector<std::string> functions = {
        "createGameObject", "cellToPos", "posToCell", "scaleCellToMap", "isBaseCell", "isCellOutOfSpace",
        "getCellSizes", "getMapSize", "checkEstablishHereVec2", "checkEstablishHere", "fillCellsWithObject",
        "releaseCellsWithObject", "fillCellsWithWeight", "fillCellsWithObjectType", "releaseCellsWithWeight",
        "map_getObjectAt", "map_destroySprites", "map_createSprites", "createPath",
        "getClosestBuildingPointToTarget", "pathFinder_getObjectAt", "pathFinder_isCellAttackable",
        "pathFinder_findClosestWallOnAttackLines", "buildingInRange"};
    EXPECT_EQ(among(luaZev::getFuncsList(), functions), functions);
    // Names are matched letter for letter, so kDefaulWalker has to keep this spelling here and in
    // the registration alike. Only names and order are checked, not the values behind them.
    const std::vector<std::string> walkers = {"kDefaulWalker", "kFlyWalker", "kCivilianWalker",
                                              "kRoboMineWalker", "kHero", "kHeroDefencer"};
    EXPECT_EQ(among(luaZev::getEnumsList(), walkers), walkers);
}

}  // namespace
