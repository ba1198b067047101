// Towers searching the grid of units fight the same battle as towers walking the whole unit list: the same
// targets, shots, splashes, heals and script calls, step by step, while units walk across squares, stand on
// square edges and range limits, die, end themselves and each other and pull others in the middle of a step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "sources/gameplay/update_logic/unit_grid.h"
#include "tests/sources/gameplay/towers_logic/tower_rig.h"

namespace {

using battle_test::TowerRig;
using namespace towers_logic;
using Lines = std::vector<std::string>;

// Plays a seeded battle twice, once with the full scan of units and once with the grid, and
// compares the two records line by line. The Lua text defines the spawn functions; fight calls
// them with seeded random numbers, steps the battle and notes the script calls and the towers'
// targets after each step. Both runs must draw the same numbers in the same order and start from a
// fresh map, or the records would differ for reasons that have nothing to do with the search. The
// test then checks that the battle was lively enough to prove something.
constexpr const char* kBattle = R"lua(
-- The ended units by name (their tables answer every unknown key).
gone = {}
function spawnUnit(name, x, y, endX, endY, targetType, enemy, hp, fate, partner, uid)
  local o = createGameObject(name)
  o:getGamePosition():setPosFromCenter(Vec2(x, y))
  local t = objects[name]
  t.answers.getUnitCType = uid % 4
  t.answers.getPriorityBuildingGroup = 0
  local path = createPath(Vec2(x, y), 1.0, 1, 0, o)
  path:gotoPos(Vec2(endX, endY))
  local logic = o:createUnitUpdateLogic(path)
  logic:setIsEnemy(enemy)
  logic:setTargetType(targetType)
  logic:setUID(uid)
  t.answers.receiveDamage = function(self, amount)
    -- Some hit units pull their partner to them in the middle of the tower's search.
    if uid % 5 == 4 and objects[partner] and not gone[partner] and not gone[name] then
      objects[partner].object:getGamePosition():setPosFromCenter(self.object:getGamePosition():getCenterPosition())
    end
    hp = hp - amount
    if hp > 0 or gone[name] then return end
    if fate == 0 then logic:setState(1) return end
    gone[name] = true
    if fate == 2 and objects[partner] and not gone[partner] then
      gone[partner] = true
      objects[partner].object:removeSelf()
    end
    self.object:removeSelf()
  end
end

function spawnHealer(name, x, y, endX, endY, enemy, uid)
  local o = createGameObject(name)
  o:getGamePosition():setPosFromCenter(Vec2(x, y))
  objects[name].answers.getUnitCType = 0
  objects[name].answers.getPriorityBuildingGroup = 0
  local path = createPath(Vec2(x, y), 1.0, 1, 0, o)
  path:gotoPos(Vec2(endX, endY))
  local hero = o:createHeroUpdateLogic(path)
  hero:getUnitUpdateLogic():setIsEnemy(enemy)
  hero:getUnitUpdateLogic():setUID(uid)
  hero:addAbility(2, 1)
end

local kinds = { "createGatlingUpdateLogic", "createPlasmaUpdateLogic", "createTeslaUpdateLogic",
                "createRocketLauncherUpdateLogic", "createMultiRocketUpdateLogic", "createAntiAirUpdateLogic" }
function spawnTower(name, i, x, y, range, targetType)
  local o = createGameObject(name)
  o:getGamePosition():setPosFromCenter(Vec2(x, y))
  local kind = kinds[i % 6 + 1]
  local tower = o[kind](o)
  tower:setAttackRange(range)
  tower:setDPS(100)
  tower:setAttackCycleTime(0.3)
  tower:setTargetType(targetType)
  if kind == "createPlasmaUpdateLogic" then tower:setAppeared() tower:setBulletSpeed(6) end
  if kind == "createTeslaUpdateLogic" then tower:setLightningsDelays(0.1, 0.1) tower:setAdditionalAttackRange(2.5) end
  if kind == "createRocketLauncherUpdateLogic" or kind == "createAntiAirUpdateLogic" then tower:setBulletSpeed(8) end
  if kind == "createAntiAirUpdateLogic" then tower:setSplashRange(2) end
  if kind == "createMultiRocketUpdateLogic" then
    tower:setTimeToTarget(0.4) tower:setSplashRange(2.5)
    tower:setPrepareForAttackState(1) tower:setPrepareForAttackState(2)
  end
end
)lua";

