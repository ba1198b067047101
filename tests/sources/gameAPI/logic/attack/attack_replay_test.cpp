// A fixture attack fought by small battle scripts at a fixed 1/60 s frame with seeded random sources from a
// timeline of drops until the timer ends; its log reaches the test game server and is replayed on a replay base
// of the same answer to the same end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "sources/gameAPI/logic/attack/AttackListener.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "tests/sources/gameAPI/logic/attack/attack_session_rig.h"

namespace attack_test {
namespace {

using gameAPI::AttackLog;
using gameAPI::Building;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kBattleSeconds = 30.0f;
constexpr int32_t kMaxFrames = 60 * 60;

// Headquarters, storages, a mine, walls and one tower of each kind: (type, uid, cell corner).
const std::vector<std::tuple<int32_t, uint32_t, int32_t, int32_t>> kFixture = {
    {Building::btHeadquarters, 1, 20, 20},  {Building::btTitanStorage, 2, 14, 20},
    {Building::btEnergyStorage, 3, 26, 20}, {Building::btTitanMine, 4, 20, 14},
    {Building::btWall, 5, 17, 17},          {Building::btWall, 6, 18, 17},
    {Building::btGattlingTower, 7, 12, 12}, {Building::btRocketLauncher, 8, 30, 12},
    {Building::btMultiRocket, 9, 12, 30},   {Building::btAntiAircraftTower, 10, 30, 30},
    {Building::btTeslaTower, 11, 24, 30},   {Building::btPlasmaTower, 12, 16, 30},
    {Building::btAmplifyingTower, 13, 8, 20},
};

// The timeline of drops: frame and cell.
const std::vector<std::tuple<int32_t, int32_t, int32_t>> kDrops = {
    {30, 4, 20}, {36, 4, 21}, {90, 20, 4}, {150, 36, 20}, {151, 36, 21}, {152, 36, 22}, {400, 20, 36},
};

// The battle scripts: dropped units walk a cell at a time to the nearest standing building (walls aside) and
// hit it through `Building:makeDamage`; in a replay the units only walk and the recorded hits do the damage.
constexpr const char* kBattleScript = R"lua(
function Vec2(x, y) return { x = x, y = y } end
function getBattleAnalyticsString() return "" end
function getBattleAliveUnitsString() return "" end
math.randomseed(20261217)
units = {}
local function nearest(u)
  local best, bestDistance
  for _, uid in ipairs(targets) do
    local b = StarBaseHelper:getBuilding(uid)
    if b and b:getHealth() > 0 and b:getBuildingType() ~= Building.btWall then
      local p = b:getPosition()
      local d = math.abs(p.x - u.x) + math.abs(p.y - u.y)
      if not best or d < bestDistance then best, bestDistance = b, d end
    end
  end
  return best
end
function spawnUnit(unitType, cell, released)
  StarBaseHelper:spawnUnit(0, cell)
  units[#units + 1] = { x = cell.x, y = cell.y, wait = 0 }
end
function drop(x, y) spawnUnit(0, Vec2(x, y), false) end
function tick(dt)
  for _, u in ipairs(units) do
    u.wait = u.wait - dt
    if u.wait <= 0 then
      local target = nearest(u)
      if target then
        local p = target:getPosition()
        local dx, dy = p.x - u.x, p.y - u.y
        if math.abs(dx) + math.abs(dy) > 2 then
          if math.abs(dx) >= math.abs(dy) then u.x = u.x + (dx > 0 and 1 or -1) else u.y = u.y + (dy > 0 and 1 or -1) end
          u.wait = 0.25
        else
          if not replaying then target:makeDamage(40 + math.random(0, 30)) end
          u.wait = 0.5 + math.random(0, 2) * 0.1
        end
      end
    end
  end
end
function replay_inflictDamageToBuildingByUID(uid, percent)
  local b = StarBaseHelper:getBuilding(uid)
  if b then b:makeDamage(percent * b:getMaxHealth() / 100) end
end
)lua";

// Where the fight stood at its end.
struct Outcome {
    std::vector<std::pair<uint32_t, float>> destroyed;  // uid and log time, in order
    float firstRecord = 0;  // log time of the first record: a recorded log starts there, a replayed one at 0
    int32_t percent = 0;
    bool hqDestroyed = false;
    int32_t stars = 0;
    std::vector<int32_t> looted;
};

class AttackReplayTest : public AttackSessionTest {
protected:
    void TearDown() override {
        replay_listener::shutdown();
        AttackSessionTest::TearDown();
    }

