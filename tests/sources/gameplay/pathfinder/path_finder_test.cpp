// The path finder on grids drawn as text: its rules one case each, its costs against an independent search on
// random maps, the post-pass with targets and walls, the time budget and the grid's queries.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/settings.h"
#include "sources/gameAPI/game_queues.h"
#include "tests/sources/gameplay/pathfinder/grid_maps.h"
#include "tests/sources/gameplay/scene_rig.h"

namespace scene_test {
namespace {

using path_test::DrawnMap;
using path_test::drawMap;
using pathFinder::SearchParams;

// Draws small maps as text into the path finder's grid, runs searches over them and compares
// statuses, points and costs. A test marks the grid with drawMap or the setters, calls find or
// findPath, and usually reads the fixture's path through describe, which turns it back into the
// drawing's coordinates. The grid with its marks and the time spent on searches live outside the
// fixture, so a test that needs an empty grid midway calls init again and only then draws. Random
// maps are checked twice: their costs against a separate Dijkstra search, their exact points
// against stored digests.
constexpr int32_t kLeft = 10;
constexpr int32_t kTop = 10;

// The path relative to the drawing's corner, as "c,r c,r ...".
std::string describe(const pathFinder::PathPoints& path) {
    // Taking the corner off makes the grid cell (13, 11) read as 3,1, so expected strings can be
    // counted off the drawing. An empty path gives an empty string, which is what the cases
    // without a path expect.
    std::string text;
    for (const Vec2& p : path) {
        if (!text.empty()) text += ' ';
        text += std::to_string(static_cast<int32_t>(p.x) - kLeft) + ',' + std::to_string(static_cast<int32_t>(p.y) - kTop);
    }
    return text;
}

// Adds to the scene rig a search from a drawing's start to its end, and objects made by script
// that a drawing can then put into cells.
class PathFinderTest : public SceneRig {
protected:
    // The drawing already holds grid coordinates, so no corner is added here. A drawing without a
    // start leaves -1 there, which the finder answers with no path.
    pathFinder::SearchResult find(const DrawnMap& m, const SearchParams& params) {
        return pathFinder::findPath(m.startCol, m.startRow, m.endCol, m.endRow, path, params);
    }
    // A scene object whose footprint is the drawing's cells from (c, r) with the side n.
    GameLuaObject* objectAt(const char* kind, int32_t c, int32_t r, int32_t n) {
        // The object gets its size and corner through a script, and the newest object is taken to
        // be the last one in the scene. The drawing's letters are a separate matter: the caller
        // passes the object to drawMap to have its cells name it, and must keep the two in
        // agreement.
        run(std::string("o = createGameObject('") + kind + "') o:getGamePosition():setSize(" + std::to_string(n) +
            ") o:getGamePosition():setPosition(Vec2(" + std::to_string(kLeft + c) + ", " + std::to_string(kTop + r) +
            "))");
        return sceneObject(sceneObjectCount() - 1);
    }

