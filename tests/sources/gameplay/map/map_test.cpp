// The map grid: geometry, the building zone, cells taken by objects, teleport zones and the map description.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "sources/gameplay/border/starbase_border.h"
#include "sources/gameplay/map/map_teleport.h"
#include "tests/sources/gameplay/scene_rig.h"

namespace scene_test {
namespace {

using ::testing::ElementsAre;

// Drives the map grid through both its C++ functions and the same functions called from Lua text,
// then reads the cells back through pathFinder. A test usually changes the grid with run(),
// compares answers with eval(), and checks the grid's walkability, weights, type marks and object
// pointers directly. The grid, the border and the teleport zones are global, so what a test sets
// there has to be undone by the test or by TearDown. The last test covers the map description,
// which is loaded from files in the rig's storage.
class MapTest : public SceneRig {
protected:
    // The border goes down before the rig beneath it. This runs after each test of the fixture,
    // although only the teleport test calls starbase_border::init itself.
    void TearDown() override {
        starbase_border::shutdown();
        SceneRig::TearDown();
    }
};

// A zone with plain fields for its answers, so a test can choose centre, radius and room freely.
// The map is given its address, so a Zone on the stack must be taken out of the map before it goes
// out of scope.
struct Zone final : TeleportZone {
    Zone(Vec2 c, float r, int32_t left) : centre(c), radius(r), capacity(left) {}
    Vec2 getZoneCenter() const override { return centre; }
    float getZoneRadius() const override { return radius; }
    int32_t getZoneCapacityLeft() const override { return capacity; }
    void useZone(int32_t units) override { capacity -= units; }
    Vec2 centre;
    float radius;
    int32_t capacity;
};

TEST_F(MapTest, CellsAndPointsConvertBothWays) {
    struct Case {
        Vec2 cell;
        Vec2 point;
    };
    // The grid is a diamond: x grows by 35.4717 with col + row, and y by 20.503145 with row - col,
    // both from cell 0,0 at (177.8868, 1784.0251). For (10.5, 3.25) the sum is 13.75, so x =
    // 177.8868 + 487.7359 = 665.6227, and the difference is -7.25, so y = 1784.0251 - 148.6478 =
    // 1635.3773. Fractions of a cell must survive the trip back.
    const std::vector<Case> cases = {
        {{0, 0}, {177.8868f, 1784.0251f}},
        {{84, 84}, {6137.1324f, 1784.0251f}},
        {{84, 0}, {3157.5096f, 61.76f}},
        {{10.5f, 3.25f}, {665.6227f, 1635.3773f}},
    };
    for (const Case& c : cases) {
        const Vec2 point = map::cellToPos(c.cell);
        EXPECT_NEAR(point.x, c.point.x, 0.01f) << c.cell.x << "," << c.cell.y;
        EXPECT_NEAR(point.y, c.point.y, 0.01f) << c.cell.x << "," << c.cell.y;
        const Vec2 back = map::posToCell(point);
        EXPECT_NEAR(back.x, c.cell.x, 1e-3f);
        EXPECT_NEAR(back.y, c.cell.y, 1e-3f);
    }
    EXPECT_EQ(eval("math.abs(cellToPos(Vec2(0, 0)).y - 1784.0251) < 1e-3"), "true");
    EXPECT_EQ(eval("math.abs(posToCell(cellToPos(Vec2(7, 9))).y - 9) < 1e-3"), "true");
    EXPECT_EQ(eval("getMapSize().x .. ',' .. getMapSize().y"), "84,84");
    EXPECT_EQ(eval("math.abs(getCellSizes().x - 35.4717) < 1e-4"), "true");
    EXPECT_EQ(eval("math.abs(scaleCellToMap(Vec2(1, 0)).y + 20.503145) < 1e-4"), "true");
    // The upper bound is exclusive: 83.9 still lies in the last cell, 83, while 84 is already off
    // the map.
    EXPECT_EQ(eval("isCellOutOfSpace(Vec2(83.9, 0))"), "false");
    EXPECT_EQ(eval("isCellOutOfSpace(Vec2(84, 0))"), "true");
    EXPECT_EQ(eval("isCellOutOfSpace(Vec2(-0.5, 3))"), "true");
}

TEST_F(MapTest, FootprintsFitOnlyInsideTheBuildingZoneOnFreeCells) {
    struct Case {
        const char* call;
        bool fits;
    };
    // A footprint fits when its corner is at least 6 and corner plus size is at most 77 on both
    // axes: 74 + 3 = 77 passes, as does 6 + 71 = 77, while 6 + 72 = 78 fails.
    const std::vector<Case> cases = {
        {"checkEstablishHere(Vec2(6, 6), 3)", true},
        {"checkEstablishHere(Vec2(5, 6), 3)", false},
        {"checkEstablishHere(Vec2(6, 75), 3)", false},  // 75 + 3 = 78
        {"checkEstablishHere(Vec2(74, 74), 3)", true},
        {"checkEstablishHereVec2(Vec2(6, 6), Vec2(2, 71))", true},
        {"checkEstablishHereVec2(Vec2(6, 6), Vec2(2, 72))", false},
        {"checkEstablishHere(Vec2(20, 20), 4)", false},  // over the object below
        {"checkEstablishHere(Vec2(24, 24), 2)", true},
    };
    // The rock takes cells 22 and 23 on both axes. Size 4 at 20 covers 20 to 23 and overlaps it;
    // size 2 at 24 begins right beside it and fits.
    ASSERT_TRUE(run("fillCellsWithObject(Vec2(22, 22), 2, createGameObject('rock'))"));
    for (const Case& c : cases) EXPECT_EQ(eval(c.call), c.fits ? "true" : "false") << c.call;
}

TEST_F(MapTest, ObjectsTakeCellsAndAskTheirTableOnlyInside) {
    ASSERT_TRUE(run(R"(
        big = createGameObject('big')
        big:getLuaObj().walkable = false
        fillCellsWithObject(Vec2(10, 10), 3, big)
        small = createGameObject('small')
        small:getLuaObj().walkable = true
        fillCellsWithObject(Vec2(30, 30), 2, small)
    )"));
    // A 3 x 3 footprint asks its table once, for the middle cell 11,11, while a 2 x 2 footprint
    // has no middle and asks for each of its four cells.
    EXPECT_THAT(heard(), ElementsAre("big isWalkable", "small isWalkable", "small isWalkable", "small isWalkable",
                                     "small isWalkable"));
    // The rim of the big object stays walkable even though its table answers false, because the
    // table is not asked there.
    EXPECT_TRUE(pathFinder::isWalkable(10, 10));
    EXPECT_FALSE(pathFinder::isWalkable(11, 11));
    EXPECT_TRUE(pathFinder::isWalkable(30, 30));
    // Walkable and free are separate: small lets units through, yet its cells are taken.
    EXPECT_FALSE(pathFinder::isFree(31, 31));
    // Fractions are cut down to the cell, so (12.5, 12.9) is cell 12,12, the last one of big; 13
    // is past it. A point off the grid answers nil instead of failing.
    EXPECT_EQ(eval("map_getObjectAt(Vec2(12.5, 12.9)) ~= nil"), "true");
    EXPECT_EQ(eval("map_getObjectAt(Vec2(13, 12))"), "nil");
    EXPECT_EQ(eval("map_getObjectAt(Vec2(-1, 5))"), "nil");
    // Releasing has to restore walkability, free the cell and drop the object pointer, all of
    // which the next three checks read.
    ASSERT_TRUE(run("releaseCellsWithObject(Vec2(10, 10), 3)"));
    EXPECT_TRUE(pathFinder::isWalkable(11, 11));
    EXPECT_TRUE(pathFinder::isFree(11, 11));
    EXPECT_EQ(eval("map_getObjectAt(Vec2(11, 11))"), "nil");
    ASSERT_TRUE(run("fillCellsWithWeight(Vec2(40, 40), 2, 100, small) fillCellsWithObjectType(Vec2(40, 40), 1, 291)"));
    EXPECT_EQ(pathFinder::getWeight(41, 41), 100.0f);
    EXPECT_EQ(pathFinder::getTypeMark(40, 40), '#');  // 291 & 0xff
    // Cell 41,41 lies outside the one-cell type mark at 40,40, so the weight is what makes it
    // impassable here.
    EXPECT_FALSE(map::isCellPassable(Vec2(41, 41)));
    ASSERT_TRUE(run("releaseCellsWithWeight(Vec2(40, 40), 2)"));
    EXPECT_EQ(pathFinder::getWeight(41, 41), 0.0f);
    // An ended object leaves no pointer in the cells it held.
    ASSERT_TRUE(run("small:removeSelf()"));
    EXPECT_EQ(pathFinder::getObjectAt(30, 30), nullptr);
}

// The cells forget an object before its table hears "destroy": what the table fills then must not outlive it.
TEST_F(MapTest, AnObjectInItsEndTakesNoCell) {
    // The destroy method runs while removeSelf is under way and tries to file the dying object
    // again, once by weight and once by footprint. Both fills must be refused.
    ASSERT_TRUE(run(R"(
        rock = createGameObject('rock')
        rock:getLuaObj().destroy = function(self)
          fillCellsWithWeight(Vec2(40, 40), 2, 100, self.object)
          fillCellsWithObject(Vec2(44, 44), 2, self.object)
        end
        rock:removeSelf()
        rock = nil
    )"));
    // The sweep frees the ended object, so a pointer left in a cell would dangle from here on.
    graveyard::sweep();
    for (const auto& [col, row] : {std::pair{40, 40}, std::pair{41, 41}, std::pair{44, 44}}) {
        EXPECT_EQ(pathFinder::getObjectAt(col, row), nullptr) << col << "," << row;
        EXPECT_TRUE(pathFinder::isFree(col, row)) << col << "," << row;
    }
    // The refused fill must leave no weight either, not just no pointer.
    EXPECT_EQ(pathFinder::getWeight(41, 41), 0.0f);
    EXPECT_EQ(eval("pathFinder_getObjectAt(40, 40)"), "nil");
}

// Counts and corners far off the grid touch only the grid's cells (so the work stays bounded by the grid); a corner
// that is no cell at all is refused with a logged error.
TEST_F(MapTest, CellFunctionsStayOnTheGrid) {
    ASSERT_TRUE(run("rock = createGameObject('rock') rock:getLuaObj().walkable = false"));
    // From -1000 the count reaches far beyond cell 83, so clipping to the grid must leave every
    // cell weighted, from 0,0 to 83,83.
    ASSERT_TRUE(run("fillCellsWithWeight(Vec2(-1000, -1000), 2147483647, 7, rock)"));
    EXPECT_EQ(pathFinder::getWeight(0, 0), 7.0f);
    EXPECT_EQ(pathFinder::getWeight(83, 83), 7.0f);
    // None of these may release a cell. The first has a corner plus count beyond 32 bits; in the
    // second, -2147483648 + 2147483647 = -1 ends before cell 0; then come corners that are not
    // finite or not representable as a cell, and a negative count.
    const char* offGrid[] = {
        "releaseCellsWithWeight(Vec2(2147483000, 0), 2147483647)",
        "releaseCellsWithWeight(Vec2(-2147483648, -2147483648), 2147483647)",
        "releaseCellsWithWeight(Vec2(0/0, 0), 3)",
        "releaseCellsWithWeight(Vec2(1e30, -math.huge), 3)",
        "releaseCellsWithWeight(Vec2(10, 10), -5)",
    };
    for (const char* call : offGrid) ASSERT_TRUE(run(call)) << call;
    EXPECT_EQ(pathFinder::getWeight(0, 0), 7.0f);
    ASSERT_TRUE(run("releaseCellsWithObject(Vec2(0, 0), 2147483647)"));
    EXPECT_EQ(pathFinder::getObjectAt(40, 40), nullptr);
    // The type fill starts at 82 with a count whose end overflows 32 bits, and must still mark
    // 83,83. The object fill covers columns 83 to 87 and rows -3 to 1, of which only 83,0 and 83,1
    // are on the grid.
    ASSERT_TRUE(run("fillCellsWithObjectType(Vec2(82, 82), 2147483647, 1) fillCellsWithObject(Vec2(83, -3), 5, rock)"));
    EXPECT_EQ(pathFinder::getTypeMark(83, 83), 1);
    EXPECT_NE(pathFinder::getObjectAt(83, 0), nullptr);
    EXPECT_NE(pathFinder::getObjectAt(83, 1), nullptr);
    EXPECT_EQ(pathFinder::getObjectAt(83, 2), nullptr);
    logCapture.start();
    ASSERT_TRUE(run("releaseCellsWithWeight(Vec2(0/0, 2), 2)"));
    EXPECT_THAT(logCapture.take(), ::testing::HasSubstr("nan, 2) refused: not a cell"));
}

TEST_F(MapTest, EachTeleportZoneKeepsItsOwnRadius) {
    starbase_border::init();
    // With each cell inside the border, isBaseCell can turn false only because of a teleport zone.
    for (int32_t col = 0; col < map::kMapCells; ++col)
        for (int32_t row = 0; row < map::kMapCells; ++row) starbase_border::setCellInside(col, row, true);
    Zone wide({20, 20}, 6.0f, 5);
    Zone narrow({60, 60}, 2.0f, 1);
    map::addTeleportZone(&wide);
    map::addTeleportZone(&narrow);  // added last: its radius must not shrink the wide one
    struct Case {
        Vec2 cell;
        int32_t units;
        bool baseCell;
    };
    // A cell stops being a base cell when it lies strictly within a zone's radius and that zone
    // has room for the units. (24, 20) is 4 from the wide centre, under 6, and 1 unit fits in 5,
    // but 6 do not; (26, 20) is exactly 6 away and stays a base cell.
    const std::vector<Case> cases = {
        {{24, 20}, 1, false},  // 4 cells inside the wide zone
        {{24, 20}, 6, true},   // more units than it has room for
        {{24, 20}, 0, true},   // no units: zones are not asked
        {{61, 60}, 1, false},
        {{63, 60}, 1, true},   // outside the narrow one
        {{26, 20}, 1, true},   // on the wide one's edge: strictly inside only
    };
    for (const Case& c : cases) {
        const std::string call = "isBaseCell(Vec2(" + std::to_string(c.cell.x) + ", " + std::to_string(c.cell.y) +
                                 "), " + std::to_string(c.units) + ")";
        EXPECT_EQ(eval(call), c.baseCell ? "true" : "false") << call;
    }
    // The distance is about 1.41, inside the narrow radius of 2.
    EXPECT_EQ(map::findTeleportZone({61, 61}, 1), &narrow);
    // The cell goes in as the starting point and comes back as the cell found, so the check below
    // reads the changed value.
    Vec2 cell(22, 21);
    ASSERT_TRUE(map::findFreeCellInTeleportZone(cell));
    EXPECT_LE(glm::length(cell - wide.centre), wide.radius);
    // Both zones are locals of this test, so the map must forget their addresses before they are
    // gone.
    map::clearTeleportZones();
    EXPECT_EQ(eval("isBaseCell(Vec2(24, 20), 1)"), "true");
}

// Each load replaces the description: a missing file (logged) or an unreadable one leaves none.
TEST_F(MapTest, TheDescriptionLoadsFromTheDataFolder) {
    const auto mapFile = storage->root() / "data/configs/map.plist";
    support::spit(mapFile, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>idles</key><array/></dict></plist>");
    EXPECT_TRUE(map::loadFromPlist("configs/map.plist"));
    EXPECT_TRUE(map::isLoaded());
    logCapture.start();
    EXPECT_FALSE(map::loadFromPlist("configs/none.plist"));
    EXPECT_THAT(logCapture.take(), ::testing::HasSubstr("file not found (configs/none.plist)\n"));
    EXPECT_FALSE(map::isLoaded()) << "a missing file leaves no description";

    // Loads a good description again, so that the unreadable file below has something to remove.
    ASSERT_TRUE(map::loadFromPlist("configs/map.plist"));
    // The document breaks off with its dict and plist still open, so the file exists but cannot be
    // parsed.
    support::spit(mapFile, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>idles</key><bogus/>");
    logCapture.start();
    EXPECT_FALSE(map::loadFromPlist("configs/map.plist"));
    EXPECT_THAT(logCapture.take(), ::testing::Not(::testing::HasSubstr("Fail to load map")));
    EXPECT_FALSE(map::isLoaded()) << "an unreadable file leaves no description";
    asserts.take();
}

}  // namespace
}  // namespace scene_test