    static builder::ProfileData fixtureAnswer() {
        builder::ProfileData answer = attackAnswer();
        answer.mutable_attack_mode_data()->mutable_units(0)->set_count(10);
        answer.mutable_attack_mode_data()->mutable_star_ports(0)->set_units_capacity(40);
        for (const auto& [type, uid, x, y] : kFixture) {
            game_logic::builds::Build* build = builder::addBuild(answer, type, uid, 1, x, y);
            // The storages and the mine hold what the attack can loot.
            if (type == Building::btTitanStorage || type == Building::btTitanMine || type == Building::btEnergyStorage) {
                auto* stored = build->add_resources();
                stored->set_type(type == Building::btEnergyStorage ? game_logic::resources::ENERGY
                                                                   : game_logic::resources::TITAN);
                stored->set_count(5000);
            }
        }
        return answer;
    }

    // The script's units, its seeds and the fixture's UIDs as its global `targets`.
    void startScripts(bool replaying) {
        std::srand(1);
        run(kBattleScript);
        std::string list = "targets = {";
        for (const auto& [type, uid, x, y] : kFixture) list += std::to_string(uid) + ",";
        run((list + "}\nreplaying = " + (replaying ? "true" : "false")).c_str());
    }

    // One frame of the battle; notes the buildings destroyed in it at the log's time.
    void frame(StarBase* base, Outcome& outcome) {
        AttackInfo& attack = base->getAttackInfo();
        // A replay's speed scales the step of the log's queue and of the game.
        const float dt = kFrame * vary::getQueueSpeed(root::kAttackLogQueue);
        attack.getAttackLog().update(dt);
        run(("tick(" + std::to_string(dt) + ")").c_str());
        attack.update(dt);
        gameAPI::protocol::sendActions(false);
        for (const auto& [type, uid, x, y] : kFixture) {
            Building* b = base->getBuildingByUID(uid);
            const bool noted = std::any_of(outcome.destroyed.begin(), outcome.destroyed.end(),
                                           [&](const auto& d) { return d.first == uid; });
            if (b && b->getHealth() <= 0 && !noted) outcome.destroyed.emplace_back(uid, attack.getAttackLog().getLogTime());
        }
    }

    static void settle(StarBase* base, Outcome& outcome) {
        AttackInfo& attack = base->getAttackInfo();
        outcome.percent = attack.getDestroyedPercent();
        outcome.hqDestroyed = attack.isHQDestroyed();
        // One star each for half the base, the headquarters and the whole base.
        outcome.stars = (outcome.percent >= 50) + outcome.hqDestroyed + (outcome.percent == 100);
        for (int32_t r = 0; r < gameAPI::resources::numResourceTypes; ++r)
            outcome.looted.push_back(attack.getLooted(static_cast<gameAPI::resources::ResourceType>(r)));
    }

    // A live attack from the timeline until the timer ends; answers the log the server received.
    Bytes liveRun(Outcome& outcome) {
        server.clearRequests();
        events.clear();
        StarBase* base = enter("preview", fixtureAnswer(), false);
        if (!base) return {};
        AttackInfo& attack = base->getAttackInfo();
        startScripts(false);
        EXPECT_TRUE(attack.startPreview());
        EXPECT_TRUE(attack.goToBattle());
        server.setAnswer(std::string(kAttackBase) + "/enter", GameServer::success(""));
        server.setAnswer(std::string(kAttackBase) + "/finish", GameServer::success(""));
        bool cancelled = false;
        event::fire(EVENT_RESOURCES_LOADING_FINISHED, &cancelled);
        EXPECT_TRUE(pumpUntil([&] { return attack.getStatus() == AttackInfo::sBattle; }));
        attack.setTimer(kBattleSeconds);
        size_t next = 0;
        for (int32_t i = 0; i < kMaxFrames && attack.getStatus() == AttackInfo::sBattle; ++i) {
            for (; next < kDrops.size() && std::get<0>(kDrops[next]) == i; ++next)
                run(("drop(" + std::to_string(std::get<1>(kDrops[next])) + ", " +
                     std::to_string(std::get<2>(kDrops[next])) + ")")
                        .c_str());
            if (next == 1 && i == std::get<0>(kDrops[0])) outcome.firstRecord = attack.getAttackLog().getLogTime();
            frame(base, outcome);
        }
        EXPECT_NE(attack.getStatus(), AttackInfo::sBattle);
        settle(base, outcome);
        const Bytes written = attack_test::written(attack.getAttackLog());
        gameAPI::protocol::sendActions(true);
        EXPECT_TRUE(pumpUntil([] { return gameAPI::protocol::getBatchesInFlight() == 0; }));
        size_t pieces = 0;
        const Bytes received = receivedLog(&pieces);
        EXPECT_EQ(received, written) << "the server holds the whole log";
        return received;
    }