    // One path serves all searches of a test, so whatever a search leaves in it is what the next
    // search is handed.
    pathFinder::PathPoints path;
};

// One search with its expected end. The points in path are counted from the drawing's corner, and
// wallAttackers applies to the drawing's cell (4, 1), where the corridor has its wall.
struct RuleCase {
    const char* name;
    std::vector<std::string> rows;
    int32_t walker;
    bool shootOverWall;
    float range;
    int32_t wallAttackers;
    bool afterBattle;
    pathFinder::SearchStatus status;
    const char* path;
};

TEST_F(PathFinderTest, TheSearchFollowsItsRules) {
    // Around the wall of the corridor's middle runs a way 1.16 longer.
    const std::vector<std::string> wallCorridor = {
        "#########",
        "S...W...E",
        "###.#.###",
        "###.#.###",
        "###...###",
    };
    // The way through has 8 straight steps, the way around 6 straight and 4 diagonal ones, about
    // 11.66 at speed 1. With one attacker the wall makes the way through cost 8 + 2.5 = 10.5,
    // which wins; without one it costs 8 + 5 = 13, which loses. The diagonals of the detour pass a
    // blocked cell on one side, which is allowed while the other side is open.
    const char* through = "0,1 1,1 2,1 3,1 4,1 5,1 6,1 7,1 8,1";
    const char* around = "0,1 1,1 2,1 3,2 3,3 4,4 5,3 5,2 6,1 7,1 8,1";
    // The ring of blocked cells matters: the ground around a drawing is open, and without the ring
    // a walker would simply go around the middle cell.
    const std::vector<std::string> closedWall = {"#####", "#S#E#", "#####"};
    const std::vector<std::string> markedWall = {"#####", "#SmE#", "#####"};
    // In the case with a range the path stops at column 7, because 10 - 7 = 3 already reaches the
    // end. An empty expected path goes with a search that finds none, and it also shows that the
    // points of the case before are gone.
    const std::vector<RuleCase> cases = {
        {"start is the end", {"*"}, 0, false, 0, 0, false, pathFinder::ssFound, "0,0"},
        {"in range of the end over walls", {"S.........E"}, 0, true, 3, 0, false, pathFinder::ssFound,
         "0,0 1,0 2,0 3,0 4,0 5,0 6,0 7,0"},
        // A wall of weight 100 with one attacker, attacker factor 1 and DPS 10 costs 2.5 more; without the
        // attacker 5, after the battle 2,500,000.
        {"through an attacked wall", wallCorridor, 0, false, 0, 1, false, pathFinder::ssFound, through},
        {"around an unattacked wall", wallCorridor, 0, false, 0, 0, false, pathFinder::ssFound, around},
        {"around any wall after the battle", wallCorridor, 0, false, 0, 1, true, pathFinder::ssFound, around},
        {"civilians pay no wall costs", wallCorridor, 2, false, 0, 0, true, pathFinder::ssFound, through},
        {"diagonals for ground walkers", {"S...", "....", "....", "...E"}, 0, false, 0, 0, false,
         pathFinder::ssFound, "0,0 1,1 2,2 3,3"},
        {"ground walkers stop at blocked cells", closedWall, 0, false, 0, 0, false, pathFinder::ssNoPath, ""},
        {"flyers cross them", closedWall, 1, false, 0, 0, false, pathFinder::ssFound, "1,1 2,1 3,1"},
        {"defenders cross marked cells", markedWall, 5, false, 0, 0, false, pathFinder::ssFound, "1,1 2,1 3,1"},
        {"other walkers do not", markedWall, 4, false, 0, 0, false, pathFinder::ssNoPath, ""},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Blocked cells, weights, type marks and attacker counts would otherwise stay from the
        // case before, as drawing only writes the cells its letters name.
        pathFinder::init(map::kMapCells, map::kMapCells);
        const DrawnMap m = drawMap(c.rows, nullptr, nullptr, kLeft, kTop);
        // Each call with true adds one attacker to the wall's cell. It has to follow init, which
        // would drop the count.
        for (int32_t i = 0; i < c.wallAttackers; ++i) pathFinder::setWallTargetsNum(kLeft + 4, kTop + 1, true);
        // Fresh parameters for each case keep the attacker factor and the speed at their defaults,
        // on which the costs worked out above rest.
        SearchParams params;
        params.walkerType = c.walker;
        params.shootOverWall = c.shootOverWall;
        params.range = c.range;
        params.dps = 10.0f;
        params.afterBattle = c.afterBattle;
        const pathFinder::SearchResult result = find(m, params);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(describe(path), c.path);
    }
}

TEST_F(PathFinderTest, ADiagonalBetweenTwoRefusedCellsIsRefused) {
    // At the grid's corner the end cell can only be reached diagonally, between two blocked cells.
    const DrawnMap m = drawMap({"E#.", "#S.", "..."}, nullptr, nullptr, 0, 0);
    EXPECT_EQ(find(m, {}).status, pathFinder::ssNoPath);
    // With (1, 0) open one side of the diagonal is free, and that is enough. The single diagonal
    // step costs 1.41 against 2 for going through the opened cell, so the path has just the two
    // end points.
    pathFinder::setWalkable(1, 0, true);
    EXPECT_EQ(find(m, {}).status, pathFinder::ssFound);
    EXPECT_EQ(path.size(), 2u);
}

TEST_F(PathFinderTest, RoboMinesStepStraightOnly) {
    const DrawnMap m = drawMap({"S...", "....", "....", "...E"});
    SearchParams mine;
    mine.walkerType = pathFinder::kRoboMineWalker;
    ASSERT_EQ(find(m, mine).status, pathFinder::ssFound);
    // Three columns and three rows make 6 straight steps and so 7 points, where a walker with
    // diagonals needs 4 points on the same drawing.
    ASSERT_EQ(path.size(), 7u);
    // The two distances add up to 1 only for a straight step; a diagonal one would give 2.
    for (uint32_t i = 1; i < path.size(); ++i)
        EXPECT_FLOAT_EQ(std::abs(path[i].x - path[i - 1].x) + std::abs(path[i].y - path[i - 1].y), 1.0f) << i;
}

TEST_F(PathFinderTest, TypeMarksOutliveSearches) {
    const DrawnMap m = drawMap({"#####", "#SmE#", "#####"});
    SearchParams defender;
    defender.walkerType = pathFinder::kHeroDefencer;
    // The grid is not drawn again between the searches. If a search wiped the mark, the middle
    // cell would be merely blocked and the second round would find no path.
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(find(m, defender).status, pathFinder::ssFound) << "search " << i;
        EXPECT_EQ(describe(path), "1,1 2,1 3,1");
    }
}

TEST_F(PathFinderTest, CountsStayWithinTheirRange) {
    pathFinder::changeCrowd(5, 5, -1);
    EXPECT_EQ(pathFinder::getCrowd(5, 5), 0);
    // 300 steps up are more than the count can hold: it stops at 255 instead of wrapping round to
    // 44. The calls downwards at 0 likewise stay at 0.
    for (int32_t i = 0; i < 300; ++i) pathFinder::changeCrowd(5, 5, 1);
    EXPECT_EQ(pathFinder::getCrowd(5, 5), 255);
    pathFinder::setWallTargetsNum(6, 6, false);
    EXPECT_EQ(pathFinder::getWallTargetsNum(6, 6), 0);
    // Outside the grid nothing is kept.
    pathFinder::changeCrowd(-1, 5, 1);
    // Column 84 is just past the last one. Writes there and at -1 are dropped, and reads answer
    // fixed values: no crowd, no attackers, weight 1 and not walkable.
    pathFinder::setWallTargetsNum(84, 0, true);
    EXPECT_EQ(pathFinder::getCrowd(-1, 5), 0);
    EXPECT_EQ(pathFinder::getWallTargetsNum(84, 0), 0);
    EXPECT_EQ(pathFinder::getWeight(84, 0), 1.0f);
    EXPECT_FALSE(pathFinder::isWalkable(-1, 0));
}

TEST_F(PathFinderTest, OutsideTheGridThereIsNoPath) {
    path.add(Vec2(1, 1));
    // A start or an end outside the grid is an ordinary answer, not an error: one call has its
    // start left of the grid, the other its end one column past the right edge.
    EXPECT_EQ(pathFinder::findPath(-1, 0, 5, 5, path, {}).status, pathFinder::ssNoPath);
    EXPECT_EQ(pathFinder::findPath(0, 0, 84, 5, path, {}).status, pathFinder::ssNoPath);
}

TEST_F(PathFinderTest, CostsMatchAnIndependentSearchOnRandomMaps) {
    // The fixed seed repeats the maps from run to run. The distributions may still draw other
    // numbers with another standard library, which does no harm here because the expected cost is
    // computed from the same map.
    std::mt19937 random(20261216);
    for (int32_t round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        pathFinder::init(map::kMapCells, map::kMapCells);
        std::uniform_int_distribution<int32_t> cell(0, map::kMapCells - 1);
        std::uniform_int_distribution<int32_t> kind(0, 99);
        for (int32_t col = 0; col < map::kMapCells; ++col) {
            for (int32_t row = 0; row < map::kMapCells; ++row) {
                // Out of 100 cells about 25 are blocked, 10 have weight 1, 5 have a weight from 5
                // to 104 and the rest stay open. About three in ten of the heavy cells also get an
                // attacker, which makes them cheaper to cross.
                const int32_t k = kind(random);
                if (k < 25) pathFinder::setWalkable(col, row, false);
                else if (k < 35) pathFinder::setWeight(col, row, 1.0f);
                else if (k < 40) pathFinder::setWeight(col, row, static_cast<float>(5 + kind(random)));
                if (k >= 35 && k < 40 && kind(random) < 30) pathFinder::setWallTargetsNum(col, row, true);
            }
        }
        SearchParams params;
        // The Dijkstra search knows nothing of shooting and runs to the end cell itself, so the
        // finder must not stop early either. Walker type, way coefficient and target keep their
        // defaults, as stepCost prices only that kind of search.
        params.shootOverWall = false;
        params.speed = 1.3f;
        params.dps = 2.0f;
        const int32_t sc = cell(random), sr = cell(random), ec = cell(random), er = cell(random);
        // The random map may have blocked either cell. Both are opened before the two searches, so
        // that these see the same grid; a weight on the cell stays.
        pathFinder::setWalkable(sc, sr, true);
        pathFinder::setWalkable(ec, er, true);
        const double expected = path_test::dijkstraCost(sc, sr, ec, er, params);
        const pathFinder::SearchResult result = pathFinder::findPath(sc, sr, ec, er, path, params);
        // Dijkstra answers -1 for an end it cannot reach. Such a round checks only that the finder
        // agrees, as there are no points to price.
        if (expected < 0.0) {
            EXPECT_EQ(result.status, pathFinder::ssNoPath);
            continue;
        }
        ASSERT_EQ(result.status, pathFinder::ssFound);
        EXPECT_EQ(path[0], Vec2(sc, sr));
        EXPECT_EQ(path[path.size() - 1], Vec2(ec, er));
        // Several paths can share the least cost, so the points are priced again and the sums
        // compared, not the cells. The tolerance grows with the cost to absorb float rounding: a
        // cost of 50 may be off by 0.051.
        EXPECT_NEAR(path_test::pathCost(path, params), expected, 1e-3 * (1.0 + expected));
    }
}

// The paths themselves, not only their costs, stay as they are for every walker type: among paths of equal cost
// the search's order picks one, so a faster search must keep that order. Each digest covers the statuses and
// points of all searches of its walker type over random maps with walls, marks and weights.
TEST_F(PathFinderTest, PathsStayTheSameOnRandomMapsForEveryWalkerType) {
    // Indexed by walker type. Types 2 and 4 share a digest because they take the same paths on
    // these maps.
    const uint64_t expected[pathFinder::numWalkerTypes] = {1343149529658848259u, 1116528539539030649u,
                                                           13428810666395352474u, 9808042797428580152u,
                                                           13428810666395352474u, 10786772072498912799u};
    for (int32_t walker = 0; walker < pathFinder::numWalkerTypes; ++walker) {
        SCOPED_TRACE(walker);
        // The raw generator output, the same with every standard library.
        std::mt19937 random(1207);
        // The generator starts anew for each walker type, so all types meet the same maps and
        // queries. Adding, dropping or reordering a draw changes everything drawn after it, and
        // with it the digests.
        const auto below = [&random](uint32_t n) { return static_cast<int32_t>(random() % n); };
        uint64_t digest = 14695981039346656037ull;
        const auto mix = [&digest](int32_t value) {
            // The cast to unsigned keeps a negative value from spreading its sign over the upper
            // half of the digest. Multiplying after each value makes the order count, so swapped
            // points give another digest.
            digest = (digest ^ static_cast<uint32_t>(value)) * 1099511628211ull;
        };
        for (int32_t round = 0; round < 4; ++round) {
            pathFinder::init(map::kMapCells, map::kMapCells);
            for (int32_t col = 0; col < map::kMapCells; ++col) {
                for (int32_t row = 0; row < map::kMapCells; ++row) {
                    const int32_t k = below(100);
                    // One draw decides the cell: 0 to 2 blocked and marked, 3 to 24 blocked, 25
                    // and 26 a heavy cell with an attacker, 27 to 29 a heavy cell, 30 to 35 weight
                    // 1, the rest open. Only a heavy cell takes a second draw, for its weight.
                    if (k < 25) pathFinder::setWalkable(col, row, false);
                    if (k < 3) pathFinder::setTypeMark(col, row, '#');
                    if (k >= 25 && k < 30) pathFinder::setWeight(col, row, static_cast<float>(5 + below(100)));
                    if (k >= 25 && k < 27) pathFinder::setWallTargetsNum(col, row, true);
                    if (k >= 30 && k < 36) pathFinder::setWeight(col, row, 1.0f);
                }
            }
            SearchParams params;
            params.walkerType = walker;
            params.shootOverWall = false;
            params.speed = 1.3f;
            params.dps = 2.0f;
            // Rounds 0 and 2 search without the way coefficient, rounds 1 and 3 with it, so the
            // digest covers both kinds of pricing.
            params.wayCoef = round % 2 ? 0.02f : 0.0f;
            for (int32_t query = 0; query < 6; ++query) {
                // Separate declarations fix the order of the four draws. As arguments of one call
                // they could be drawn in any order, and the digest would depend on the compiler.
                const int32_t sc = below(map::kMapCells), sr = below(map::kMapCells);
                const int32_t ec = below(map::kMapCells), er = below(map::kMapCells);
                // Cells opened here stay open for the later queries of the round, so the order of
                // the queries is part of the digest too.
                pathFinder::setWalkable(sc, sr, true);
                pathFinder::setWalkable(ec, er, true);
                mix(pathFinder::findPath(sc, sr, ec, er, path, params).status);
                for (const Vec2& p : path) {
                    mix(static_cast<int32_t>(p.x));
                    mix(static_cast<int32_t>(p.y));
                }
            }
        }
        EXPECT_EQ(digest, expected[walker]);
    }
}

TEST_F(PathFinderTest, ASpentBudgetPostponesAndLeavesThePathAlone) {
    settings::set(settings::siPathFinderBudgetMicros, "11");
    // Time spent by earlier searches must not count, or the first search below could already be
    // postponed.
    pathFinder::resetBudget();
    // An end that cannot be reached makes the search visit every cell: far more than 11 microseconds.
    const DrawnMap closed = drawMap({"###", "#E#", "###"});
    // This search overruns the budget and still ends with its real answer. The limit shows on the
    // next call, which is put off before it does any work on the path.
    EXPECT_EQ(pathFinder::findPath(0, 0, closed.endCol, closed.endRow, path, {}).status, pathFinder::ssNoPath);
    EXPECT_GE(pathFinder::getSecondsSpent(), 0.000011);
    path.clear();
    // A point that no search from (0, 0) to (3, 3) would leave as the only one, so it shows that
    // the postponed call did not touch the path.
    path.add(Vec2(7, 7));
    EXPECT_EQ(pathFinder::findPath(0, 0, 3, 3, path, {}).status, pathFinder::ssPostponed);
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0], Vec2(7, 7));
    // The root queue's step starts a new period.
    vary::createQueue(game_queues::kRootQueue, {32, 0.0f, 1.0f, "root"});
    pathFinder::init(map::kMapCells, map::kMapCells);
    // Spends some time after init, so that the 0 read after the update comes from the queue's
    // step.
    pathFinder::findPath(0, 0, 83, 83, path, {});
    vary::update(0.02f);
    EXPECT_EQ(pathFinder::getSecondsSpent(), 0.0);
    EXPECT_EQ(pathFinder::findPath(0, 0, 3, 3, path, {}).status, pathFinder::ssFound);
    // The finder is shut down while the root queue still exists, the reverse of the order in which
    // both were set up.
    pathFinder::shutdown();
    vary::destroyQueue(game_queues::kRootQueue);
    // A budget of 0 is off.
    settings::set(settings::siPathFinderBudgetMicros, "0");
    pathFinder::init(map::kMapCells, map::kMapCells);
    drawMap({"###", "#E#", "###"});
    // The end is where the first drawing put it, since both use the default corner. With a limit
    // in force the second round would be postponed after the long first one.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(pathFinder::findPath(0, 0, closed.endCol, closed.endRow, path, {}).status, pathFinder::ssNoPath);
}

