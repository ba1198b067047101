// A replay driven the way the battle screen drives it: StarBaseHelper starts the preview and the battle, the
// replay listener hands the recorded spawn and hit to the scripts, which answer through StarBaseHelper, and
// the recorded end finishes the battle at speed 1.
#include <gtest/gtest.h>

#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/gameplay/attack/AttackListener.h"
#include "tests/sources/gameplay/update_logic/battle_rig.h"

namespace {

using attack_test::Bytes;
using attack_test::le;
using gameAPI::AttackInfo;
using gameAPI::AttackLog;

Bytes after(uint16_t ms, AttackLog::LogAction code, const Bytes& payload) {
    return Bytes(1, static_cast<char>(AttackLog::laTimeMs)) + le<uint16_t>(ms) + Bytes(1, static_cast<char>(code)) +
           payload;
}

class ReplayRunTest : public battle_test::BattleRig {
protected:
    void TearDown() override {
        replay_listener::shutdown();
        BattleRig::TearDown();
    }
};

TEST_F(ReplayRunTest, StarBaseHelperRunsAReplayToItsFinishAtSpeedOne) {
    const Bytes log = "\x07" + le<float>(180.0f) +
                      after(200, AttackLog::laSpawnUnit, Bytes(1, 0) + le<uint16_t>(12) + le<uint16_t>(14)) +
                      after(300, AttackLog::laHitUnit, le<int16_t>(0) + le<int8_t>(30)) +
                      after(500, AttackLog::laEnd, "");
    auto replayAnswer = star_base_test::builder::answerForMode(gameAPI::modeReplay);
    replayAnswer.mutable_replay_mode_data()->set_attack_log(log);
    gameAPI::StarBase* base = load(std::move(replayAnswer));
    ASSERT_NE(base, nullptr);
    AttackInfo& attack = base->getAttackInfo();
    ASSERT_TRUE(attack.addUnitGroup(0, 3, 1, 4, -1));
    // The battle scripts: a spawn asks StarBaseHelper for the unit's UID, a hit reaches it through the unit.
    ASSERT_TRUE(run(R"lua(
spawned = {}
function spawnUnit(unitType, cell, released)
  spawned[#spawned + 1] = StarBaseHelper:spawnUnit(0, cell)
  heard[#heard + 1] = string.format("spawnUnit %d (%d,%d) %s", unitType, cell.x, cell.y, tostring(released))
end
)lua"));
    EXPECT_EQ(eval("StarBaseHelper:startPreview()"), "true");
    EXPECT_EQ(attack.getStatus(), AttackInfo::sPreview);
    EXPECT_EQ(eval("StarBaseHelper:goToBattle()"), "true");
    EXPECT_EQ(attack.getStatus(), AttackInfo::sBattle);
    ASSERT_TRUE(run("setupReplayListener()\nStarBaseHelper:setReplaySpeed(1)"));
    EXPECT_EQ(attack.getAttackLog().getStatus(), AttackLog::sPlaying);

    UnitUpdateLogic* made = nullptr;
    for (int32_t frame = 0; frame < 600 && attack.getAttackLog().getStatus() == AttackLog::sPlaying; ++frame) {
        attack.getAttackLog().update(1.0f / 60.0f);
        // The unit the script spawned takes the recorded hits through StarBaseHelper.
        if (!made && eval("spawned[1]") == "0") {
            made = unit("u0", Vec2(12.0f, 14.0f), false, 3);
            made->setUID(0);
            answer("u0", "replay_receiveDamage", "function(me, v) StarBaseHelper:hitUnit(0, v) end");
        }
    }
    EXPECT_EQ(heardOf("spawnUnit"), (std::vector<std::string>{"spawnUnit 3 (12,14) true"}));
    ASSERT_NE(attack.getSpawnedUnit(0), nullptr);
    EXPECT_LT(attack.getSpawnedUnit(0)->health, attack.getSpawnedUnit(0)->maxHealth);
    EXPECT_EQ(attack.getStatus(), AttackInfo::sFinished);
    EXPECT_EQ(attack.getAttackLog().getStatus(), AttackLog::sStopped);
    EXPECT_EQ(attack.getAttackLog().getSpeed(), 1);
    EXPECT_EQ(vary::getQueueSpeed(game_queues::kAttackLogQueue), 1.0f);
    EXPECT_EQ(replay_listener::get(), nullptr);
    EXPECT_EQ(eval("StarBaseHelper:finishBattle('')"), "false");
}

}  // namespace