// Owns the battle runner and the clean-up of the scan switch.
class GridBattleTest : public TowerRig {
protected:
    void TearDown() override {
        // The switch is global and would otherwise carry a full scan over into later tests.
        unit_grid::testing::setFullScan(false);
        TowerRig::TearDown();
    }

    // The seeded battle; the record holds every script call and each tower's target after every step.
    Lines fight(uint32_t seed, bool fullScan) {
        // Set before the first spawn, so that one way of searching holds for the whole battle.
        unit_grid::testing::setFullScan(fullScan);
        // Running the script again also empties its table of ended units. The names repeat in each
        // battle, and a name left in that table could not end a second time.
        EXPECT_TRUE(run(kBattle));
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> any(4.0f, 80.0f);
        std::uniform_int_distribution<int> edge(1, 20);
        std::uniform_int_distribution<int> hp(20, 120);
        std::vector<Vec2> towers;
        for (int i = 0; i < 18; ++i) {
            // x is a multiple of 4 from 4 to 80, which puts the tower itself on a square edge; y
            // is free.
            const Vec2 at(static_cast<float>(edge(random) * 4), any(random));
            const float range = 3.0f + static_cast<float>(i % 5);
            towers.push_back(at);
            std::ostringstream call;
            // i % 6 picks the kind, so 18 towers give three of each. Towers 3, 7, 11 and 15 get
            // target type 1, since i is odd there, and the rest get 2.
            call << "spawnTower('t" << i << "', " << i << ", " << at.x << ", " << at.y << ", " << range << ", "
                 << (i % 4 == 3 ? i % 2 : 2) << ")";
            EXPECT_TRUE(run(call.str()));
            // A unit standing exactly at the range limit of the tower.
            std::ostringstream limit;
            // x and range are whole numbers, so their sum prints exactly: a tower at x 8 with
            // range 4 gets its unit at 12. Both y values are printed from the same float, so the
            // text is the same. Start and end are equal, which keeps the unit on the limit.
            limit << "spawnUnit('l" << i << "', " << at.x + range << ", " << at.y << ", " << at.x + range << ", "
                   << at.y << ", 0, true, 40, 1, '', " << 500 + i << ")";
            EXPECT_TRUE(run(limit.str()));
        }
        std::uniform_real_distribution<float> near(-12.0f, 12.0f);
        for (int i = 0; i < 160; ++i) {
            // Starts around a tower, a third of them on square edges, and walks to another tower.
            const size_t home = static_cast<size_t>(i) % towers.size();
            Vec2 from = towers[home] + Vec2(near(random), near(random));
            // Rounds to the nearest multiple of 4: 13.2 / 4 is 3.3, which rounds to 3 and gives
            // 12.
            if (i % 3 == 0) from.x = std::round(from.x / 4.0f) * 4.0f;
            // The factor narrows the spread from 12 to 2.4 on each axis, so the walkers converge
            // near the tower five further on in the list.
            const Vec2 to = towers[(home + 5) % towers.size()] + Vec2(near(random), near(random)) * 0.2f;
            std::ostringstream call;
            // The remainders mix the roles. Unit 14, for example, pulls u15 to itself when hit (14
            // % 5 is 4) and takes it along when its health runs out (14 % 3 is 2). The last unit's
            // partner wraps round to u0.
            call << "spawnUnit('u" << i << "', " << from.x << ", " << from.y << ", " << to.x << ", " << to.y << ", "
                 << i % 2 << ", " << (i % 9 != 0 ? "true" : "false") << ", " << hp(random) << ", " << i % 3
                 << ", 'u" << (i + 1) % 160 << "', " << i << ")";
            EXPECT_TRUE(run(call.str()));
        }
        // Healers of both sides walking through the crowd.
        for (int i = 0; i < 4; ++i) {
            const Vec2 from = towers[static_cast<size_t>(i) * 3] + Vec2(near(random), near(random)) * 0.5f;
            // The indices run 7, 10, 13 and 16, inside the 18 towers.
            const Vec2 to = towers[static_cast<size_t>(i) * 3 + 7];
            std::ostringstream call;
            // The uids -1001 to -1004 stay clear of the other units and of the -1 that stands for
            // no target in the record.
            call << "spawnHealer('h" << i << "', " << from.x << ", " << from.y << ", " << to.x << ", " << to.y << ", "
                 << (i % 2 == 0 ? "true" : "false") << ", " << -1001 - i << ")";
            EXPECT_TRUE(run(call.str()));
        }
        Lines record = heard();
        for (int step = 0; step < 240; ++step) {
            // The loop counter hides the rig's method of the same name, so this-> is required.
            this->step();
            for (const std::string& line : heard()) record.push_back(line);
            std::string targets = "targets";
            // The order of the tower list fixes the column of each tower, so a changed number
            // means a changed target.
            for (const TowerLogicBase* tower : TowerLogicBase::towers()) {
                const UnitUpdateLogic* target = tower->getTarget().getUnit();
                targets += " " + std::to_string(target ? target->getUID() : -1);
            }
            record.push_back(targets);
        }
        record.push_back("units left " + std::to_string(UnitUpdateLogic::getNumUnits()));
        // A fresh map for the next battle, after the frame's sweep that frees the ended objects.
        map::shutdown();
        graveyard::sweep();
        pathFinder::shutdown();
        pathFinder::init(map::kMapCells, map::kMapCells);
        map::init();
        // Throws away what the scripts heard during the clean-up; it would otherwise open the next
        // battle's record.
        heard();
        return record;
    }
};

