// Unit paths from scripts: requests, the postponed search and its retry, the bypass search, following a path,
// directions, recorded paths and followers that outlive their handles or are never destroyed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/settings.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameplay/pathfinder/pathFinder_grid.h"
#include "tests/sources/gameAPI/logic/attack/attack_answer.h"
#include "tests/sources/gameAPI/logic/attack/attack_log_rig.h"
#include "tests/sources/gameplay/scene_rig.h"

namespace scene_test {
namespace {

using ::testing::ElementsAre;

class UnitPathTest : public SceneRig {
protected:
    // The follower a script global holds.
    UnitPath* follower(const char* global) {
        lua_getglobal(L(), global);
        UnitPath* path = fromLua<UnitPath*>(L(), -1);
        lua_pop(L(), 1);
        return path;
    }
};

TEST_F(UnitPathTest, ARequestToTheOwnPositionFinishesAtOnce) {
    ASSERT_TRUE(run("p = createPath(Vec2(10, 10), 2, 1, pathFinder.kDefaulWalker, nil)"));
    EXPECT_EQ(eval("p:gotoPos(Vec2(10, 10))"), "false");
    EXPECT_EQ(eval("p:isFinished()"), "true");
    EXPECT_EQ(eval("p:getResult()"), "1");
    EXPECT_EQ(eval("p:doesShootOverWall()"), "true");
}

TEST_F(UnitPathTest, AFollowerWalksItsPathAndMovesItsOwner) {
    ASSERT_TRUE(run(R"(
        unit = createGameObject('unit')
        p = createPath(Vec2(10, 10), 2.5, 0, pathFinder.kDefaulWalker, unit)
        found = p:gotoPos(Vec2(13, 10))
    )"));
    EXPECT_EQ(eval("found"), "true");
    UnitPath* path = follower("p");
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->getPath().size(), 4u);
    EXPECT_EQ(path->getDir(), 0u);
    EXPECT_EQ(pathFinder::getCrowd(13, 10), 1);
    // A step long enough for a progress of 2.5 moves one segment: the progress stays 1.5.
    path->update(1.0f);
    EXPECT_EQ(path->getIndex(), 1);
    EXPECT_FLOAT_EQ(path->getProgress(), 1.5f);
    EXPECT_FLOAT_EQ(path->getPosition().x, 12.5f);
    EXPECT_EQ(eval("unit:getPosition().x"), "12.5");
    for (int32_t i = 0; i < 10 && !path->isFinished(); ++i) path->update(0.2f);
    EXPECT_TRUE(path->isFinished());
    EXPECT_EQ(path->getPosition(), Vec2(13, 10));
    // The owner's end leaves the follower without owner.
    ASSERT_TRUE(run("unit:removeSelf() p:setPosition(Vec2(20, 20))"));
    EXPECT_EQ(eval("p:getPosition().x"), "20");
}

TEST_F(UnitPathTest, AWalkerLogicNeedsAPathAndMovesItsObject) {
    ASSERT_TRUE(run(R"(
        unit = createGameObject('unit')
        lost = unit:createWalkerLogic(nil)
        p = createPath(Vec2(10, 10), 3, 0, pathFinder.kDefaulWalker, unit)
        walker = unit:createWalkerLogic(p)
        p:gotoPos(Vec2(13, 10))
    )"));
    EXPECT_EQ(eval("lost"), "nil");
    EXPECT_EQ(eval("walker ~= nil"), "true");
    EXPECT_EQ(sceneObject(0)->getUpdateLogic() != nullptr, true);
    vary::update(0.25f);
    EXPECT_EQ(eval("unit:getPosition().x > 10"), "true");
    // The path's end leaves the logic a path it must not use: the scripts destroy the object with it.
    ASSERT_TRUE(run("unit:removeSelf() p:destroy()"));
}

TEST_F(UnitPathTest, APostponedRequestKeepsTheOldPathUntilItsRetry) {
    ASSERT_TRUE(run(R"(
        p = createPath(Vec2(10, 10), 1, 0, pathFinder.kDefaulWalker, nil)
        p:gotoPos(Vec2(20, 10))
    )"));
    UnitPath* path = follower("p");
    ASSERT_EQ(path->getPath().size(), 11u);
    path->update(1.5f);
    // Spend the budget: a closed end makes a search visit every cell.
    settings::set(settings::siPathFinderBudgetMicros, "11");
    pathFinder::resetBudget();
    for (int32_t col = 39; col <= 41; ++col)
        for (int32_t row = 39; row <= 41; ++row) pathFinder::setWalkable(col, row, col == 40 && row == 40);
    ASSERT_TRUE(run("q = createPath(Vec2(1, 1), 1, 0, 0, nil) q:gotoPos(Vec2(40, 40))"));
    EXPECT_EQ(eval("q:getResult()"), "0");
    EXPECT_EQ(eval("p:gotoPos(Vec2(10, 30))"), "true");
    EXPECT_EQ(eval("p:getResult()"), "2");
    EXPECT_FALSE(path->isSearchDone());
    ASSERT_EQ(path->getPath().size(), 11u);  // still the old one, still followed
    EXPECT_EQ(path->getPath()[10], Vec2(20, 10));
    path->update(0.5f);
    EXPECT_FLOAT_EQ(path->getPosition().x, 11.5f);  // a postponed follower stands
    settings::set(settings::siPathFinderBudgetMicros, "0");
    pathFinder::resetBudget();
    EXPECT_TRUE(path->retry());
    EXPECT_TRUE(path->isSearchDone());
    EXPECT_EQ(path->getResult(), pathFinder::ssFound);
    EXPECT_EQ(path->getPath()[path->getPath().size() - 1], Vec2(10, 30));
}

TEST_F(UnitPathTest, WithBypassPriorityASecondSearchOpensEveryCell) {
    ASSERT_TRUE(run(R"(
        p = createPath(Vec2(10, 10), 1, 0, pathFinder.kDefaulWalker, nil)
        p:setBypassWallsPriority(true)
        found = p:gotoPos(Vec2(15, 10))
    )"));
    EXPECT_EQ(eval("found"), "true");
    EXPECT_EQ(eval("p:getResult()"), "1");
    UnitPath* path = follower("p");
    EXPECT_EQ(path->getPath().size(), 6u);
    for (int32_t i = 0; i < 10 && !path->isFinished(); ++i) path->update(1.0f);
    ASSERT_TRUE(path->isFinished());
    // Along a corridor of cells of weight 1 the first search finds its own, longer way.
    for (int32_t col = 10; col <= 15; ++col) pathFinder::setWeight(col, 20, 1.0f);
    pathFinder::setWeight(15, 21, 1.0f);
    pathFinder::setWeight(15, 22, 1.0f);
    ASSERT_TRUE(run("p:setPosition(Vec2(10, 20)) p:gotoPos(Vec2(15, 22))"));
    EXPECT_EQ(path->getPath().size(), 7u);
    EXPECT_EQ(path->getPath()[5], Vec2(15, 21));
}

TEST_F(UnitPathTest, AOnePointPathJumpsThereFacingTheTarget) {
    ASSERT_TRUE(run("p = createPath(Vec2(6, 6), 1, 0, 0, nil) found = p:gotoPos(Vec2(6.5, 6.5))"));
    EXPECT_EQ(eval("found"), "true");
    EXPECT_EQ(eval("p:isFinished()"), "true");
    EXPECT_NEAR(follower("p")->getAngle(), std::numbers::pi_v<float> / 4.0f, 1e-6f);
    EXPECT_EQ(eval("p:getPosition().x .. ',' .. p:getPosition().y"), "6,6");
}

TEST_F(UnitPathTest, DirectionsComeFromTheNearestEighthOfATurn) {
    struct Case {
        float angle;
        uint32_t direction;
    };
    const float pi = std::numbers::pi_v<float>;
    const std::vector<Case> cases = {
        {-0.1f, 8},     {0.0f, 0},           {0.1f, 0},         {pi / 2, 2},         {-pi / 2, 6},
        {pi, 4},        {2 * pi - 0.39f, 8}, {pi / 8 - 0.01f, 0}, {pi / 8 + 0.01f, 1}, {-3 * pi / 4, 5},
    };
    ASSERT_TRUE(run("p = createPath(Vec2(1, 1), 1, 0, 0, nil)"));
    UnitPath* path = follower("p");
    for (const Case& c : cases) {
        path->setRecordedPath(Vec2(3, 3), nullptr, 0, c.angle);
        EXPECT_EQ(path->getDir(), c.direction) << c.angle;
        EXPECT_EQ(eval("p:getDir()"), std::to_string(c.direction));
    }
}

TEST_F(UnitPathTest, ARecordedPathIsFollowedWithoutSearching) {
    ASSERT_TRUE(run("p = createPath(Vec2(1, 1), 2, 0, 0, nil)"));
    UnitPath* path = follower("p");
    const int8_t points[] = {4, 4, 5, 4, 6, 5};
    path->setRecordedPath(Vec2(4.3f, 4.0f), points, 3, 0.0f);
    EXPECT_EQ(path->getResult(), pathFinder::ssFound);
    EXPECT_FALSE(path->isFinished());
    ASSERT_EQ(path->getPath().size(), 3u);
    // The step speed is taken from the whole cell (4, 4) toward (5, 4).
    EXPECT_FLOAT_EQ(path->getStepSpeed(), 2.0f);
    EXPECT_EQ(path->getDir(), 0u);
    path->update(0.25f);
    EXPECT_FLOAT_EQ(path->getPosition().x, 4.5f);
}

TEST_F(UnitPathTest, HandlesOfDestroyedFollowersAnswerNothing) {
    logCapture.start();
    ASSERT_TRUE(run("p = createPath(Vec2(1, 1), 1, 0, 0, nil) p:destroy()"));
    EXPECT_EQ(eval("p:getResult()"), "nil");
    EXPECT_EQ(eval("p:gotoPos(Vec2(3, 3))"), "nil");
    ASSERT_TRUE(run("p:destroy()"));
    // Followers never destroyed end with the map.
    ASSERT_TRUE(run("for i = 1, 5 do createPath(Vec2(i, i), 1, 0, 0, nil) end"));
    EXPECT_EQ(UnitPath::getNumAlive(), 5);
    map::shutdown();
    EXPECT_EQ(UnitPath::getNumAlive(), 0);
    map::init();
}

TEST_F(UnitPathTest, AnAngleOutsideAFullTurnIsReportedAndKept) {
    ASSERT_TRUE(run("p = createPath(Vec2(1, 1), 1, 0, 0, nil) p:setAngle(400)"));
    EXPECT_THAT(asserts.take(), ElementsAre("mAngle>-360 && mAngle<360"));
    EXPECT_EQ(eval("p:getAngle()"), "400");
    ASSERT_TRUE(run("p:setAngle(math.pi)"));
    EXPECT_EQ(eval("math.floor(p:getAngleDegrees() + 0.5)"), "180");
}

TEST_F(UnitPathTest, TargetsAreAimedAtTheMiddleOfTheirFootprint) {
    ASSERT_TRUE(run(R"(
        target = createGameObject('target')
        target:getGamePosition():setSize(2)
        target:getGamePosition():setPosition(Vec2(20, 10))
        p = createPath(Vec2(10, 11), 1, 1, pathFinder.kDefaulWalker, nil)
        found = p:gotoTarget(target)
    )"));
    EXPECT_EQ(eval("found"), "true");
    // Shooting over walls with range 1: the path stops within 1 of the middle cell (21, 11).
    const pathFinder::PathPoints& path = follower("p")->getPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[path.size() - 1], Vec2(20, 11));
    EXPECT_EQ(eval("p:gotoTarget(nil)"), "false");
}

// Followers forget nothing on their own: an object that their scripts name again while it hears "destroy" is no
// target once it ended, and the sweep that frees it leaves them nothing to read.
TEST_F(UnitPathTest, ATargetNamedAgainInItsEndIsNoneOnceFreed) {
    ASSERT_TRUE(run(R"(
        target = createGameObject('target')
        target:getGamePosition():setPosition(Vec2(20, 10))
        p = createPath(Vec2(10, 10), 1, 1, pathFinder.kDefaulWalker, nil)
        target:getLuaObj().destroy = function(self) p:gotoTarget(self.object) end
    )"));
    // The request made in "destroy" waits for the next budget period.
    settings::set(settings::siPathFinderBudgetMicros, "100");
    pathFinder::resetBudget();
    pathFinder::detail::addSpent(1.0);
    ASSERT_TRUE(run("target:removeSelf() target = nil"));
    UnitPath* path = follower("p");
    ASSERT_FALSE(path->isSearchDone());
    graveyard::sweep();
    settings::set(settings::siPathFinderBudgetMicros, "0");
    pathFinder::resetBudget();
    EXPECT_TRUE(path->retry());
    EXPECT_EQ(path->getResult(), pathFinder::ssFound);
    ASSERT_FALSE(path->getPath().empty());
    EXPECT_EQ(path->getPath()[path->getPath().size() - 1], Vec2(19, 10)) << "within range of the point, no object";
    EXPECT_EQ(eval("p:getObstacle()"), "nil");
}

// A unit's path in a real battle: the attack base with a star port and its units, the battle started, and the
// battle log read back by a player.
class UnitPathBattleTest : public UnitPathTest {
protected:
    void SetUp() override {
        UnitPathTest::SetUp();
        for (const char* folder : {"configs", "strings"})
            std::filesystem::copy(std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "data" / folder,
                                  storage->pathOf(file::stData, folder), std::filesystem::copy_options::recursive);
        localization::init();
        config::init();
        vary::createQueue(game_queues::kGameAPIQueue, game_queues::kGameAPIQueueDesc);
        vary::createQueue(game_queues::kAttackLogQueue, game_queues::kAttackLogQueueDesc);
        gameAPI::protocol::init();
    }
    void TearDown() override {
        gameAPI::profile::releaseStarBase();
        gameAPI::protocol::shutdown();
        vary::destroyQueue(game_queues::kAttackLogQueue);
        vary::destroyQueue(game_queues::kGameAPIQueue);
        config::shutdown();
        localization::shutdown();
        UnitPathTest::TearDown();
    }

    gameAPI::AttackInfo* startBattle() {
        mAnswer = attack_test::attackAnswer();
        gameAPI::StarBase* base = gameAPI::profile::createStarBase(mAnswer);
        if (!base) return nullptr;
        gameAPI::AttackInfo& attack = base->getAttackInfo();
        attack.setStatus(gameAPI::AttackInfo::sGoingToBattle);
        if (!attack.startBattle()) return nullptr;
        return &attack;
    }

    game_logic::profile_data::ProfileData mAnswer;
};

TEST_F(UnitPathBattleTest, AWalkingUnitWritesItsMovesIntoTheBattleLog) {
    gameAPI::AttackInfo* attack = startBattle();
    ASSERT_NE(attack, nullptr);
    ASSERT_EQ(attack->getStatus(), gameAPI::AttackInfo::sBattle);
    ASSERT_EQ(attack->getAttackLog().getStatus(), gameAPI::AttackLog::sRecording);
    ASSERT_EQ(attack->unitSpawn(0, 0, Vec2(10, 10)), 0);
    ASSERT_TRUE(run(R"(
        p = createPath(Vec2(10, 10), 4, 0, pathFinder.kDefaulWalker, nil)
        p:setUnitID(0)
        p:gotoPos(Vec2(13, 10))
    )"));
    UnitPath* path = follower("p");
    ASSERT_NE(path, nullptr);
    for (int32_t i = 0; i < 20 && !path->isFinished(); ++i) {
        path->update(0.25f);
        attack->getAttackLog().update(0.25f);
    }
    ASSERT_TRUE(path->isFinished());
    // The arrival is written once without points; a turn north writes the new path with its angle in whole
    // thousandths of a radian.
    ASSERT_TRUE(run("p:gotoPos(Vec2(13, 10)) p:gotoPos(Vec2(13, 10)) p:gotoPos(Vec2(13, 12))"));
    // A path of a unit that was never landed writes nothing.
    ASSERT_TRUE(run("q = createPath(Vec2(20, 20), 4, 0, pathFinder.kDefaulWalker, nil) q:setUnitID(5) "
                    "q:gotoPos(Vec2(22, 20)) q:destroy()"));
    asserts.take();

    // The battle is still running: the player reads what was written so far, closed by an end record.
    const attack_test::Bytes bytes =
        attack_test::written(attack->getAttackLog()) + attack_test::Bytes(1, gameAPI::AttackLog::laEnd);
    gameAPI::AttackLog player;
    attack_test::EventLines lines(&player);
    ASSERT_TRUE(player.setupPlayer(bytes.data(), static_cast<uint32_t>(bytes.size())));
    player.setReplayListener(&lines);
    ASSERT_TRUE(player.startPlaying(180));
    for (int32_t i = 0; i < 100 && player.getStatus() == gameAPI::AttackLog::sPlaying; ++i) player.update(0.5f);
    EXPECT_THAT(lines.lines, ElementsAre("spawnUnit 0 10 10",
                                         "unitMove 0 10.00 10.00 0.000 4 10,10 11,10 12,10 13,10",
                                         "unitMove 0 13.00 10.00 0.000 0",
                                         "unitMove 0 13.00 10.00 1.570 3 13,10 13,11 13,12", "replayEnd"));
}

// Valid battle uids are 0 and above and -1000 and below: only their paths' moves are written.
TEST_F(UnitPathBattleTest, MovesAreWrittenForEveryValidUid) {
    gameAPI::AttackInfo* attack = startBattle();
    ASSERT_NE(attack, nullptr);
    ASSERT_EQ(attack->unitSpawn(0, 0, Vec2(10, 10)), 0);
    for (const int32_t uid : {-1000, -999, -1, -1001}) {
        ASSERT_TRUE(run("p = createPath(Vec2(10, 10), 4, 0, pathFinder.kDefaulWalker, nil) p:setUnitID(" +
                        std::to_string(uid) + ") p:gotoPos(Vec2(12, 10)) p:destroy()"));
    }
    asserts.take();
    const attack_test::Bytes bytes =
        attack_test::written(attack->getAttackLog()) + attack_test::Bytes(1, gameAPI::AttackLog::laEnd);
    gameAPI::AttackLog player;
    attack_test::EventLines lines(&player);
    ASSERT_TRUE(player.setupPlayer(bytes.data(), static_cast<uint32_t>(bytes.size())));
    player.setReplayListener(&lines);
    ASSERT_TRUE(player.startPlaying(180));
    for (int32_t i = 0; i < 100 && player.getStatus() == gameAPI::AttackLog::sPlaying; ++i) player.update(0.5f);
    EXPECT_THAT(lines.lines, ElementsAre("spawnUnit 0 10 10", "unitMove -1000 10.00 10.00 0.000 3 10,10 11,10 12,10",
                                         "unitMove -1001 10.00 10.00 0.000 3 10,10 11,10 12,10", "replayEnd"));
}

}  // namespace
}  // namespace scene_test
