// The concrete building classes: their names in the interface's order, objects accepted only by their own class,
// and their own rows reaching the star base from scripts.

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/protocol/proto/heroes.pb.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "sources/tools/lua_support/building_classes/BuildingClassesScriptExport.h"
#include "tests/sources/tools/lua_support/game_script_rig.h"
#include "tests/support/export_reference.h"
#include "tests/support/log_capture.h"

namespace {

namespace builder = support::profile_builder;
using game_logic::profile_data::ProfileData;
using gameAPI::Building;
using gameAPI::StarBase;
using star_base_test::actionNames;
using star_base_test::takeActions;
using Texts = std::vector<std::string>;

// Checks the building classes as scripts see them: a test loads a profile answer, puts one
// building into a Lua global under its class's metatable, evaluates script expressions and
// compares the answers as text. Side effects are checked next to the answers: the actions meant
// for the server through takeActions, and the assertions raised on the way through asserts. Both
// pile up until taken, so a test takes them before the step it wants to judge. Documents with
// level data are set before the base is loaded or the static row is called.
class BuildingClassesTest : public GameScriptTest {
protected:
    // Pushes a building as its class and stores it as a global.
    template <class T>
    static void setGlobal(const char* name, Building* building) {
        // The cast is unchecked and the metatable comes from T alone, so the caller must name the
        // building's real class. A wrong T would give scripts an object that passes as a class it
        // is not.
        luaPushObject(L(), static_cast<T*>(building), LuaClassTraits<T>::info.metatable);
        lua_setglobal(L(), name);
    }
    // An own base whose level-1 headquarters holds hqTitan of its 4000, with a titan mine (UID 30) holding mined.
    StarBase* loadWithMine(uint32_t hqTitan, uint32_t mined) {
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        // The first build of the answer is the headquarters, which the lookup of UID 1 below
        // relies on.
        builder::addStored(answer.mutable_star_base()->mutable_builds(0), game_logic::resources::TITAN, hqTitan);
        builder::addStored(builder::addBuild(answer, Building::btTitanMine, 30, 1, 30, 10),
                           game_logic::resources::TITAN, mined);
        StarBase* base = load(answer);
        // Drops the actions the load itself produced, so that a later takeActions returns only
        // what the test caused.
        takeActions();
        setGlobal<gameAPI::Headquarters>("hq", base->getBuildingByUID(1));
        setGlobal<gameAPI::TitanMine>("mine", base->getBuildingByUID(30));
        return base;
    }
};

// Pins the script interface against the reference lists, both the order of the classes and the
// method names within each class. A renamed, missing or moved row fails here.
TEST_F(BuildingClassesTest, EachClassHasItsRowsInOrder) {
    const Texts classes = {"Headquarters", "DronPod", "TitanMine", "EnergyGenerator", "TitanStorage", "EnergyStorage",
                           "CommandCenter", "HeroPad", "TechCenter", "StarPort", "Academy", "HeavyVehicleFactory",
                           "GattlingTower", "RocketLauncher", "AntiAircraftTower", "PlasmaTower", "MachineShop",
                           "TeslaTower", "MultiRocket", "Wall", "WallsHelper", "ShellSquadron", "AtomicCavalry",
                           "TechForceZeta", "BaseTotem", "AmplifyingTower", "HelicopterPlatform", "CorporateHQ"};
    EXPECT_EQ(game_script::runOf(luaZev::getClassesList(), classes), classes);
    for (const std::string& cls : classes) {
        const Texts reference = support::referenceNames(cls);
        EXPECT_EQ(game_script::methodsOf(cls), reference) << cls;
        // These two are held to their own reference list only; the check for the leading shared
        // rows does not apply to them.
        if (cls == "WallsHelper" || cls == "BaseTotem") continue;
        const Texts shared = support::referenceNames("Building");
        // Building's list has other rows before the shared ones, so the shared run is located by
        // its first name, makeDamage, and is kNumSharedRows long.
        const auto first = std::find(shared.begin(), shared.end(), "makeDamage");
        // Has to stop the test: the comparison below steps forward from this iterator, which must
        // not be the end of the list.
        ASSERT_NE(first, shared.end());
        EXPECT_EQ(Texts(reference.begin(), reference.begin() + building_export::kNumSharedRows), Texts(first, first + building_export::kNumSharedRows))
            << cls << ": the shared rows come first, as Building lists them";
    }
}

// Capacity is a good probe because Headquarters and TitanMine both answer it: 4000 and 1000 show
// that each object reaches its own row, and the crossed calls show that a shared method name is
// not enough to be accepted.
TEST_F(BuildingClassesTest, AnObjectIsAcceptedOnlyByItsOwnClass) {
    loadWithMine(0, 0);
    EXPECT_EQ(eval("hq:getCapacity()"), "4000");
    EXPECT_EQ(eval("mine:getCapacity()"), "1000");
    // The dot call passes the object explicitly as self, so one class's function meets another
    // class's object. A colon call would pick the function from the object's own metatable and
    // never cross over.
    for (const char* call : {"TitanStorage.getCapacity(hq)", "Headquarters.getCapacity(mine)",
                             "EnergyGenerator.getRPH(mine)"}) {
        // A nonzero result means the chunk raised an error. Lua leaves the message on the stack,
        // and the pop below removes it so that the stack does not grow with each call.
        EXPECT_NE(luaL_dostring(L(), call), 0) << call;
        lua_pop(L(), 1);
    }
    // A wrong object raises an error, but the class table itself as self is answered with nil.
    EXPECT_EQ(eval("Headquarters.getCapacity(Headquarters)"), "nil") << "the class table is no object";
    // The shared rows of Building itself take Building objects only.
    lua_pushcfunction(L(), building_export::sharedRows<gameAPI::Building>()[2].func);
    lua_setglobal(L(), "buildingGetLevel");
    // The same query succeeds through the row made for Headquarters and fails through the one made
    // for Building, even though a headquarters is a Building in C++. The pcall returns false and a
    // message, and tostring keeps just the false.
    EXPECT_EQ(eval("hq:getLevel() .. ' ' .. tostring(pcall(buildingGetLevel, hq))"), "1 false");
}

// The rows form one story and depend on their order, since each call works on the amounts the
// previous ones left: the headquarters starts with 3800 of 4000 and the mine with 500.
TEST_F(BuildingClassesTest, StorageRowsFromScripts) {
    StarBase* base = loadWithMine(3800, 500);
    struct Row {
        const char* expression;
        const char* value;
        Texts asserted;
    };
    // Taking 4000 from 3800 is refused whole and leaves 3800. Collecting moves only the free 200,
    // giving 4000 in the headquarters and 300 left in the mine, so the next collection finds no
    // room. After -1000 leaves 3000, adding 5000 still answers true but stops at the capacity of
    // 4000.
    const Row rows[] = {
        {"hq:canStoreResource(resources.rtEnergy)", "true", {}},
        {"hq:canStoreResource(resources.rtAntimatter)", "false", {}},
        {"hq:getResource(resources.rtAntimatter)", "-1", {}},
        {"hq:getFreeSpace(resources.rtTitan)", "200", {}},
        {"hq:getFreeSpace(resources.rtAntimatter)", "-1", {"canStoreResource(resourceType)"}},
        {"hq:addResource(resources.rtTitan, -4000)", "false", {}},
        {"hq:getResource(resources.rtTitan)", "3800", {}},
        {"hq:canDecreaseLevel()", "false", {}},
        {"mine:getResourceType()", "0", {}},
        {"mine:getCollected()", "500", {}},
        {"mine:collectResources()", "true", {}},
        {"hq:getResource(resources.rtTitan)", "4000", {}},
        {"mine:getCollected()", "300", {}},
        {"mine:collectResources()", "false", {}},
        {"hq:addResource(resources.rtTitan, -1000)", "true", {}},
        {"hq:addResource(resources.rtTitan, 5000)", "true", {}},
        {"hq:getResource(resources.rtTitan)", "4000", {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(eval(row.expression), row.value) << row.expression;
        // Taken after every row, so an assertion is charged to the expression that raised it. Only
        // the free space of a resource the building cannot store asserts; asking for its amount
        // gives -1 quietly.
        EXPECT_EQ(asserts.take(), row.asserted) << row.expression;
    }
    const std::vector<star_base_test::SentAction> actions = takeActions();
    ASSERT_EQ(actionNames(actions), Texts{"mine_collect_resources"}) << "one collection sent, the full one refused";
    // Guards the access to args[2] below.
    ASSERT_EQ(actions[0].args.size(), 3u);
    EXPECT_EQ(actions[0].args[2].name(), "value");
    // The server is told the amount actually moved, 200, and not the 500 the mine held.
    EXPECT_FLOAT_EQ(actions[0].args[2].float_value(), 200.0f);
    // The base's total leaves out the 300 still lying in the mine.
    EXPECT_EQ(base->getResource(gameAPI::resources::rtTitan), 4000);
}

// A second boost while the first one runs must be refused without a second payment or a second
// action.
TEST_F(BuildingClassesTest, AMineIsBoostedOnce) {
    // Sets the boost's length for level 1, the level of the mine loaded next; the text "10s" comes
    // back below as 10 seconds remaining.
    star_base_test::setLevelText(ctProductionBoosts, "titan_mine", 1, "time", "10s");
    StarBase* base = loadWithMine(0, 0);
    EXPECT_EQ(eval("mine:isBoostAvailable() and mine:canBoost()"), "true");
    EXPECT_EQ(eval("mine:boost()"), "true");
    EXPECT_EQ(eval("mine:boost()"), "false");
    // The refused boost raises this assertion. Taking it here lets the last check of the test
    // prove that the queries after it assert nothing.
    EXPECT_EQ(asserts.take(), Texts{"can"});
    EXPECT_EQ(eval("tostring(mine:isBoosting()) .. ' ' .. mine:getBoostTimeRemained() .. ' ' .. mine:getBoostMiningCoef()"),
              "true 10 2");
    EXPECT_EQ(actionNames(takeActions()), Texts{"enable_boost"});
    EXPECT_EQ(base->getCrystals(), 1190) << "paid once";
    EXPECT_EQ(asserts.take(), Texts{});
}

// The loot on offer is a share of what is stored: 20 percent of 1000 titan is 200. Once the
// storage is destroyed it drops to 0, while a resource the storage cannot hold answers -1 and
// asserts.
TEST_F(BuildingClassesTest, ADestroyedStorageOffersNoLoot) {
    ProfileData answer = builder::answerForMode(gameAPI::modeAttack);
    builder::addStored(builder::addBuild(answer, Building::btTitanStorage, 20, 2, 10, 10), game_logic::resources::TITAN,
                       1000);
    answer.mutable_attack_mode_data()->mutable_grab_resource_percent()->set_storage_percent(20);
    StarBase* base = load(answer);
    auto* storage = static_cast<gameAPI::BaseStorage*>(base->getBuildingByUID(20));
    // The battle status is set before the storage prepares for the attack, and the loot is asked
    // for only after both.
    base->getAttackInfo().setStatus(gameAPI::AttackInfo::sBattle);
    storage->onAttackPrepare();
    setGlobal<gameAPI::TitanStorage>("storage", storage);
    EXPECT_EQ(eval("storage:getResourceAvailableForLoot(resources.rtTitan)"), "200");
    // Damage equal to the full health destroys the storage in one blow. The test stops if that
    // fails, as the answers below are about a destroyed building.
    ASSERT_TRUE(storage->applyDamage(storage->getMaxHealth()));
    EXPECT_EQ(eval("storage:getResourceAvailableForLoot(resources.rtTitan)"), "0");
    EXPECT_EQ(eval("storage:getResourceAvailableForLoot(resources.rtEnergy)"), "-1");
    EXPECT_EQ(asserts.take(), Texts{"canStore"});
}

// Reinforcements are grouped by unit type together with level: 2 and 3 marines of level 1 merge
// into one group of 5, and a single marine of level 2 opens a second group.
TEST_F(BuildingClassesTest, TheCorporationHeadquartersGroupsByTypeAndLevel) {
    // The array is indexed by level, with entry 0 standing before level 1, so the level-1 building
    // below has a capacity of 20.
    star_base_test::setDocument(ctCorporateHQ,
                                "<key>corporate_hq</key><array><dict><key>reinf_capacity</key><integer>0</integer>"
                                "</dict><dict><key>reinf_capacity</key><integer>20</integer></dict></array>");
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addBuild(answer, Building::btCorporateHQ, 40, 1, 30, 30);
    StarBase* base = load(answer);
    setGlobal<gameAPI::CorporateHQ>("corp", base->getBuildingByUID(40));
    // The arguments are type, level and count, in this order. The results go into script globals
    // so that the next expression can read them.
    ASSERT_TRUE(run("a = corp:addReinforcement(units.utMarine, 1, 2) b = corp:addReinforcement(units.utMarine, 1, 3)"
                    " c = corp:addReinforcement(units.utMarine, 2, 1)"));
    EXPECT_EQ(eval("tostring(a) .. tostring(b) .. tostring(c)"), "truetruetrue");
    EXPECT_EQ(eval("corp:getReinforcementsCount()"), "2");
    EXPECT_EQ(eval("corp:getReinforcementUnitCount(0) .. ' ' .. corp:getReinforcementUnitLevel(0) .. ' ' .. "
                   "corp:getReinforcementUnitCount(1) .. ' ' .. corp:getReinforcementUnitLevel(1)"),
              "5 1 1 2");
    EXPECT_EQ(eval("corp:getCapacity() .. ' ' .. CorporateHQ:getInfo_reinforcementCapacity(1)"), "20 20");
    // Index 2 is one past the two groups. The type and the count have different fallbacks, 10 and
    // -1, and each call asserts.
    EXPECT_EQ(eval("corp:getReinforcementUnitType(2) .. ' ' .. corp:getReinforcementUnitCount(2)"), "10 -1");
    EXPECT_EQ(asserts.take().size(), 2u) << "both bad indexes asserted";
}

// Units that take no places pass any capacity, and a broken document may give negative places: a script's add
// that would carry a count or the places past what a 32-bit count holds is refused with a logged error and changes
// nothing; the add that just fits is taken.
TEST_F(BuildingClassesTest, AReinforcementCountStopsAtTheLimitOfACount) {
    star_base_test::setDocument(ctCorporateHQ,
                                "<key>corporate_hq</key><array><dict><key>reinf_capacity</key><integer>20</integer>"
                                "</dict><dict><key>reinf_capacity</key><integer>20</integer></dict></array>");
    struct Case {
        int32_t places;       // of a level-1 marine
        const char* adds;     // counts added one after another
        const char* answers;  // the answers of the adds
        const char* refusal;  // the logged line
        const char* after;    // count and places afterwards
    };
    // In the first case 2147483000 + 648 is 2147483648, one more than a signed 32-bit count holds,
    // while 647 lands exactly on 2147483647. In the second, two marines take -2000000000 places,
    // which still fits, and a third would need -3000000000.
    const Case cases[] = {
        {0, "2147483000, 648, 647", "true false true",
         "addReinforcement refused: 648 more units of type 0 level 1 would make 2147483648 units in 0 places, more "
         "than a count holds\n",
         "2147483647 0"},
        {-1000000000, "2, 1", "true false",
         "addReinforcement refused: 1 more units of type 0 level 1 would make 3 units in -3000000000 places, more "
         "than a count holds\n",
         "2 -2000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.places);
        // Set before the load, and every case loads a new base, so the groups of the case before
        // do not count towards this one.
        star_base_test::setLevelValue(ctUnits, "space_marine", 1, "places_count", c.places);
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        builder::addBuild(answer, Building::btCorporateHQ, 40, 1, 30, 30);
        setGlobal<gameAPI::CorporateHQ>("corp", load(answer)->getBuildingByUID(40));
        std::string log = support::logOf([&] {
            // This ASSERT leaves only the lambda, not the test. The table taken is a global on
            // purpose, since the expression below reads it after the chunk has ended.
            ASSERT_TRUE(run(std::string("local adds = {") + c.adds + "} taken = {} for i, n in ipairs(adds) do "
                            "taken[i] = tostring(corp:addReinforcement(units.utMarine, 1, n)) end"));
        });
        EXPECT_EQ(eval("table.concat(taken, ' ')"), c.answers);
        EXPECT_THAT(log, ::testing::HasSubstr(c.refusal));
        EXPECT_EQ(eval("corp:getReinforcementUnitCount(0) .. ' ' .. corp:getReinforcementsPlacesCount()"), c.after);
        EXPECT_EQ(eval("corp:getReinforcementsCount()"), "1");
    }
    // A refusal is reported in the log alone and raises no assertion.
    EXPECT_EQ(asserts.take(), Texts{});
}

// Changing the pad's hero moves the defence duty from the killer to the tank, and an unknown hero
// type must leave the new choice in place.
TEST_F(BuildingClassesTest, AHeroPadTakesAnotherHero) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    auto* hq = answer.mutable_star_base()->mutable_builds(0);
    for (auto type : {game_logic::heroes::KILLER, game_logic::heroes::TANK}) {
        auto* hero = hq->add_heroes();
        hero->set_hero_type(type);
        hero->set_level(3);
    }
    // The pad's own entry names only the hero's type; the level 3 read below is the one given to
    // that hero in the headquarters.
    builder::addBuild(answer, Building::btHeroPad, 70, 1, 30, 30)->mutable_hero_defender()->set_hero_type(
        game_logic::heroes::KILLER);
    StarBase* base = load(answer);
    takeActions();
    setGlobal<gameAPI::HeroPad>("pad", base->getBuildingByUID(70));
    EXPECT_EQ(eval("pad:getHeroType() .. ' ' .. pad:getHeroLevel()"), "1 3");
    EXPECT_EQ(eval("pad:setHero(heroes.tank)"), "true");
    EXPECT_EQ(eval("pad:getHeroType()"), "0");
    EXPECT_TRUE(takeActions().empty()) << "the pad's actions are flushed at once";
    // This rig has no network queue for the flush to send on.
    EXPECT_EQ(asserts.take(), Texts{"GSProtocol::hasQueue(queue)"});
    auto& inventory = base->getHeroesInventory();
    // The inventory must agree with the pad: the former defender is released and the new one is
    // marked.
    EXPECT_FALSE(inventory.getHero(gameAPI::heroes::killer)->isEnabledForDefence());
    EXPECT_TRUE(inventory.getHero(gameAPI::heroes::tank)->isEnabledForDefence());
    EXPECT_EQ(eval("pad:setHero(7)"), "false");
    EXPECT_EQ(eval("pad:getHeroType()"), "0") << "a bad type changes nothing";
    EXPECT_EQ(asserts.take(), Texts{});
}

// These rows need no building and no loaded base: the colon call passes the class table itself as
// self.
TEST_F(BuildingClassesTest, StaticRowsAnswerOnTheClassTable) {
    star_base_test::setDocument(ctCommandCenter, "<key>command_center</key><array><dict/><dict><key>speed</key>"
                                                 "<real>1.5</real></dict></array>");
    EXPECT_EQ(eval("CommandCenter:getInfo_productionSpeedCoef(1)"), "1.5");
    // Entry 0 is an empty dict, so the speed is missing: the answer falls back to 1 and the
    // missing attribute is asserted.
    EXPECT_EQ(eval("CommandCenter:getInfo_productionSpeedCoef(0)"), "1");
    EXPECT_EQ(asserts.take(), Texts{"speedAttr.isValid()"});
    // Only the kind of the answer is pinned here, not its value.
    EXPECT_EQ(eval("type(HelicopterPlatform:getBoostTotalTime())"), "number");
}

TEST_F(BuildingClassesTest, AUnitsLevelIsReadFromTheBaseGiven) {
    StarBase* base = loadWithMine(0, 0);
    luaPushObject(L(), base, "luaL_StarBase");
    lua_setglobal(L(), "base");
    EXPECT_EQ(eval("Academy:getUnitCurrentLevel(units.utMarine, base)"), "1") << "the marine without an academy";
    // The headquarters is not taken for a base and counts as none, so the expected text is
    // computed by calling the native function with a null base.
    EXPECT_EQ(eval("Academy:getUnitCurrentLevel(units.utMarine, hq)"),
              std::to_string(gameAPI::BaseUnitResearch::getUnitCurrentLevel(0, nullptr)))
        << "another class's object is no base";
    // Drops whatever the calls asserted; this test makes no claim about it.
    asserts.take();
}

}  // namespace