TEST_F(GridBattleTest, TowersFightAsIfTheyWalkedEveryUnit) {
    // Set once, ahead of the loop, so that the healers of all six battles work with the same
    // figures.
    star_base_test::setDocument(
        ctHeroes,
        "<key>abilities</key><dict><key>healing</key><dict><key>first_start_countdown</key><real>0.5</real>"
        "<key>reload_countdown</key><real>0.3</real><key>duration</key><real>0.2</real>"
        "<key>radius</key><real>3</real><key>hp_recover</key><real>5</real></dict></dict>");
    for (const uint32_t seed : {7u, 1234u, 99991u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Lines reference = fight(seed, true);
        const Lines grid = fight(seed, false);
        // Lines are compared before the lengths, so a failure names the first line where the
        // battles part instead of just two different totals.
        for (size_t i = 0; i < std::min(grid.size(), reference.size()); ++i)
            ASSERT_EQ(grid[i], reference[i]) << "line " << i;
        ASSERT_EQ(grid.size(), reference.size());
        // The battle was a real one: units ended, towers switched targets, splashes and lightnings hit.
        int32_t switches = 0;
        int32_t chained = 0;
        int32_t healed = 0;
        std::string before;
        for (const std::string& line : reference) {
            chained += line.find("startSmallChildLightningFx") != std::string::npos;
            healed += line.find(" onAddBuff 5 5 ") != std::string::npos;
            // Finding the word at position 0 makes this a prefix test; other lines only feed the
            // two counts above.
            if (line.rfind("targets", 0) != 0) continue;
            // Counts steps in which at least one target changed, not single changes: going from
            // "targets 3 -1" to "targets 3 7" adds one. The first such line has nothing to compare
            // with and adds none.
            switches += !before.empty() && line != before;
            before = line;
        }
        // 18 units at range limits, 160 walkers and 4 healers make 182, so this line would mean
        // that no unit ended.
        EXPECT_NE(reference.back(), "units left 182");
        EXPECT_GT(switches, 20);
        EXPECT_GT(chained, 0);
        EXPECT_GT(healed, 10);
    }
}

}  // namespace
