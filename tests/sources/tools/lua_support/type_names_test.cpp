// The type-name and info functions from a real script state: names both ways with their fallbacks, protocol
// values, the reference missions and the hero pad's detection radius; their names in registration order.

#include <string>
#include <vector>

#include "tests/sources/tools/lua_support/game_script_rig.h"
#include "tests/support/export_reference.h"

namespace {

using TypeNamesTest = GameScriptTest;
using Texts = std::vector<std::string>;

// Evaluates Lua expressions in a live script state and compares the text that comes back, together
// with the assertions raised on the way, so a bad argument is held to both its fallback value and
// its complaint. The table tests go row by row and empty the recorded assertions after each
// expression. The last test first replaces the unit and building documents, because the levels and
// the radius are read from them.
TEST_F(TypeNamesTest, TheFunctionsComeInTheirOrder) {
    const Texts names = support::referenceNames("type_names");
    EXPECT_EQ(game_script::runOf(luaZev::getFuncsList(), names), names);
    const Texts heroPad = support::referenceNames("heroPad_");
    EXPECT_EQ(game_script::runOf(luaZev::getFuncsList(), heroPad), heroPad);
}

TEST_F(TypeNamesTest, KindsAndNamesWithTheirFallbacks) {
    // Both sides are compared as text: `value` is what eval returns, and `asserted` is the exact
    // list of assertion messages, where an empty list means that none may be raised.
    struct Row {
        const char* expression;
        const char* value;
        Texts asserted;
    };
    // Names are case-sensitive: 'Space_marine' gives 10, one past the last valid type 9, and
    // getUnitTypeName(10) refuses that value in turn. Negative types fail the same upper-bound
    // check as large ones. A protocol value is the type plus one, even when the type is refused:
    // 12 gives 13, and 2^31 - 1 gives 2147483648, so the sum must not wrap at 32 bits.
    const Row rows[] = {
        {"getUnitTypeByName('space_marine')", "0", {}},
        {"getUnitTypeByName('Space_marine')", "10", {"!\"Unknown unit type name!\""}},
        {"getUnitTypeByName('heavy_robot')", "9", {}},
        {"getUnitTypeName(4)", "robomine", {}},
        {"getUnitTypeName(10)", "", {"unitType < numUnitTypes"}},
        {"getUnitTypeName(-1)", "", {"unitType < numUnitTypes"}},
        {"getHeroTypeName(2)", "healer", {}},
        {"getHeroTypeName(3)", "", {"type < HeroType::NUM"}},
        {"getHeroTypeByName('healer')", "2", {}},
        {"getHeroTypeByName('mage')", "3", {"!\"Unknown heroes type name!\""}},
        {"getTechTypeName(8)", "durty_bomb", {}},
        {"getTechTypeName(10)", "", {"techType < numTechTypes"}},
        {"getProtoUnitTypeByUnitType(0)", "1", {}},
        {"getProtoUnitTypeByUnitType(12)", "13", {"unitType < numUnitTypes"}},
        {"getProtoBuildingTypeByBuildingType(Building.btHeroPad)", "36", {}},
        {"getProtoBuildingTypeByBuildingType(40)", "41", {"buildingType < numBuildingTypes"}},
        {"getProtoUnitTypeByUnitType(2^31 - 1)", "2147483648", {"unitType < numUnitTypes"}},
        {"getProtoBuildingTypeByBuildingType(2^31 - 1)", "2147483648", {"buildingType < numBuildingTypes"}},
        {"getProtoBuildingTypeByBuildingType(-2^31)", "-2147483647", {"buildingType < numBuildingTypes"}},
        {"getInfo_getReferenceNumMissions()", "50", {}},
        {"getInfo_getReferenceMissionName(0)", "singleplayer01", {}},
        {"getInfo_getReferenceMissionName(49)", "singleplayer50", {}},
        {"getInfo_getReferenceMissionName(50)", "", {"index >= 0 && index < getInfo_getReferenceNumMissions()"}},
        {"getInfo_getReferenceMissionName(-1)", "", {"index >= 0 && index < getInfo_getReferenceNumMissions()"}},
        {"getInfo_getReferenceNumTutorialMissions()", "1", {}},
        {"getInfo_getReferenceTutorialMissionName(0)", "tutorial01", {}},
        {"getInfo_getReferenceTutorialMissionName(1)", "", {"index >= 0 && index < getInfo_getReferenceNumMissions()"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(eval(row.expression), row.value) << row.expression;
        // Taking the messages also clears them, so a refused row leaves nothing behind for the
        // next one.
        EXPECT_EQ(asserts.take(), row.asserted) << row.expression;
    }
}

TEST_F(TypeNamesTest, LevelsAndRadiusComeFromTheDocuments) {
    // Each dict is one level counted from 0, so three dicts make 2 the highest level. Of the hero
    // pad's two levels only level 1 carries a radius.
    star_base_test::setDocument(ctUnits, "<key>buggy</key><array><dict/><dict/><dict/></array>");
    star_base_test::setDocument(ctBuildings, "<key>hero_pad</key><array><dict/><dict><key>detection_radius</key>"
                                             "<real>12.5</real></dict></array>");
    struct Row {
        const char* expression;
        const char* value;
        size_t numAsserts;
    };
    // Unit type 0 has no entry in the document and falls to -1 with one assertion. The radius
    // falls back to 50 both ways: level 0 exists without the key and asserts once, while level 5
    // lies outside the array and asserts twice.
    const Row rows[] = {
        {"getInfo_unitMaxLevel(6)", "2", 0},
        {"getInfo_unitMaxLevel(0)", "-1", 1},
        {"heroPad_getdetectionRadius(1)", "12.5", 0},
        {"heroPad_getdetectionRadius(0)", "50", 1},
        {"heroPad_getdetectionRadius(5)", "50", 2},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(eval(row.expression), row.value) << row.expression;
        EXPECT_EQ(asserts.take().size(), row.numAsserts) << row.expression;
    }
}

}  // namespace
