// The unit and technology tables: names, wire values, groups and every per-level accessor with its default,
// read from the sample documents and from replaced ones.

#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "tests/sources/gameAPI/logic/army_rig.h"

namespace star_base_test {
namespace {

using gameAPI::Building;

// Checks the unit and technology lookups against the loaded documents: names and wire numbers, the
// mapping to groups, the values per level and the answers given when data is missing. A lookup
// goes from a type and a zero-based level to the config, so the later tests change, replace or
// damage that config and ask again. The rig collects assertion texts and the tests take them
// between phases, which tells a silent default from a reported one. Expected texts stand in the
// order of the calls, so moving a failing lookup means moving its text as well.
class ArmyTablesTest : public ArmyTest {};

TEST_F(ArmyTablesTest, NamesWireValuesAndGroups) {
    struct NameCase {
        const char* name;
        int32_t type;
    };
    // The last entry gives its type as the bare number 7, so reordering the unit types in a way
    // that moves it fails here.
    for (const NameCase& c : {NameCase{"space_marine", units::utMarine}, NameCase{"heavy_robot", units::utHeavyRobot},
                              NameCase{"raider", units::utRider}, NameCase{"protoplasm_emitter", 7}}) {
        EXPECT_EQ(units::getUnitType(c.name), c.type) << c.name;
        EXPECT_STREQ(units::getUnitName(c.type), c.name);
    }
    EXPECT_EQ(units::toProto(units::utMarine), 1);
    EXPECT_EQ(units::fromProto(10), units::utHeavyRobot);
    EXPECT_EQ(units::getTargetTypeByName("air"), units::ttAir);
    EXPECT_EQ(units::getDamageTypeByName("splash"), units::dtSplash);
    EXPECT_EQ(units::getPriorityTargetTypeByName("favorite"), units::pttFavorite);
    for (const NameCase& c : {NameCase{"emp_strike", techs::ttEMPBlock}, NameCase{"rocket_strike", techs::ttAirStrike},
                              NameCase{"durty_bomb", techs::ttDurtyBomb}, NameCase{"hacking", techs::ttHacking}})
        EXPECT_EQ(techs::getTechType(c.name), c.type) << c.name;
    EXPECT_EQ(techs::fromProto(10), techs::ttHacking);
    EXPECT_EQ(techs::getTargetTypeByName("unit"), techs::ttUnits);
    EXPECT_EQ(techs::objectsGroupFromProto(1), techs::ogFlyUnits);
    // The key is compared letter for letter as it stands, so a change of its spelling in the code
    // alone fails here.
    EXPECT_STREQ(techs::getObjectsGroupName(techs::ogGroundUnits), "groud_units_rate");
    EXPECT_STREQ(techs::getObjectsGroupName(techs::ogWalls), "walls_rate");

    struct GroupCase {
        int32_t buildingType;
        int32_t group;
    };
    // Two different situations end in numObjectsGroups. The lab and the science facility are known
    // buildings without a group and answer it silently, as the empty assertion list below shows;
    // numBuildingTypes, asked further down, gets the same answer but is reported as unknown.
    for (const GroupCase& c : {GroupCase{Building::btHeadquarters, techs::ogHQ},
                               GroupCase{Building::btEnergyStorage, techs::ogStorages},
                               GroupCase{Building::btEnergyGenerator_am, techs::ogMinings},
                               GroupCase{Building::btPlasmaTower_am, techs::ogTowers},
                               GroupCase{Building::btWall, techs::ogWalls},
                               GroupCase{Building::btExperimentalLab, techs::numObjectsGroups},
                               GroupCase{Building::btScienceFacility, techs::numObjectsGroups},
                               GroupCase{Building::btHelicopterPlatform, techs::ogBuildings},
                               GroupCase{Building::btTechCenter, techs::ogBuildings}})
        EXPECT_EQ(techs::getBuildingObjectsGroup(c.buildingType), c.group) << c.buildingType;
    EXPECT_EQ(techs::getUnitObjectsGroup(units::utHelicopter), techs::ogFlyUnits);
    EXPECT_EQ(techs::getUnitObjectsGroup(units::utBuggy), techs::ogGroundUnits);
    EXPECT_EQ(techs::getUnitObjectsGroup(units::numUnitTypes), techs::numObjectsGroups) << "no assertion";
    // The bound is inclusive because the maximum level is the last index and not the number of
    // entries.
    for (int32_t type = 0; type < techs::numTechTypes; ++type)
        for (int32_t level = 0; level <= techs::getTechMaxLevel(type); ++level)
            EXPECT_EQ(techs::getTechResearcher(type, level), Building::btTechCenter);
    EXPECT_TRUE(asserts.take().empty());

    EXPECT_EQ(units::getUnitType(""), units::numUnitTypes);
    EXPECT_EQ(units::getUnitType(nullptr), units::numUnitTypes);
    EXPECT_EQ(techs::getTechType("missile"), techs::numTechTypes);
    EXPECT_EQ(units::getTargetTypeByName("water"), 3);
    EXPECT_EQ(techs::getBuildingObjectsGroup(Building::numBuildingTypes), techs::numObjectsGroups);
    EXPECT_STREQ(units::getUnitName(units::numUnitTypes), "");
    // Six failing lookups give six texts in call order. A null name is treated like an unknown
    // one, with the same answer and the same text.
    EXPECT_EQ(asserts.take(), (Texts{"!\"Unknown unit type name!\"", "!\"Unknown unit type name!\"",
                                     "!\"Unknown tech type name!\"", "!\"Unknown target type name!\"",
                                     "!\"Unknown building :(\"", "unitType < numUnitTypes"}));
}

TEST_F(ArmyTablesTest, LevelAccessorsReadTheDocumentAndItsDefaults) {
    // Times come back in seconds: 2 * 60 + 30 = 150.
    EXPECT_EQ(units::getUnitProductionTime(units::utLightRobot, 0), 150.0f) << "2m 30s";
    EXPECT_EQ(units::getUnitResourceType(units::utMarine, 1), gameAPI::resources::rtEnergy);
    EXPECT_EQ(units::getUnitDPS(units::utHeavyRobot, 0), 120);
    EXPECT_EQ(units::getUnitTargetType(units::utHelicopter, 2), units::ttAll);
    EXPECT_EQ(units::getUnitPriorityTargetType(units::utRider, 0), units::pttFavorite);
    EXPECT_TRUE(units::getUnitShootOverWall(units::utGrenadier, 1));
    EXPECT_EQ(units::getUnitFavoriteTarget(units::utRoboMine, 0), Building::bgTower);
    // A missing favourite target comes back as numBuildingGroups, which is no group at all, so a
    // caller has to compare with it before using the answer.
    EXPECT_EQ(units::getUnitFavoriteTarget(units::utMarine, 0), Building::numBuildingGroups) << "absent: no assertion";
    EXPECT_EQ(units::getUnitFavoriteTargetDamageCoef(units::utMarine, 0), 1.0f);
    EXPECT_EQ(units::getUnitResearcher(units::utMarine, 0), Building::btAcademy) << "absent key";
    EXPECT_EQ(units::getUnitResearcher(units::utBuggy, 0), Building::btMachineShop);
    EXPECT_EQ(units::getUnitResearchTime(units::utMarine, 1), 2 * 3600);
    EXPECT_EQ(units::getInfo_unitMaxLevel(units::utMarine), 4);
    EXPECT_EQ(techs::getTechProductionTime(techs::ttAirStrike, 1), 30.0f);
    EXPECT_EQ(techs::getTechDamage(techs::ttAirStrike, 0), 500.0f);
    EXPECT_EQ(techs::getTechRange(techs::ttNanoHeal, 0), 4.0f);
    EXPECT_EQ(techs::getTechTarget(techs::ttEMPBlock, 0), techs::ttBase);
    // A rate of 1.0 stands for "no change" at two depths: the rates exist but do not name the
    // group, or the level has no rates.
    EXPECT_EQ(techs::getTechGroupRate(techs::ttAirStrike, 0, techs::ogTowers), 1.5f);
    EXPECT_EQ(techs::getTechGroupRate(techs::ttAirStrike, 0, techs::ogFlyUnits), 1.0f) << "group not named";
    EXPECT_EQ(techs::getTechGroupRate(techs::ttFury, 0, techs::ogTowers), 1.0f) << "no rates at all";
    EXPECT_EQ(techs::getTechMaxLevel(techs::ttHacking), 3);
    EXPECT_TRUE(asserts.take().empty());

    // One past the last level: every key answers its default, the researcher the academy.
    const int32_t past = units::getInfo_unitMaxLevel(units::utMarine) + 1;
    EXPECT_EQ(units::getUnitProductionTime(units::utMarine, past), 0.0f);
    EXPECT_EQ(units::getUnitResourceCount(units::utMarine, past), 0);
    EXPECT_EQ(units::getUnitHealth(units::utMarine, past), 0);
    EXPECT_EQ(units::getUnitRange(units::utMarine, past), 0.0f);
    EXPECT_FALSE(units::getUnitShootOverWall(units::utMarine, past));
    EXPECT_EQ(units::getUnitFavoriteTargetDamageCoef(units::utMarine, past), 1.0f);
    EXPECT_EQ(units::getUnitResearcher(units::utMarine, past), Building::btAcademy);
    EXPECT_EQ(units::getUnitResearchCost(units::utMarine, past), 0);
    EXPECT_EQ(techs::getTechDuration(techs::ttFury, 9), 0.0f);
    // Eight marine lookups at level 5 (maximum 4, plus one) and one fury lookup at level 9. A
    // missing level is reported once per lookup, whereas a missing key inside an existing level,
    // as checked above, is silent.
    EXPECT_EQ(asserts.take(), Texts(9, "attr.isValid()"));
}

TEST_F(ArmyTablesTest, AReplacedDocumentIsSeenByTheNextCall) {
    EXPECT_EQ(units::getUnitDPS(units::utMarine, 1), 12);
    // Changes a single key in the loaded document, 12 to 77. The next lookup has to read the
    // document again; an accessor that kept the first value would still answer 12.
    setLevelValue(ctUnits, "space_marine", 1, "dps", 77);
    EXPECT_EQ(units::getUnitDPS(units::utMarine, 1), 77);
    // Replaces the whole document. One array entry makes the maximum level 1 - 1 = 0, and the
    // types left out answer -1 with an assertion.
    setDocument(ctUnits, "<key>space_marine</key><array><dict><key>dps</key><integer>3</integer></dict></array>");
    EXPECT_EQ(units::getUnitDPS(units::utMarine, 0), 3);
    EXPECT_EQ(units::getInfo_unitMaxLevel(units::utMarine), 0);
    EXPECT_EQ(units::getInfo_unitMaxLevel(units::utGrenadier), -1) << "a type missing from the document";
    EXPECT_EQ(asserts.take(), (Texts{"attr.isValid() && attr.getNumElems() > 0"}));
    setDocument(ctTechnologies, "<key>fury</key><array><dict><key>radius</key><real>9.5</real></dict></array>");
    EXPECT_EQ(techs::getTechRange(techs::ttFury, 0), 9.5f);
}

// A damaged local document is reported once by its loading; its lookups then answer the defaults with no assertion.
TEST_F(ArmyTablesTest, AGarbageDocumentIsReportedOnceAndReadsAsEmpty) {
    // The length is passed explicitly because the text starts with a zero byte, at which a plain C
    // string would end. The count is 1 + 1 + 7 + 1 + 6 = 16.
    writeFile(file::stData, "configs/logic/units.plist", std::string("\x00\x17garbage\xff<dict>", 16));
    logCapture.start();
    // The capture has to be running before this restart, since init is what reads the file again
    // and logs the parse error.
    config::shutdown();
    config::init();
    EXPECT_NE(logCapture.take().find("Fail to parse config 'units'"), std::string::npos);
    // The answer is -1 as for a type missing from a readable document, but here without an
    // assertion.
    EXPECT_EQ(units::getInfo_unitMaxLevel(units::utMarine), -1);
    EXPECT_EQ(units::getUnitDPS(units::utMarine, 0), 0);
    EXPECT_EQ(units::getUnitProductionTime(units::utMarine, 0), 0.0f);
    EXPECT_EQ(units::getUnitResearcher(units::utMarine, 0), Building::btAcademy);
    EXPECT_TRUE(asserts.take().empty());
}

}  // namespace
}  // namespace star_base_test