TEST_F(PathFinderTest, WithATargetThePathEndsWhereItCanBeAttacked) {
    // The target's footprint is 3 x 3 at (6, 0): its outer cells block, its middle is walkable.
    GameLuaObject* target = objectAt("target", 6, 0, 3);
    // This wall stands two rows below the way, so the first search must not report it as an
    // obstacle.
    GameLuaObject* wall = objectAt("wall", 3, 2, 1);
    const std::vector<std::string> rows = {
        "S.....TTTE",
        "......TtT.",
        "...W..TTT.",
    };
    SearchParams params;
    params.target = target;
    params.shootOverWall = false;
    params.range = 2.0f;
    // The end lies behind the target, in column 9. The path stops before the target all the same,
    // since with a target set reaching attack range is what ends it.
    DrawnMap m = drawMap(rows, wall, target);
    pathFinder::SearchResult result = find(m, params);
    ASSERT_EQ(result.status, pathFinder::ssFound);
    EXPECT_FALSE(result.meetsObstacle);
    EXPECT_EQ(describe(path), "0,0 1,0 2,0 3,0 4,0");  // (4, 0) is 2 from the target's cell (6, 0)

    // A wall across the way stops the path where the wall can be attacked and names it.
    pathFinder::init(map::kMapCells, map::kMapCells);
    GameLuaObject* far = objectAt("far", 7, 1, 3);
    m = drawMap({"############", "#S..W..TTTE#", "############"}, wall, far);
    params.target = far;
    // Range 1 does not reach from (3, 1) before the wall to the target's first cell at (7, 1),
    // even though shots may now pass over walls. So the wall has to be attacked first.
    params.range = 1.0f;
    params.shootOverWall = true;
    result = find(m, params);
    ASSERT_EQ(result.status, pathFinder::ssFound);
    EXPECT_TRUE(result.meetsObstacle);
    EXPECT_EQ(result.obstacle, wall);
    EXPECT_EQ(describe(path), "1,1 2,1 3,1");
    // Flyers pass over walls to the target.
    params.walkerType = pathFinder::kFlyWalker;
    // The grid and the target are those of the search before; only the walker differs. The path
    // ends at (6, 1), which is 1 from the target's cell (7, 1).
    result = find(m, params);
    EXPECT_FALSE(result.meetsObstacle);
    EXPECT_EQ(describe(path), "1,1 2,1 3,1 4,1 5,1 6,1");
}