    // A replay base of the same answer plays the log at the speed until its end.
    void replayRun(const Bytes& log, int32_t speed, Outcome& outcome) {
        builder::ProfileData answer = fixtureAnswer();
        answer.set_mode(static_cast<game_logic::profile_data::ModeType>(StarBase::modeReplay + 1));
        answer.mutable_replay_mode_data()->set_attack_log(log);
        events.clear();
        StarBase* base = enter("replay", answer, true);
        ASSERT_NE(base, nullptr);
        AttackInfo& attack = base->getAttackInfo();
        startScripts(true);
        run("assert(StarBaseHelper:startPreview())\nassert(StarBaseHelper:goToBattle())");
        ASSERT_EQ(attack.getStatus(), AttackInfo::sBattle);
        run(("setupReplayListener()\nStarBaseHelper:setReplaySpeed(" + std::to_string(speed) + ")").c_str());
        ASSERT_EQ(attack.getAttackLog().getStatus(), AttackLog::sPlaying);
        EXPECT_EQ(vary::getQueueSpeed(root::kAttackLogQueue), static_cast<float>(speed));
        for (int32_t i = 0; i < kMaxFrames && attack.getAttackLog().getStatus() == AttackLog::sPlaying; ++i)
            frame(base, outcome);
        EXPECT_EQ(attack.getAttackLog().getStatus(), AttackLog::sStopped);
        settle(base, outcome);
    }
};

// Destroyed buildings in the same order, each within one frame (at the replay's speed) of its recorded log time.
void expectSameDestruction(const Outcome& replayed, const Outcome& live, int32_t speed) {
    ASSERT_EQ(replayed.destroyed.size(), live.destroyed.size());
    for (size_t i = 0; i < live.destroyed.size(); ++i) {
        EXPECT_EQ(replayed.destroyed[i].first, live.destroyed[i].first) << i;
        EXPECT_NEAR(replayed.destroyed[i].second - replayed.firstRecord, live.destroyed[i].second - live.firstRecord,
                    kFrame * speed + 1e-4f)
            << i;
    }
}

TEST_F(AttackReplayTest, TwoLiveRunsRecordTheSameLog) {
    Outcome first;
    const Bytes log = liveRun(first);
    ASSERT_FALSE(log.empty());
    const auto destroyedAny = [&](std::initializer_list<uint32_t> uids) {
        return std::any_of(first.destroyed.begin(), first.destroyed.end(), [&](const auto& d) {
            return std::find(uids.begin(), uids.end(), d.first) != uids.end();
        });
    };
    EXPECT_TRUE(destroyedAny({2, 3})) << "a storage";
    EXPECT_TRUE(destroyedAny({7, 8, 9, 10, 11, 12, 13})) << "a tower";
    Outcome second;
    EXPECT_EQ(md5Hex(liveRun(second)), md5Hex(log));
    EXPECT_EQ(second.destroyed, first.destroyed);
    asserts.take();
}

TEST_F(AttackReplayTest, ReplaysAtSpeedsOneAndFourEndAsTheAttackDid) {
    Outcome live;
    const Bytes log = liveRun(live);
    ASSERT_FALSE(log.empty());
    EXPECT_GT(*std::max_element(live.looted.begin(), live.looted.end()), 0) << "the storages lost loot";
    for (const int32_t speed : {1, 4}) {
        SCOPED_TRACE(speed);
        Outcome replayed;
        replayRun(log, speed, replayed);
        expectSameDestruction(replayed, live, speed);
        EXPECT_EQ(replayed.percent, live.percent);
        EXPECT_EQ(replayed.hqDestroyed, live.hqDestroyed);
        EXPECT_EQ(replayed.stars, live.stars);
        EXPECT_EQ(replayed.looted, live.looted);
        replay_listener::shutdown();
    }
    asserts.take();
}

}  // namespace
}  // namespace attack_test
