// A fixture attack fought by units, towers and an aimed air strike on the battle map, with small battle scripts,
// at a fixed 1/60 s frame with seeded random sources from a timeline of touches until the timer ends; its log
// reaches the test game server and is replayed on a replay base of the same answer to the same end, each event at
// its recorded time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/math/math_common.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/proto/heroes.pb.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "sources/gameAPI/protocol/proto/units.pb.h"
#include "sources/gameplay/attack/AttackListener.h"
#include "sources/gameplay/input/input_manager.h"
#include "tests/sources/gameplay/attack/attack_session_rig.h"
#include "tests/sources/gameplay/attack/tech_scripts.h"
#include "tests/sources/gameplay/attack/timed_relay.h"
#include "tests/support/lua/lua_script.h"

namespace attack_test {
namespace {

using gameAPI::AttackLog;
using gameAPI::Building;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kBattleSeconds = 30.0f;
constexpr int32_t kMaxFrames = 60 * 60;

// Headquarters, storages, a mine, walls and one tower of each kind: (type, uid, cell corner).
const std::vector<std::tuple<int32_t, uint32_t, int32_t, int32_t>> kFixture = {
    {Building::btHeadquarters, 1, 38, 38},  {Building::btTitanStorage, 2, 14, 20},
    {Building::btEnergyStorage, 3, 26, 20}, {Building::btTitanMine, 4, 20, 14},
    {Building::btWall, 5, 17, 17},          {Building::btWall, 6, 18, 17},
    {Building::btGattlingTower, 7, 12, 12}, {Building::btRocketLauncher, 8, 30, 12},
    {Building::btMultiRocket, 9, 12, 30},   {Building::btAntiAircraftTower, 10, 30, 30},
    {Building::btTeslaTower, 11, 24, 30},   {Building::btPlasmaTower, 12, 16, 30},
    {Building::btAmplifyingTower, 13, 8, 20},
};

// The timeline of touches on cells, by battle frame: a tap (held 0 frames) or a finger held for the frames, with
// what the touch spawns (a unit type, the mercenaries or the hero).
struct Touch {
    int32_t frame;
    int32_t x;
    int32_t y;
    int32_t heldFrames;
    int32_t spawns = units::utMarine;
};
// The attack's hero (landed by a tap) and the UID the scripts give it.
constexpr int32_t kHeroType = 0;
constexpr int32_t kHeroUID = -1001;
// The touch in the preview that starts the battle.
constexpr Touch kFirstTouch = {0, 4, 20, 0};
const std::vector<Touch> kTouches = {
    {30, 4, 20, 0},  {36, 4, 21, 0},   {90, 20, 4, 0}, {150, 36, 20, 0}, {160, 36, 23, 33},
    {260, 4, 24, 0, input_manager::kMercenaries}, {300, 14, 34, 0, input_manager::kHeroBase + kHeroType},
    {400, 20, 36, 0},
};
constexpr int32_t kMercenaryCount = 2;
// The reinforcements come by the game's call on the frame.
constexpr int32_t kReinforcementFrame = 120;
constexpr int32_t kReinforcementCount = 3;
// An air strike aimed by a touch at the titan mine on the frame.
constexpr int32_t kAirStrikeFrame = 100;
const Vec2 kAirStrikeCell(21.0f, 13.0f);
constexpr uint32_t kAirStrikeTarget = 4;
constexpr int32_t kArmySize = 20;
// What each storage and the mine hold.
constexpr int32_t kStored = 5000;

// The battle scripts. Units are map objects with unit logics and path followers: each walks to the cell beside
// the nearest standing building (walls aside) and hits it through `Building:makeDamage`; towers are map objects
// with the tower logics of their kind, bound to the base's towers, and units they hit lose hit points (100, so a
// point is a percent). In a replay the units only follow the recorded moves and lose the recorded hits, the
// towers fire as recorded and the recorded building hits do the damage.
constexpr const char* kBattleScript = R"lua(
function Vec2(x, y) return { x = x, y = y } end
function getBattleAnalyticsString() return "" end
function getBattleAliveUnitsString() return "" end
function onAnalyticsReceiveDamage(damage, towerType) end
math.randomseed(20261217)
unitList, towerList = {}, {}
local quiet = function() end
local making
-- Calls the kind does not answer are heard and ignored; its fields are set when it is made.
local function made(kind) return setmetatable({}, { __index = function(_, k) return kind[k] or quiet end }) end
function LuaCreateGameObject(name, object)
  local t = making or made({})
  t.object = object
  return t
end
local function place(kind, cell, size)
  making = made(kind)
  local t = making
  local object = createGameObject(kind.name)
  making = nil
  local position = object:getGamePosition()
  position:setSize(size)
  position:setPosition(cell)
  return t, object
end

local function nearest(from)
  local best, bestDistance
  for _, uid in ipairs(targets) do
    local b = StarBaseHelper:getBuilding(uid)
    if b and b:getHealth() > 0 and b:getBuildingType() ~= Building.btWall then
      local p, half = b:getPosition(), sizes[uid] / 2
      local d = math.abs(p.x + half - from.x) + math.abs(p.y + half - from.y)
      if not best or d < bestDistance then best, bestDistance = b, d end
    end
  end
  return best
end

Unit = { name = "unit" }
function Unit:getUnitCType() return 0 end
function Unit:getPriorityBuildingGroup() return 0 end
function Unit:lose(percent)
  self.health = self.health - percent
  if self.health <= 0 then self.logic:setState(UnitUpdateLogic.stateDead) end
end
function Unit:receiveDamage(amount)
  if replaying or self.health <= 0 then return end
  local percent = math.max(1, math.floor(amount + 0.5))
  StarBaseHelper:hitUnit(self.uid, percent)
  self:lose(percent)
end
function Unit:replay_receiveDamage(percent) if self.health > 0 then self:lose(percent) end end
function Unit:onDestinationReached() self.arrived = true end
function Unit:onDestinationFailed() self.arrived = true end
-- To the cell beside the nearest building on the side the unit comes from.
function Unit:seek()
  local at = self.path:getPosition()
  self.target, self.arrived = nearest(at), false
  if not self.target then return end
  local p, size = self.target:getPosition(), sizes[self.target:getUID()]
  local goal = Vec2(math.max(p.x - 1, math.min(math.floor(at.x + 0.5), p.x + size)),
                    math.max(p.y - 1, math.min(math.floor(at.y + 0.5), p.y + size)))
  if not self.path:gotoPos(goal) and self.path:isFinished() then self.arrived = true end
end

local function newUnit(uid, cell)
  if uid < 0 then return end
  local u, object = place(Unit, cell, 1)
  u.uid, u.health, u.wait, u.target, u.arrived = uid, 100, 0, false, false
  u.path = createPath(cell, 2, 1, pathFinder.kDefaulWalker, object)
  u.path:setUnitID(uid)
  u.logic = object:createUnitUpdateLogic(u.path)
  u.logic:setUID(uid)
  u.logic:setIsEnemy(true)
  unitList[#unitList + 1] = u
end
-- A unit of the army, or in a replay of the reinforcements, that has the type.
function spawnUnit(unitType, cell, released) newUnit(StarBaseHelper:spawnUnitAll(unitType, cell), cell) end
-- The reinforcements (army 1) and the mercenaries (army 2), dropped together.
function spawnSpecialUnit(armyType, group, cell)
  if armyType == 1 then newUnit(StarBaseHelper:spawnReinforcements(group, cell), cell) end
  if armyType == 2 then newUnit(StarBaseHelper:spawnMercs(group, cell), cell) end
end

-- The hero: a map object with its logic standing where it landed; the towers' hits cost it a quarter of their
-- damage in percent, recorded as its health.
Hero = { name = "hero" }
function Hero:getUnitCType() return 0 end
function Hero:getPriorityBuildingGroup() return 0 end
function Hero:receiveDamage(amount)
  if replaying or self.health <= 0 then return end
  self:setHealth(math.max(self.health - math.max(1, math.floor(amount / 4 + 0.5)), 0))
  StarBaseHelper:hitHero(self.type, heroUID, self.health)
end
function Hero:replay_setHealthPercent(percent) self:setHealth(percent) end
function Hero:setHealth(percent)
  self.health = percent
  if percent <= 0 then self.logic:getUnitUpdateLogic():setState(UnitUpdateLogic.stateDead) end
end
function spawnHero(heroType, level, cell)
  local h, object = place(Hero, cell, 1)
  h.type, h.health = heroType, 100
  local path = createPath(cell, 1, 1, pathFinder.kHero, object)
  path:setUnitID(heroUID)
  h.logic = object:createHeroUpdateLogic(path)
  h.logic:setHeroType(heroType)
  h.logic:getUnitUpdateLogic():setUID(heroUID)
  h.logic:getUnitUpdateLogic():setIsEnemy(true)
  hero = h
end

Tower = { name = "tower" }
local kinds = {
  [Building.btGattlingTower] = { create = "createGatlingUpdateLogic" },
  [Building.btRocketLauncher] = { create = "createRocketLauncherUpdateLogic", speed = 12 },
  [Building.btPlasmaTower] = { create = "createPlasmaUpdateLogic", speed = 12, appeared = true },
  [Building.btAntiAircraftTower] = { create = "createAntiAirUpdateLogic", speed = 12, air = true },
  [Building.btTeslaTower] = { create = "createTeslaUpdateLogic" },
  [Building.btMultiRocket] = { create = "createMultiRocketUpdateLogic" },
}
-- The multi-rocket launcher prepares and is ready at once; going idle it passes through preparing too.
function Tower:prepareForAttack()
  self.logic:setPrepareForAttackState(1)
  self.logic:setPrepareForAttackState(2)
end
function Tower:setupIdleState()
  self.logic:setPrepareForAttackState(1)
  self.logic:setPrepareForAttackState(0)
end
-- The towers get the logics of their kind, the other buildings plain building logics (technologies find a
-- building by its logic).
Structure = { name = "building" }
function setupBuildings()
  for _, uid in ipairs(targets) do
    local b = StarBaseHelper:getBuilding(uid)
    local kind = kinds[b:getBuildingType()]
    if not kind then
      local _, object = place(Structure, b:getPosition(), sizes[uid])
      object:createBuildingUpdateLogic():setBuildingUID(uid)
    else
      local t, object = place(Tower, b:getPosition(), sizes[uid])
      t.model, t.down = b, false
      t.logic = object[kind.create](object)
      t.logic:setGameAPIUID(uid)
      t.logic:setAttackRange(7)
      t.logic:setDPS(24)
      t.logic:setAttackCycleTime(0.5)
      if kind.speed then t.logic:setBulletSpeed(kind.speed) end
      if kind.appeared then t.logic:setAppeared(true) end
      if kind.air then t.logic:setTargetType(units.ttAir) end
      towerList[#towerList + 1] = t
    end
  end
end

function tick(dt)
  for _, t in ipairs(towerList) do
    if not t.down and t.model:getHealth() <= 0 then
      t.down = true
      t.logic:setDestroyed()
    end
  end
  if replaying then return end
  for _, u in ipairs(unitList) do
    if u.health > 0 then
      if not u.target or u.target:getHealth() <= 0 then
        u:seek()
      elseif u.arrived then
        u.wait = u.wait - dt
        if u.wait <= 0 then
          u.target:makeDamage(40 + math.random(0, 30))
          u.wait = 0.5 + math.random(0, 2) * 0.1
        end
      end
    end
  end
end
-- Each unit as "uid health x y" with its cell.
function unitStates()
  local states = {}
  for _, u in ipairs(unitList) do
    local p = u.path:getPosition()
    states[#states + 1] = string.format("%d %d %d %d", u.uid, u.health, math.floor(p.x + 0.5), math.floor(p.y + 0.5))
  end
  if hero then states[#states + 1] = "hero " .. hero.health end
  return table.concat(states, "\n")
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
    bool haveFirst = false;
    int32_t percent = 0;
    bool hqDestroyed = false;
    int32_t stars = 0;
    std::vector<int32_t> looted;
    // The resources of storages the attack left partly damaged.
    std::set<int32_t> partlyLooted;
    // Each unit's UID, hit points and cell (the scripts' unitStates).
    std::string units;
    // Recorder: the log times (from the first record) in effect while frames wrote records.
    std::vector<double> writingTimes;
    // Player: the events as the replay's listener heard them.
    std::vector<TimedLine> heard;
    // The technologies' own strikes and the technologies started.
    int32_t strikes = 0;
    int32_t techsStarted = 0;
};

// The events of a log as a player hands them on at 1/60 s steps, with their times.
std::vector<TimedLine> playedLines(const Bytes& bytes) {
    return attack_test::playedLines(bytes, static_cast<int32_t>(kBattleSeconds), kFrame, kMaxFrames);
}

class AttackReplayTest : public AttackSessionTest {
protected:
    void TearDown() override {
        replay_listener::shutdown();
        closeBattleMap();
        math::clearRandomSeed();
        AttackSessionTest::TearDown();
    }

    static builder::ProfileData fixtureAnswer() {
        builder::ProfileData answer = attackAnswer();
        answer.mutable_attack_mode_data()->mutable_units(0)->set_count(kArmySize);
        answer.mutable_attack_mode_data()->mutable_star_ports(0)->set_units_capacity(40);
        auto* mercenary = answer.mutable_attack_mode_data()->add_mercenary_units();
        mercenary->set_type(static_cast<game_logic::units::UnitType>(units::toProto(units::utMarine)));
        mercenary->set_count(kMercenaryCount);
        mercenary->set_level(1);
        auto* reinforcement = answer.mutable_attack_mode_data()->add_reinforcement_units();
        reinforcement->set_type(static_cast<game_logic::units::UnitType>(units::toProto(units::utGrenadier)));
        reinforcement->set_count(kReinforcementCount);
        reinforcement->set_level(1);
        auto* hero = answer.mutable_attack_mode_data()->add_heroes();
        hero->set_hero_type(static_cast<game_logic::heroes::HeroType>(kHeroType + 1));
        hero->set_level(3);
        hero->set_enable_to_attack(true);
        addTechnology(answer, techs::ttAirStrike);
        removeHeadquarters(answer);
        for (const auto& [type, uid, x, y] : kFixture) {
            game_logic::builds::Build* build = builder::addBuild(answer, type, uid, 1, x, y);
            // The storages and the mine hold what the attack can loot.
            if (type == Building::btTitanStorage || type == Building::btTitanMine || type == Building::btEnergyStorage) {
                auto* stored = build->add_resources();
                stored->set_type(type == Building::btEnergyStorage ? game_logic::resources::ENERGY
                                                                   : game_logic::resources::TITAN);
                stored->set_count(kStored);
            }
        }
        return answer;
    }

    // The map, the seeds, the scripts and the fixture's UIDs and footprints as the globals `targets` and `sizes`.
    void startScripts(bool replaying) {
        openBattleMap();
        std::srand(1);
        math::setRandomSeed(7);
        run(kBattleScript);
        run(kTechScript);
        std::string list = "targets = {";
        std::string sizes = "sizes = {";
        for (const auto& [type, uid, x, y] : kFixture) {
            list += std::to_string(uid) + ",";
            sizes += "[" + std::to_string(uid) + "] = " +
                     std::to_string(Building::getFootprintSize(static_cast<Building::BuildingType>(type))) + ",";
        }
        run((list + "}\n" + sizes + "}\nheroUID = " + std::to_string(kHeroUID) +
             "\nreplaying = " + (replaying ? "true" : "false"))
                .c_str());
    }

    // The first record's log time, once the log has one; called before the log's time moves on from it.
    static void noteFirstRecord(const AttackLog& log, Outcome& outcome) {
        if (outcome.haveFirst || log.getWrittenSize() == 0) return;
        outcome.haveFirst = true;
        outcome.firstRecord = static_cast<float>(log.getActionTime());
    }

    // One frame of the battle: the touches of the frame (live), the update queues step the map objects and the
    // log (a replay's speed runs more passes), then the scripts and the attack; notes the log times in effect
    // while the frame wrote records and the buildings destroyed in it at the log's time.
    void frame(StarBase* base, Outcome& outcome, int32_t touchFrame = -1) {
        AttackInfo& attack = base->getAttackInfo();
        AttackLog& log = attack.getAttackLog();
        const uint32_t writtenBefore = log.getWrittenSize();
        const double before = log.getLogTime();
        if (touchFrame >= 0) touches(touchFrame);
        const float dt = kFrame * vary::getQueueSpeed(game_queues::kAttackLogQueue);
        // The map objects' queue steps before the log's: what they write carries the log time before the step.
        vary::update(kFrame);
        noteFirstRecord(log, outcome);
        run(("tick(" + std::to_string(dt) + ")").c_str());
        attack.update(dt);
        noteFirstRecord(log, outcome);
        if (log.getWrittenSize() > writtenBefore) {
            outcome.writingTimes.push_back(before - outcome.firstRecord);
            outcome.writingTimes.push_back(log.getLogTime() - outcome.firstRecord);
        }
        gameAPI::protocol::sendActions(false);
        for (const auto& [type, uid, x, y] : kFixture) {
            Building* b = base->getBuildingByUID(uid);
            const bool noted = std::any_of(outcome.destroyed.begin(), outcome.destroyed.end(),
                                           [uid = uid](const auto& d) { return d.first == uid; });
            if (b && b->getHealth() <= 0 && !noted) outcome.destroyed.emplace_back(uid, log.getLogTime());
        }
    }

    void settle(StarBase* base, Outcome& outcome) {
        AttackInfo& attack = base->getAttackInfo();
        outcome.units = support::evalLua(luaZev::getLuaState(), "unitStates()");
        outcome.strikes = std::atoi(support::evalLua(luaZev::getLuaState(), "strikes").c_str());
        outcome.techsStarted = std::atoi(support::evalLua(luaZev::getLuaState(), "#techs").c_str());
        outcome.percent = attack.getDestroyedPercent();
        outcome.hqDestroyed = attack.isHQDestroyed();
        // One star each for half the base, the headquarters and the whole base.
        outcome.stars = (outcome.percent >= 50) + outcome.hqDestroyed + (outcome.percent == 100);
        for (int32_t r = 0; r < gameAPI::resources::numResourceTypes; ++r)
            outcome.looted.push_back(attack.getLooted(static_cast<gameAPI::resources::ResourceType>(r)));
        for (const auto& [type, uid, x, y] : kFixture) {
            const Building* b = base->getBuildingByUID(uid);
            if (!b || b->getHealth() <= 0 || b->getHealth() >= b->getMaxHealth()) continue;
            if (type == Building::btTitanStorage || type == Building::btTitanMine)
                outcome.partlyLooted.insert(gameAPI::resources::rtTitan);
            if (type == Building::btEnergyStorage) outcome.partlyLooted.insert(gameAPI::resources::rtEnergy);
        }
    }

    // The touches that start at or end on the frame, the reinforcements' call and the aimed air strike, then the
    // input manager's step (hold-to-repeat).
    static void touches(int32_t frameIndex) {
        if (frameIndex == kReinforcementFrame)
            input_manager::spawnSpecialUnits(Vec2(4.0f, 17.0f), input_manager::kArmyReinforcements);
        if (frameIndex == kAirStrikeFrame) aim(techs::ttAirStrike, kAirStrikeCell);
        for (const Touch& t : kTouches) {
            const Vec2 cell(static_cast<float>(t.x), static_cast<float>(t.y));
            if (t.frame == frameIndex) input_manager::setSpawnType(t.spawns);
            if (t.frame == frameIndex) touch(TouchEvent::kBegan, cell);
            if (t.frame + t.heldFrames == frameIndex) touch(TouchEvent::kEnded, cell);
        }
        input_manager::update(kFrame);
    }

    // A live attack from the timeline of touches until the timer ends; answers the log the server received.
    Bytes liveRun(Outcome& outcome) {
        server.clearRequests();
        events.clear();
        StarBase* base = enter("preview", fixtureAnswer(), false);
        if (!base) return {};
        AttackInfo& attack = base->getAttackInfo();
        startScripts(false);
        EXPECT_TRUE(attack.startPreview());
        server.setAnswer(std::string(kAttackBase) + "/enter", GameServer::success(""));
        server.setAnswer(std::string(kAttackBase) + "/finish", GameServer::success(""));
        // The preview's first touch starts the battle and drops nothing.
        input_manager::setSpawnType(units::utMarine);
        const Vec2 firstCell(static_cast<float>(kFirstTouch.x), static_cast<float>(kFirstTouch.y));
        touch(TouchEvent::kBegan, firstCell);
        touch(TouchEvent::kEnded, firstCell);
        EXPECT_EQ(attack.getStatus(), AttackInfo::sGoingToBattle);
        bool cancelled = false;
        event::fire(EVENT_RESOURCES_LOADING_FINISHED, &cancelled);
        EXPECT_TRUE(pumpUntil([&] { return attack.getStatus() == AttackInfo::sBattle; }));
        EXPECT_EQ(attack.getAttackLog().getWrittenSize(), 0u) << "the first touch dropped nothing";
        run("setupBuildings()");
        attack.setTimer(kBattleSeconds);
        for (int32_t i = 0; i < kMaxFrames && attack.getStatus() == AttackInfo::sBattle; ++i) {
            frame(base, outcome, i);
        }
        EXPECT_NE(attack.getStatus(), AttackInfo::sBattle);
        settle(base, outcome);
        const Bytes written = attack_test::written(attack.getAttackLog());
        closeBattleMap();
        gameAPI::protocol::sendActions(true);
        EXPECT_TRUE(pumpUntil([] { return gameAPI::protocol::getBatchesInFlight() == 0; }));
        size_t pieces = 0;
        const Bytes received = receivedLog(&pieces);
        EXPECT_EQ(received, written) << "the server holds the whole log";
        return received;
    }

    // A replay base of the same answer plays the log at the speed until its end; the replay's listener hears
    // the events through a relay that notes their times.
    void replayRun(const Bytes& log, int32_t speed, Outcome& outcome) {
        builder::ProfileData answer = fixtureAnswer();
        answer.set_mode(static_cast<game_logic::profile_data::ModeType>(gameAPI::modeReplay + 1));
        answer.mutable_replay_mode_data()->set_attack_log(log);
        events.clear();
        StarBase* base = enter("replay", answer, true);
        ASSERT_NE(base, nullptr);
        AttackInfo& attack = base->getAttackInfo();
        startScripts(true);
        run("assert(StarBaseHelper:startPreview())\nassert(StarBaseHelper:goToBattle())");
        ASSERT_EQ(attack.getStatus(), AttackInfo::sBattle);
        run("setupBuildings()");
        run(("setupReplayListener()\nStarBaseHelper:setReplaySpeed(" + std::to_string(speed) + ")").c_str());
        AttackLog& played = attack.getAttackLog();
        ASSERT_EQ(played.getStatus(), AttackLog::sPlaying);
        ASSERT_NE(replay_listener::get(), nullptr);
        TimedRelay relay(played, replay_listener::get());
        played.setReplayListener(&relay);
        EXPECT_EQ(vary::getQueueSpeed(game_queues::kAttackLogQueue), static_cast<float>(speed));
        for (int32_t i = 0; i < kMaxFrames && played.getStatus() == AttackLog::sPlaying; ++i) frame(base, outcome);
        EXPECT_EQ(played.getStatus(), AttackLog::sStopped);
        settle(base, outcome);
        outcome.heard = relay.heard;
        closeBattleMap();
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

// The same loot per resource, exact where the storages were destroyed or left untouched. A storage left partly
// damaged loots in the replay what the log's whole-percent hits give: its health there is the recorded whole
// percent, below the live health by less than 1 % of the storage, so it loots a little more, never more than
// 1 % of what the fixture stores.
void expectSameLoot(const Outcome& replayed, const Outcome& live) {
    ASSERT_EQ(replayed.looted.size(), live.looted.size());
    for (size_t r = 0; r < live.looted.size(); ++r) {
        if (!live.partlyLooted.count(static_cast<int32_t>(r))) {
            EXPECT_EQ(replayed.looted[r], live.looted[r]) << r;
            continue;
        }
        EXPECT_GE(replayed.looted[r], live.looted[r]) << r;
        EXPECT_LE(replayed.looted[r] - live.looted[r], kStored / 100) << r;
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
    // The touches dropped the army's units (5 taps, 3 repeats of the hold and its release) and the mercenaries;
    // the reinforcements came by the game's call.
    const std::vector<TimedLine> lines = playedLines(log);
    EXPECT_EQ(countOf(lines, "spawnUnit "), 9u);
    EXPECT_EQ(countOf(lines, "spawnMercs "), static_cast<size_t>(kMercenaryCount));
    EXPECT_EQ(countOf(lines, "spawnReinforcements "), static_cast<size_t>(kReinforcementCount));
    EXPECT_EQ(countOf(lines, "spawnHero "), 1u);
    EXPECT_GT(countOf(lines, "hitHero "), 0u);
    for (const char* kind : {"hitBuilding ", "hitUnit ", "unitMove ", "towerTarget ", "towerShot "})
        EXPECT_GT(countOf(lines, kind), 0u) << kind;
    // The touch fired the air strike (the attack's one technology group) where the finger lifted, and it hit the
    // titan mine on its first step, in the frame it started.
    EXPECT_EQ(countOf(lines, "startTech "), 1u);
    const auto strike = std::find_if(lines.begin(), lines.end(),
                                     [](const TimedLine& l) { return l.line.rfind("startTech ", 0) == 0; });
    ASSERT_NE(strike, lines.end());
    EXPECT_EQ(strike->line, "startTech 0 0 21 13");
    const std::string hit = "hitBuilding " + std::to_string(kAirStrikeTarget) + " ";
    EXPECT_TRUE(std::any_of(strike, lines.end(), [&](const TimedLine& l) {
        return l.line.rfind(hit, 0) == 0 && std::fabs(l.recordTime - strike->recordTime) <= 0.001;
    })) << "the strike hit its target as it started";
    EXPECT_GT(first.strikes, 0);
    EXPECT_EQ(first.techsStarted, 1);
    Outcome second;
    EXPECT_EQ(md5Hex(liveRun(second)), md5Hex(log));
    EXPECT_EQ(second.destroyed, first.destroyed);
    // Units, towers and scripts ran without an assertion.
    EXPECT_EQ(asserts.take(), std::vector<std::string>{});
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
        expectSameLoot(replayed, live);
        // The units walked the recorded paths and lost the recorded hits.
        EXPECT_EQ(replayed.units, live.units);
        // The air strike ran again from its record but struck nothing itself: its hits came from the log.
        EXPECT_EQ(replayed.techsStarted, 1);
        EXPECT_EQ(replayed.strikes, 0);
        replay_listener::shutdown();
    }
    asserts.take();
}

// Each record's time as the recorder wrote it is the log time of a frame that wrote records, and the replay's
// listener hears each record at that time: within 1 ms, and never before it or more than one step after it.
TEST_F(AttackReplayTest, ReplayedEventsComeAtTheirRecordedTimes) {
    Outcome live;
    const Bytes log = liveRun(live);
    ASSERT_FALSE(log.empty());
    const std::vector<TimedLine> recorded = playedLines(log);
    ASSERT_GT(recorded.size(), 100u);
    EXPECT_EQ(countOf(recorded, "startTech "), 1u) << "the aimed air strike is among the timed records";
    const auto nearWriting = [&](double t) {
        return std::any_of(live.writingTimes.begin(), live.writingTimes.end(),
                           [&](double w) { return std::fabs(w - t) <= 0.001; });
    };
    for (const TimedLine& record : recorded) EXPECT_TRUE(nearWriting(record.recordTime)) << record.line;
    for (const int32_t speed : {1, 4}) {
        SCOPED_TRACE(speed);
        Outcome replayed;
        replayRun(log, speed, replayed);
        ASSERT_EQ(replayed.heard.size(), recorded.size());
        for (size_t i = 0; i < recorded.size(); ++i) {
            const TimedLine& heard = replayed.heard[i];
            EXPECT_EQ(heard.line, recorded[i].line) << i;
            EXPECT_NEAR(heard.recordTime, recorded[i].recordTime, 0.001) << heard.line;
            EXPECT_GE(heard.clock + 1e-4, heard.recordTime) << heard.line;
            EXPECT_LE(heard.clock, heard.recordTime + kFrame + 1e-4) << heard.line;
        }
        replay_listener::shutdown();
    }
    asserts.take();
}

}  // namespace
}  // namespace attack_test