TEST_F(PathFinderTest, TheGridAnswersItsQueries) {
    GameLuaObject* target = objectAt("target", 6, 0, 3);
    GameLuaObject* wall = objectAt("wall", 3, 0, 1);
    drawMap({"...W..TTT", "......TtT", "......TTT"}, wall, target);
    // The target's outer cell can be attacked, its walkable middle cannot. A wall's cell can,
    // although it is walkable and has only a weight.
    EXPECT_TRUE(pathFinder::isCellAttackable(kLeft + 6, kTop));
    EXPECT_FALSE(pathFinder::isCellAttackable(kLeft + 7, kTop + 1));
    EXPECT_TRUE(pathFinder::isCellAttackable(kLeft + 3, kTop));
    EXPECT_EQ(pathFinder::getClosestBuildingPointToTarget(target, Vec2(kLeft, kTop + 1)), Vec2(kLeft + 6, kTop + 1));
    EXPECT_TRUE(pathFinder::isWallOnLine(Vec2(kLeft, kTop), Vec2(kLeft + 6, kTop), target));
    // On the same line the wall is not in the way when it is itself the target.
    EXPECT_FALSE(pathFinder::isWallOnLine(Vec2(kLeft, kTop), Vec2(kLeft + 6, kTop), wall));
    // The target's nearest cell is 5 away and the range is 6, so distance allows both calls. Only
    // the flag for shooting over walls decides, because the wall at (3, 0) lies between.
    EXPECT_FALSE(pathFinder::buildingInRange(target, Vec2(kLeft + 1, kTop), false, 6.0f));
    EXPECT_TRUE(pathFinder::buildingInRange(target, Vec2(kLeft + 1, kTop), true, 6.0f));
    // From scripts: the wall's table answers "isWall".
    ASSERT_TRUE(run("pathFinder_getObjectAt(" + std::to_string(kLeft + 3) + ", " + std::to_string(kTop) +
                    "):getLuaObj().wall = true"));
    const std::string point = "Vec2(" + std::to_string(kLeft) + ", " + std::to_string(kTop) + ")";
    EXPECT_EQ(eval("pathFinder_findClosestWallOnAttackLines(" + point + ", false, false, false, true).kind"), "wall");
    EXPECT_EQ(eval("pathFinder_findClosestWallOnAttackLines(" + point + ", true, true, true, false)"), "nil");
    EXPECT_EQ(eval("pathFinder_getObjectAt(-1, 3)"), "nil");
    EXPECT_EQ(eval("pathFinder_getObjectAt(3, 84)"), "nil");
    // No cell of the grid was drawn for this object, and the point it gets has x 0 in spite of its
    // place at 50.
    ASSERT_TRUE(run("plain = createGameObject('plain') plain:getGamePosition():setPosFromCenter(Vec2(50, 50))"));
    EXPECT_EQ(eval("getClosestBuildingPointToTarget(plain, Vec2(3, 3)).x"), "0");
    // The script function takes the range before the flag, the other way round than the C++ one.
    // The distance from (0, 0) to (6, 0) is exactly 6, so the edge of the range counts as inside.
    EXPECT_EQ(eval("buildingInRange(pathFinder_getObjectAt(" + std::to_string(kLeft + 6) + ", " +
                   std::to_string(kTop) + "), " + point + ", 6, true)"),
              "true");
}

}  // namespace
}  // namespace scene_test
