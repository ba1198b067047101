// The script class Building and its neighbours: the binding rules seen from a script, the reference lists,
// and the upgrade road a page script walks.

#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/boost/boost.h"
#include "sources/gameAPI/logic/processes/LimitedTimeProcess.h"
#include "sources/gameAPI/logic/processes/UpgradeProcess.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "sources/tools/lua_support/base_exports/BuildingBasesScriptExport.h"
#include "sources/tools/lua_support/base_exports/ForeignClass.h"
#include "tests/sources/tools/lua_support/base_exports/base_script_rig.h"
#include "tests/support/export_reference.h"

namespace base_script_test {
namespace {

// Scripts call the Building class and its neighbours on a loaded base, and their text results are
// compared with the C++ model. The first tests cover the binding itself: method lists, class and
// instance calls, argument checks and the identity of pushed values. The later ones follow an
// upgrade, a cancelled construction, the end of a building and a move, checking state, queued
// actions and listener calls at each stage. They share the base built by loadBase, whose fixed
// UIDs the chunks and expectations repeat as plain numbers. A running upgrade needs the base
// started and then stepped on the driven clock.
class BuildingExportTest : public BaseScriptTest {
protected:
    // An own base (or another mode) at headquarters level 3 with two drone pods and filled storages.
    StarBase* loadBase(gameAPI::StarBaseMode mode = gameAPI::modeOwn, int32_t headquartersLevel = 3) {
        ProfileData answer = builder::answerForMode(mode);
        // The first record is the headquarters, which the tests find under UID 1.
        answer.mutable_star_base()->mutable_builds(0)->set_level(headquartersLevel);
        builder::addBuild(answer, Building::btDronPod, 10, 1, 60, 60);
        builder::addBuild(answer, Building::btDronPod, 11, 1, 63, 60);
        builder::addStored(builder::addBuild(answer, Building::btTitanStorage, 20, 5, 10, 10),
                           game_logic::resources::TITAN, 100000);
        builder::addStored(builder::addBuild(answer, Building::btEnergyStorage, 21, 5, 17, 10),
                           game_logic::resources::ENERGY, 50000);
        builder::addBuild(answer, Building::btTitanMine, 30, 1, 30, 10);
        StarBase* base = load(answer);
        // Drops whatever loading queued, so a test sees just the actions it causes.
        takeActions();
        return base;
    }
};

TEST_F(BuildingExportTest, MethodTablesFollowTheirReferenceLists) {
    EXPECT_EQ(support::registeredMethods<Building>(), support::referenceNames("Building"));
    EXPECT_EQ(support::registeredMethods<gameAPI::BaseStorage>(), support::referenceNames("BaseStorage"));
    EXPECT_EQ(support::registeredMethods<gameAPI::BaseMine>(), support::referenceNames("BaseMine"));
    EXPECT_EQ(support::registeredMethods<gameAPI::BaseTower>(), support::referenceNames("BaseTower"));
    EXPECT_EQ(support::registeredMethods<gameAPI::BaseUnitResearch>(), support::referenceNames("BaseUnitResearch"));
    EXPECT_EQ(support::registeredMethods<MineBoostHelper>(), support::referenceNames("MineBoostHelper"));
    // The shared rows are the Building rows from makeDamage to removeSelf, in that order.
    const Strings all = support::referenceNames("Building");
    // The rows are collected in table order, because their order is part of what is checked.
    Strings shared;
    for (const luaL_Reg& row : building_export::sharedRows<Building>()) shared.push_back(row.name);
    // The range is half open: it takes rows 12 to 47, 36 names in all. A name added to the
    // reference list before makeDamage moves both bounds.
    EXPECT_EQ(shared, Strings(all.begin() + 12, all.begin() + 48));
}

TEST_F(BuildingExportTest, ClassLevelAndInstanceCallsAnswerAlike) {
    StarBase* base = loadBase();
    setGlobal("storage", base->getBuildingByUID(20), "Building");
    // If the constant is not exported, it reads as nil and the chunk falls back on 22, the kind
    // the second call passes outright.
    EXPECT_EQ(run("return Building:getInfo_maxLevel(Building.btWall or 22), storage:getInfo_maxLevel(22)"),
              std::to_string(Building::getInfo_maxLevel(Building::btWall)) + "," +
                  std::to_string(Building::getInfo_maxLevel(Building::btWall)));
    EXPECT_EQ(run("return Building:getTypeName(35), Building:getTypeByName('helipad')"), "hero_pad,33");
    // Kind 2 is the titan mine, so the numbers passed by the script must give the same figures as
    // the named constant in C++.
    EXPECT_EQ(run("return BaseMine:getInfo_RPH(2, 1), MineBoostHelper:getInfo_crystalCost(2, 1)"),
              std::to_string(gameAPI::BaseMine::getInfo_RPH(Building::btTitanMine, 1)) + "," +
                  std::to_string(gameAPI::boost::getCrystalCost(Building::btTitanMine, 1)));
    // The class table passes the check of argument one but carries no object, so the answer is nil
    // rather than an error. The storage was loaded at level 5.
    EXPECT_EQ(run("return Building.getLevel(Building), storage:getLevel()"), "nil,5")
        << "an instance row on the class table has no object";
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(BuildingExportTest, ArgumentOneMustBeThisVeryClass) {
    StarBase* base = loadBase();
    // The class table has to exist before the object is pushed under that name.
    foreign_class::ensureClassTable(L, "luaL_Headquarters");
    // The object is an ordinary building of this base; only the class it is pushed as differs, and
    // that alone must get it refused.
    setGlobal("hq", base->getBuildingByUID(1), "Headquarters");
    struct Case {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return Building.getLevel(hq)", "luaL_Building expected"},
        {"return Building.getLevel()", "bad argument #1"},
        {"return Building.getInfo_health()", "bad argument #1"},
        {"return Building.getLevel(42)", "luaL_Building expected"},
    };
    for (const Case& c : cases) {
        const std::string answer = run(c.chunk);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // run() put its error prefix there. The error ends the chunk, not the test, and the next
        // case runs.
        EXPECT_EQ(answer.rfind("error: ", 0), 0u) << c.chunk;
        EXPECT_NE(answer.find(c.expected), std::string::npos) << c.chunk << ": " << answer;
    }
}

TEST_F(BuildingExportTest, ArgumentsOfTheWrongTypeAreLoggedAndConverted) {
    ASSERT_NE(loadBase(), nullptr);
    // The expected values come from the kinds the arguments turn into: the text '3' becomes kind
    // 3, the energy generator, while true becomes 0, the headquarters.
    const std::string health3 = std::to_string(Building::getInfo_health(Building::btEnergyGenerator, 1));
    const std::string health0 = std::to_string(Building::getInfo_health(Building::btHeadquarters, 1));
    struct Case {
        const char* chunk;
        std::string answer;
        Strings logged;  // substrings of the log, in order; none means a quiet call
    };
    // Text that reads as a number is accepted quietly. A boolean is logged with a traceback and
    // counts as 0. A number in place of the base object is logged and passed on as null, and the
    // level answered is 0.
    const Case cases[] = {
        {"return Building:getInfo_health('3', 1)", health3, {}},
        {"return Building:getInfo_health(true, 1)", health0,
         {"function must return a number, actual return type is [boolean]", "stack traceback"}},
        {"return BaseUnitResearch:getUnitCurrentLevel(0, 7)", "0",
         {"function must return a userdata [number], index: 3", "LuaPtrContainer is NULL"}},
    };
    for (const Case& c : cases) {
        logCapture.start();
        EXPECT_EQ(run(c.chunk), c.answer) << c.chunk;
        const std::string log = logCapture.take();
        size_t at = 0;
        for (const std::string& line : c.logged) {
            // Each search goes on from the last match, which enforces the order. Once a line is
            // missing, the position stays at npos and the lines after it fail too.
            at = log.find(line, at);
            EXPECT_NE(at, std::string::npos) << c.chunk << " logs " << line << "\n" << log;
        }
        if (c.logged.empty()) EXPECT_EQ(log.find("function must return"), std::string::npos) << log;
    }
    // Taken once after all cases: just the call with the null base raised an assertion, the two
    // health queries did not.
    EXPECT_EQ(asserts.take(), Strings{"starBase"}) << "the null base reached the model";
}

TEST_F(BuildingExportTest, TwoPushesAreTwoValuesOfOneObject) {
    StarBase* base = loadBase();
    setGlobal("a", base->getBuildingByUID(20), "Building");
    setGlobal("b", base->getBuildingByUID(20), "Building");
    // Every push makes a new script value, so handles must be compared by UID and not by ==. Even
    // asBuilding on a handle answers a new value.
    EXPECT_EQ(run("return a == b, a:getUID() == b:getUID(), rawequal(a:asBuilding(), a)"), "false,true,false");
    // The value made by asBuilding is garbage by now. Collecting it must leave the building alive
    // for the other handles. Lua runs finalizers in one cycle and frees the userdata in a later
    // one, hence two calls.
    EXPECT_EQ(run("collectgarbage() collectgarbage() return b:getLevel()"), "5");
}

TEST_F(BuildingExportTest, TheUpgradeRoadFromAPageScript) {
    StarBase* base = loadBase();
    listen(base);
    ASSERT_TRUE(base->start());
    // Starting the base may already report and queue things, so both records are emptied before
    // the upgrade.
    heard();
    takeActions();
    Building* mine = base->getBuildingByUID(30);
    setGlobal("mine", mine, "Building");
    const auto resource = Building::getInfo_upgradeCostResource(Building::btTitanMine, 1);
    const int32_t cost = base->getBuildingUpgradeCost(Building::btTitanMine, 1);
    // Cost and stock are read before the chunk, since startUpgrade changes the stock.
    const int32_t held = base->getResource(resource);
    ASSERT_GT(cost, 0);
    // Both pods are free, and the drone comes from the one with UID 10.
    EXPECT_EQ(run("return mine:canUpgrade(), mine:startUpgrade(), mine:isUpgrading(), mine:hasDrone(), "
                  "mine:droneUID()"),
              "true,true,true,true,10");
    EXPECT_EQ(base->getResource(resource), held - cost);
    const std::vector<SentAction> actions = takeActions();
    ASSERT_EQ(actionNames(actions), Strings{"building_upgrade_start"});
    EXPECT_EQ(intArgs(actions[0]), std::vector<int32_t>{30});
    const int32_t seconds = mine->getUpgradeTime();
    // The steps below need at least one whole second between the two halves.
    ASSERT_GT(seconds, 1);
    EXPECT_EQ(run("return mine:getUpgradeTime(), mine:getUpgradeRemainedTime()"),
              std::to_string(seconds) + "," + std::to_string(seconds));
    heard();
    halfSecond(base);
    // Half a second off the full time leaves seconds - 1 and a half: 60 would read 59.5. Joining
    // the text this way avoids formatting a float here.
    EXPECT_EQ(run("return mine:getUpgradeRemainedTime()"), std::to_string(seconds - 1) + ".5")
        << "the seconds left are not cut to whole seconds";
    // The whole steps leave exactly the last half second, so the level must still be 1; the next
    // half step finishes the upgrade.
    step(base, seconds - 1);
    EXPECT_EQ(run("return mine:getLevel(), mine:getUpgradeRemainedTime()"), "1,0.5");
    halfSecond(base);
    // The drone is released with the upgrade, and -1 stands for no drone.
    EXPECT_EQ(run("return mine:getLevel(), mine:isUpgrading(), mine:droneUID()"), "2,false,-1");
    const Strings calls = heard();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "onUpgradeComplete 30"), calls.end());
    base->stop();
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(BuildingExportTest, GuestModeRefusesAndQueuesNothing) {
    StarBase* base = loadBase(gameAPI::modeGuest);
    setGlobal("mine", base->getBuildingByUID(30), "Building");
    EXPECT_EQ(run("return mine:startUpgrade(), mine:isUpgrading()"), "false,false");
    EXPECT_TRUE(takeActions().empty());
    // The refusal is not silent: the model raises at least one assertion, while the script just
    // gets false.
    EXPECT_FALSE(asserts.take().empty());
}

TEST_F(BuildingExportTest, ACancelledConstructionIsGoneForItsHandles) {
    StarBase* base = loadBase();
    // A new building is at level 0 while under construction, so cancelling that first upgrade
    // removes the building itself.
    Building* tower = base->createBuilding(Building::btGattlingTower, Vec2(30, 30));
    ASSERT_NE(tower, nullptr);
    takeActions();
    // Two handles are kept to show that the one that did not make the call loses its object as
    // well.
    setGlobal("tower", tower, "Building");
    setGlobal("again", tower, "Building");
    EXPECT_EQ(run("return tower:getLevel(), tower:cancelUpgrade()"), "0,true");
    EXPECT_EQ(base->getBuildingsCount(Building::btGattlingTower), 0);
    EXPECT_EQ(actionNames(takeActions()), Strings{"building_upgrade_cancel"});
    EXPECT_EQ(run("return tower:getLevel(), again:isUpgrading(), tower:getPosition(), again:asBuilding()"),
              "nil,nil,nil,nil");
    // The collector must also cope with handles whose object is gone; reaching the returned 1
    // shows that it did.
    EXPECT_EQ(run("collectgarbage() collectgarbage() return 1"), "1");
}

TEST_F(BuildingExportTest, ABuildingStillAnswersTheCallThatTellsOfItsEnd) {
    // The handler looks the building up and asks the handle it kept; after the call both answer gone.
    const char* handler =
        "return {onBuildingExpired = function(self, uid)\n"
        "  local found = StarBaseHelper:getBuilding(uid)\n"
        "  heard[#heard + 1] = 'expired ' .. uid .. ' ' .. tostring(found and found:getUID()) .. ' ' ..\n"
        "                      tostring(held:getUID())\n"
        "end}";
    struct Case {
        const char* name;
        Building::BuildingType type;
        void (*end)(Building*);
    };
    const Case cases[] = {
        {"removal", Building::btGattlingTower, [](Building* b) { EXPECT_TRUE(b->removeSelf()); }},
        {"expiry", Building::btHelicopterPlatform,
         [](Building* b) {
             // The construction has to be finished before the limited time can run out; one update
             // of 259200 seconds then ends it.
             ASSERT_TRUE(b->getUpgradeProcess()->finishNow());
             b->getLimitedTimeProcess()->update(3 * 86400);
         }},
    };
    // A higher headquarters level and plenty of crystals let both kinds be created.
    StarBase* base = loadBase(gameAPI::modeOwn, 5);
    base->getPlayerInfo().setCrystals(100000);
    listen(base, handler);
    float x = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Building* building = base->createBuilding(c.type, Vec2(x, 30));
        // The next building goes ten cells further along, clear of the first one's place.
        x += 10;
        ASSERT_NE(building, nullptr);
        const std::string uid = std::to_string(building->getUID());
        setGlobal("held", building, "Building");
        heard();
        c.end(building);
        const Strings calls = heard();
        // The line carries the UID three times: as the argument, from the lookup and from the kept
        // handle. For UID 31 it reads "expired 31 31 31", and it must come exactly once.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "expired " + uid + " " + uid + " " + uid), 1);
        EXPECT_EQ(base->getBuildingByUID(building->getUID()), nullptr);
        EXPECT_EQ(run("return held:getUID(), StarBaseHelper:getBuilding(" + uid + ")"), "nil,nil");
        // A second removal is refused and must not call the listener again.
        EXPECT_FALSE(building->removeSelf()) << "ended once";
        EXPECT_TRUE(heard().empty());
    }
}

TEST_F(BuildingExportTest, MovingWithinTheSameCellAnswersFalse) {
    StarBase* base = loadBase();
    setGlobal("storage", base->getBuildingByUID(20), "Building");
    const Vec2 at = base->getBuildingByUID(20)->getPosition();
    // The coordinates are cut to whole cells, so a fraction can be appended as text: 10 becomes
    // 10.6, which still lies in cell 10.
    const std::string x = std::to_string(static_cast<int32_t>(at.x));
    const std::string y = std::to_string(static_cast<int32_t>(at.y));
    EXPECT_EQ(run("return storage:setPosition({x = " + x + ".6, y = " + y + ".2})"), "false");
    EXPECT_TRUE(takeActions().empty());
    EXPECT_EQ(run("return storage:setPosition({x = " + x + " + 2, y = " + y + "}), storage:getPosition().x - " + x),
              "true,2");
    // Only the real move is sent; reading the position afterwards queues nothing.
    EXPECT_EQ(actionNames(takeActions()), Strings{"building_set_position"});
}

}  // namespace
}  // namespace base_script_test
