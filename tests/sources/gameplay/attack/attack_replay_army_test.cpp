// A fixture attack whose timeline drops reinforcements, mercenaries and a hero with its ability through the input
// manager and aims an air strike, an earthquake and fury by touches; the recorded log replays at speeds 1 and 4 on
// a replay base of the same answer, every army record reaching the scripts in order and the fight ending as it did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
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
#include "sources/gameplay/map/GameLuaObject.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/map/map_geometry.h"
#include "sources/gameplay/techs_logic/TechUpdateLogic.h"
#include "sources/gameplay/update_logic/HeroUpdateLogic.h"
#include "tests/sources/gameplay/attack/attack_session_rig.h"
#include "tests/sources/gameplay/attack/tech_scripts.h"
#include "tests/sources/gameplay/attack/timed_relay.h"
#include "tests/support/lua/lua_script.h"

namespace attack_test {
namespace {

using gameAPI::AttackLog;
using gameAPI::Building;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kBattleSeconds = 20.0f;
constexpr int32_t kMaxFrames = 60 * 60;
constexpr int32_t kHeroUID = -1001;
constexpr int32_t kHeroLevel = 3;
constexpr int32_t kReinforcementType = units::utGrenadier;
// The attack's technology groups, one of each.
const std::vector<int32_t> kTechs = {techs::ttAirStrike, techs::ttEarthQuake, techs::ttFury};

// Headquarters, two storages and four towers: (type, uid, cell corner).
const std::vector<std::tuple<int32_t, uint32_t, int32_t, int32_t>> kFixture = {
    {Building::btHeadquarters, 1, 38, 38},   {Building::btTitanStorage, 2, 14, 20},
    {Building::btEnergyStorage, 3, 26, 20},  {Building::btGattlingTower, 7, 12, 12},
    {Building::btRocketLauncher, 8, 30, 12}, {Building::btTeslaTower, 11, 24, 30},
    {Building::btPlasmaTower, 12, 16, 30},
};

// The timeline: the frame of the battle and what the player does in it.
struct Move {
    int32_t frame;
    std::function<void()> act;
};

// The battle scripts, run before the technologies' (kTechScript). Dropped units walk a cell at a time to the
// nearest standing building and hit it through `Building:makeDamage`; the hero is a map object with its logic,
// fired at by the base. In a replay nothing here damages: the recorded hits arrive through
// "replay_inflictDamageToBuildingByUID", and every recorded army event is noted in `heard` by `note` with its log
// time.
constexpr const char* kBattleScript = R"lua(
function Vec2(x, y) return { x = x, y = y } end
function getBattleAnalyticsString() return "" end
function getBattleAliveUnitsString() return "" end
math.randomseed(20261217)
units, heard, times, shields = {}, {}, {}, {}
hero = nil
function note(line) heard[#heard + 1] = line times[#times + 1] = logTime() end

objects = {}
function LuaCreateGameObject(name, object)
  local t = { name = name, object = object }
  objects[name] = t
  return setmetatable(t, { __index = function() return function() return nil end end })
end

local function nearest(u)
  local best, bestDistance
  for _, uid in ipairs(targets) do
    local b = StarBaseHelper:getBuilding(uid)
    if b and b:getHealth() > 0 then
      local p = b:getPosition()
      local d = math.abs(p.x - u.x) + math.abs(p.y - u.y)
      if not best or d < bestDistance then best, bestDistance = b, d end
    end
  end
  return best
end
local function addUnit(cell) units[#units + 1] = { x = cell.x, y = cell.y, wait = 0 } end

-- Drops. A replay spawns reinforcements as units of their type.
function spawnSpecialUnit(armyType, group, cell)
  if replaying then note(string.format("spawnMercs %d %d %d", group, cell.x, cell.y))
  elseif armyType == 1 then StarBaseHelper:spawnReinforcements(group, cell)
  else StarBaseHelper:spawnMercs(group, cell) end
  addUnit(cell)
end
function spawnUnit(unitType, cell, released)
  note(string.format("spawnUnit %d %d %d", unitType, cell.x, cell.y))
  addUnit(cell)
end

-- The hero: a map object with its logic; live it takes its ability, a replay gets it from the log.
function spawnHero(heroType, level, cell)
  if replaying then note(string.format("spawnHero %d %d %d %d", heroType, level, cell.x, cell.y)) end
  local object = createGameObject("hero")
  object:getGamePosition():setPosFromCenter(cell)
  local logic = object:createHeroUpdateLogic(createPath(cell, 1, 1, 4, object))
  logic:setHeroType(heroType)
  logic:getUnitUpdateLogic():setUID(heroUID)
  logic:getUnitUpdateLogic():setIsEnemy(true)
  hero = { logic = logic, health = 100, wait = 1.0, type = heroType }
  function objects.hero:replay_setHealthPercent(percent)
    note(string.format("hitHero %d %d", heroUID, percent))
    hero.health = percent
  end
  -- Fury shows on the hero: live the scripts record it, a replay hears it from the log.
  -- Its full shield ability shows as its kinetic armor, live and replayed alike.
  function objects.hero:onAddBuff(buffType)
    if buffType == UnitBuffType.kineticArmor then shields[#shields + 1] = logTime() end
    if buffType ~= UnitBuffType.attackDPS then return end
    if replaying then note("heroBuff on " .. buffType) else attack:techAction(3, heroUID, true) end
  end
  function objects.hero:onRemoveBuff(buffType)
    if buffType ~= UnitBuffType.attackDPS then return end
    if replaying then note("heroBuff off " .. buffType) else attack:techAction(3, heroUID, false) end
  end
  if not replaying then logic:addAbility(HeroAbilityType.fullShield, level) end
end

function replay_inflictDamageToBuildingByUID(uid, percent)
  note(string.format("hitBuilding %d %d", uid, percent))
  local b = StarBaseHelper:getBuilding(uid)
  if b then b:makeDamage(percent * b:getMaxHealth() / 100) end
end

function tick(dt)
  for _, u in ipairs(units) do
    u.wait = u.wait - dt
    if u.wait <= 0 then
      local target = nearest(u)
      if target then
        local p = target:getPosition()
        local dx, dy = p.x - u.x, p.y - u.y
        if math.abs(dx) + math.abs(dy) > 2 then
          if math.abs(dx) >= math.abs(dy) then u.x = u.x + (dx > 0 and 1 or -1)
          else u.y = u.y + (dy > 0 and 1 or -1) end
          u.wait = 0.25
        else
          if not replaying then target:makeDamage(40 + math.random(0, 30)) end
          u.wait = 0.5 + math.random(0, 2) * 0.1
        end
      end
    end
  end
  -- The base fires at the hero every so often; a replay takes its health from the log.
  if hero and not replaying and hero.health > 0 then
    hero.wait = hero.wait - dt
    if hero.wait <= 0 then
      hero.health = math.max(hero.health - math.random(2, 8), 0)
      StarBaseHelper:hitHero(hero.type, heroUID, hero.health)
      hero.wait = 1.5
    end
  end
  -- A live earthquake is called off after a second; a replay's ends by the log.
  for _, t in ipairs(techs) do
    t.age = t.age + dt
    if not replaying and t.type == 2 and t.age >= 1.0 and not t.called then
      t.called = true
      t.logic:forceEnd()
    end
  end
end
)lua";

// The replay's log time, for the scripts' notes.
int logTime(lua_State* L) {
    StarBase* base = gameAPI::profile::getStarBase();
    lua_pushnumber(L, base ? base->getAttackInfo().getAttackLog().getLogTime() : -1.0);
    return 1;
}

// A record of the log or a note of the scripts, with its log time.
struct Heard {
    std::string line;
    double time;
};

// A log's records with their own log times.
std::vector<Heard> decode(const Bytes& bytes) {
    std::vector<Heard> records;
    for (const TimedLine& l : playedLines(bytes, static_cast<int32_t>(kBattleSeconds), kFrame, kMaxFrames))
        records.push_back({l.line, l.recordTime});
    return records;
}

bool startsWith(const std::string& line, const char* kind) { return line.rfind(kind, 0) == 0; }

// Where the fight stood at its end.
struct Outcome {
    std::vector<uint32_t> destroyed;
    int32_t percent = 0;
    std::vector<int32_t> looted;
    int32_t heroHealth = 0;
    int32_t strikes = 0;
    int32_t techsStarted = 0;
    // Each technology's uid and the log time it ended at; times of a live run count from its first record.
    std::vector<std::pair<int32_t, double>> techEnds;
    // The log times the hero's ability raised its shield at.
    std::vector<double> shields;
    double firstRecord = 0;
};

class AttackReplayArmyTest : public AttackSessionTest {
protected:
    void SetUp() override {
        AttackSessionTest::SetUp();
        lua_register(luaZev::getLuaState(), "logTime", &logTime);
    }
    void TearDown() override {
        replay_listener::shutdown();
        closeBattleMap();
        math::clearRandomSeed();
        AttackSessionTest::TearDown();
    }

    static builder::ProfileData fixtureAnswer() {
        builder::ProfileData answer = attackAnswer();
        auto* data = answer.mutable_attack_mode_data();
        data->mutable_units(0)->set_count(4);
        auto* reinforcement = data->add_reinforcement_units();
        reinforcement->set_type(static_cast<game_logic::units::UnitType>(units::toProto(kReinforcementType)));
        reinforcement->set_count(3);
        reinforcement->set_level(1);
        auto* mercenary = data->add_mercenary_units();
        mercenary->set_type(static_cast<game_logic::units::UnitType>(units::toProto(units::utMarine)));
        mercenary->set_count(2);
        mercenary->set_level(1);
        for (const int32_t type : kTechs) addTechnology(answer, type);
        auto* hero = data->add_heroes();
        hero->set_hero_type(static_cast<game_logic::heroes::HeroType>(1));
        hero->set_level(kHeroLevel);
        hero->set_enable_to_attack(true);
        removeHeadquarters(answer);
        for (const auto& [type, uid, x, y] : kFixture) {
            game_logic::builds::Build* build = builder::addBuild(answer, type, uid, 1, x, y);
            if (type == Building::btTitanStorage || type == Building::btEnergyStorage) {
                auto* stored = build->add_resources();
                stored->set_type(type == Building::btEnergyStorage ? game_logic::resources::ENERGY
                                                                   : game_logic::resources::TITAN);
                stored->set_count(5000);
            }
        }
        return answer;
    }

    // Fresh map objects, seeds and scripts; the fixture's buildings get their battle logics.
    void startScripts(bool replaying) {
        closeBattleMap();
        openBattleMap();
        std::srand(1);
        math::setRandomSeed(7);
        run(kBattleScript);
        run(kTechScript);
        std::string setup = "heroUID = " + std::to_string(kHeroUID) + "\nreplaying = " +
                            (replaying ? "true" : "false") + "\ntargets = {";
        for (const auto& [type, uid, x, y] : kFixture) setup += std::to_string(uid) + ",";
        setup += "}\nfor _, uid in ipairs(targets) do\n"
                 "  local object = createGameObject('building' .. uid)\n"
                 "  object:getGamePosition():setPosition(StarBaseHelper:getBuilding(uid):getPosition())\n"
                 "  object:createBuildingUpdateLogic():setBuildingUID(uid)\n"
                 "end";
        run(setup.c_str());
    }

    // One pass of the battle queues: the log, the scripts, the map objects, the attack's countdowns.
    void pass(StarBase* base, Outcome& outcome) {
        AttackInfo& attack = base->getAttackInfo();
        attack.getAttackLog().update(kFrame);
        run(("tick(" + std::to_string(kFrame) + ")").c_str());
        int32_t count = 0;
        Vary** objects = vary::getQueueObjects(game_queues::kObjectsQueue, count);
        const std::vector<Vary*> stepped(objects, objects + count);
        for (Vary* object : stepped) object->update(kFrame);
        attack.update(kFrame);
        gameAPI::protocol::sendActions(false);
        for (const TechUpdateLogic* tech : TechUpdateLogic::techs()) {
            const bool noted = std::any_of(outcome.techEnds.begin(), outcome.techEnds.end(),
                                           [&](const auto& end) { return end.first == tech->getUID(); });
            if (tech->hasExpired() && !noted)
                outcome.techEnds.emplace_back(tech->getUID(), attack.getAttackLog().getLogTime() - outcome.firstRecord);
        }
        for (const auto& [type, uid, x, y] : kFixture) {
            Building* b = base->getBuildingByUID(uid);
            if (b && b->getHealth() <= 0 &&
                std::find(outcome.destroyed.begin(), outcome.destroyed.end(), uid) == outcome.destroyed.end())
                outcome.destroyed.push_back(uid);
        }
    }

    void settle(StarBase* base, Outcome& outcome) {
        AttackInfo& attack = base->getAttackInfo();
        outcome.percent = attack.getDestroyedPercent();
        for (int32_t r = 0; r < gameAPI::resources::numResourceTypes; ++r)
            outcome.looted.push_back(attack.getLooted(static_cast<gameAPI::resources::ResourceType>(r)));
        outcome.heroHealth = std::atoi(eval("hero and hero.health or -1").c_str());
        outcome.strikes = std::atoi(eval("strikes").c_str());
        outcome.techsStarted = std::atoi(eval("#techs").c_str());
        const int32_t shields = std::atoi(eval("#shields").c_str());
        for (int32_t i = 1; i <= shields; ++i)
            outcome.shields.push_back(std::atof(eval(("shields[" + std::to_string(i) + "]").c_str()).c_str()) -
                                      outcome.firstRecord);
    }

    std::string eval(const std::string& expression) { return support::evalLua(luaZev::getLuaState(), expression); }

    // A tap on the cell with what a touch spawns set to the type.
    static void tapSpawning(int32_t spawnType, const Vec2& cell) {
        input_manager::setSpawnType(spawnType);
        touch(TouchEvent::kBegan, cell);
        touch(TouchEvent::kEnded, cell);
        input_manager::setSpawnType(input_manager::kNoSpawn);
    }

    // The player's moves: reinforcements dropped by the scripts' call, mercenaries and the hero by taps, an air
    // strike aimed at the plasma tower, an earthquake between the storages, fury on the hero.
    static std::vector<Move> timeline() {
        using namespace input_manager;
        return {
            {20, [] { spawnSpecialUnits(Vec2(4, 20), 1); }},
            {50, [] { tapSpawning(kMercenaries, Vec2(36, 21)); }},
            {80, [] { tapSpawning(kHeroBase + 0, Vec2(20, 4)); }},
            {120, [] { aim(techs::ttAirStrike, Vec2(17, 31)); }},
            {300, [] { aim(techs::ttEarthQuake, Vec2(20, 21)); }},
            {400, [] { aim(techs::ttFury, Vec2(20, 5)); }},
        };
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
        const std::vector<Move> moves = timeline();
        size_t next = 0;
        for (int32_t i = 0; i < kMaxFrames && attack.getStatus() == AttackInfo::sBattle; ++i) {
            for (; next < moves.size() && moves[next].frame == i; ++next) moves[next].act();
            if (i == moves.front().frame) outcome.firstRecord = attack.getAttackLog().getLogTime();
            pass(base, outcome);
        }
        EXPECT_EQ(next, moves.size());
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

    // A replay base of the same answer plays the log at the speed (passes per frame) until its end; answers
    // what the scripts heard.
    std::vector<Heard> replayRun(const Bytes& log, int32_t speed, Outcome& outcome) {
        builder::ProfileData answer = fixtureAnswer();
        answer.set_mode(static_cast<game_logic::profile_data::ModeType>(gameAPI::modeReplay + 1));
        answer.mutable_replay_mode_data()->set_attack_log(log);
        events.clear();
        StarBase* base = enter("replay", answer, true);
        if (!base) return {};
        AttackInfo& attack = base->getAttackInfo();
        startScripts(true);
        run("assert(StarBaseHelper:startPreview())\nassert(StarBaseHelper:goToBattle())");
        EXPECT_EQ(attack.getStatus(), AttackInfo::sBattle);
        run(("setupReplayListener()\nStarBaseHelper:setReplaySpeed(" + std::to_string(speed) + ")").c_str());
        EXPECT_EQ(attack.getAttackLog().getStatus(), AttackLog::sPlaying);
        // The battle queues run as many passes a frame as the speed says.
        EXPECT_EQ(vary::getQueueSpeed(game_queues::kObjectsQueue), static_cast<float>(speed));
        for (int32_t i = 0; i < kMaxFrames && attack.getAttackLog().getStatus() == AttackLog::sPlaying; ++i)
            for (int32_t p = 0; p < speed && attack.getAttackLog().getStatus() == AttackLog::sPlaying; ++p)
                pass(base, outcome);
        EXPECT_EQ(attack.getAttackLog().getStatus(), AttackLog::sStopped);
        settle(base, outcome);
        std::vector<Heard> heard;
        const int32_t count = std::atoi(eval("#heard").c_str());
        for (int32_t i = 1; i <= count; ++i) {
            const std::string index = std::to_string(i);
            const std::string time = eval(("times[" + index + "]").c_str());
            heard.push_back({eval(("heard[" + index + "]").c_str()), std::atof(time.c_str())});
        }
        return heard;
    }
};

// The army records of a live log as the replay's scripts hear them: reinforcements as units of their type,
// heroes at their recorded level, technologies by their type.
std::vector<Heard> expectedNotes(const std::vector<Heard>& records) {
    std::vector<Heard> notes;
    for (const Heard& record : records) {
        int32_t group = 0, x = 0, y = 0, kind = 0;
        if (std::sscanf(record.line.c_str(), "spawnReinforcements %d %d %d", &group, &x, &y) == 3) {
            notes.push_back({"spawnUnit " + std::to_string(kReinforcementType) + " " + std::to_string(x) + " " +
                                 std::to_string(y),
                             record.time});
        } else if (std::sscanf(record.line.c_str(), "spawnHero %d %d %d", &kind, &x, &y) == 3) {
            notes.push_back({"spawnHero " + std::to_string(kind) + " " + std::to_string(kHeroLevel) + " " +
                                 std::to_string(x) + " " + std::to_string(y),
                             record.time});
        } else if (std::sscanf(record.line.c_str(), "startTech %d %d %d %d", &kind, &group, &x, &y) == 4) {
            const int32_t type = kTechs[group];
            notes.push_back({"startTech " + std::to_string(type) + " " + std::to_string(x) + " " + std::to_string(y),
                             record.time});
        } else if (std::sscanf(record.line.c_str(), "techAction %d %d %d", &kind, &group, &x) == 3) {
            notes.push_back(record);
            // Fury on the hero shows on it as its attack buff.
            if (kind == 3 && group == kHeroUID) notes.push_back({x ? "heroBuff on 2" : "heroBuff off 2", record.time});
        } else {
            for (const char* kind : {"spawnMercs", "hitHero", "hitBuilding", "techFinish", "techUpdateBuff"})
                if (startsWith(record.line, kind)) notes.push_back(record);
        }
    }
    return notes;
}

TEST_F(AttackReplayArmyTest, TheArmyIsRecordedAndTwoLiveRunsGiveTheSameLog) {
    Outcome first;
    const Bytes log = liveRun(first);
    ASSERT_FALSE(log.empty());
    const std::vector<Heard> records = decode(log);
    EXPECT_EQ(countOf(records, "spawnReinforcements"), 3u);
    EXPECT_EQ(countOf(records, "spawnMercs"), 2u);
    EXPECT_EQ(countOf(records, "spawnHero 0"), 1u);
    EXPECT_EQ(countOf(records, "heroAbility -1001 0"), 1u);
    EXPECT_GE(countOf(records, "hitHero -1001"), 3u);
    EXPECT_EQ(countOf(records, "startTech 0 0"), 1u);
    EXPECT_EQ(countOf(records, "startTech 0 1"), 1u);
    EXPECT_EQ(countOf(records, "startTech 0 2"), 1u);
    EXPECT_EQ(countOf(records, "techAction 3 -1001 1"), 1u) << "fury on the hero";
    EXPECT_EQ(countOf(records, "techAction 3 -1001 0"), 1u) << "and off again";
    EXPECT_EQ(countOf(records, "techFinish"), 1u) << "the earthquake called off";
    // The air strike ends on its first step, the earthquake a second after it started, long before its 3 s.
    ASSERT_EQ(first.techEnds.size(), 3u);
    EXPECT_EQ(first.techEnds[1].first, first.techEnds[0].first + 1);
    EXPECT_GT(first.strikes, 0) << "the technologies hit buildings";
    // The air strike hits the plasma tower on its first step.
    const auto strike = std::find_if(records.begin(), records.end(),
                                     [](const Heard& r) { return startsWith(r.line, "startTech 0 0"); });
    ASSERT_NE(strike, records.end());
    ASSERT_NE(strike + 1, records.end());
    EXPECT_TRUE(startsWith(strike[1].line, "hitBuilding 12 ")) << strike[1].line;
    EXPECT_NEAR(strike[1].time - strike->time, kFrame, 0.001);
    EXPECT_EQ(first.destroyed, (std::vector<uint32_t>{2, 3, 7})) << "both storages and a tower";
    EXPECT_GT(first.heroHealth, 0) << "the hero lives to the end, hurt";
    EXPECT_LT(first.heroHealth, 100);
    EXPECT_GE(first.shields.size(), 3u) << "the hero's ability ran again and again";
    Outcome second;
    EXPECT_EQ(md5Hex(liveRun(second)), md5Hex(log));
    EXPECT_EQ(second.destroyed, first.destroyed);
}

TEST_F(AttackReplayArmyTest, ReplaysAtSpeedsOneAndFourHearTheArmyAndEndAsTheAttackDid) {
    Outcome live;
    const Bytes log = liveRun(live);
    ASSERT_FALSE(log.empty());
    const std::vector<Heard> records = decode(log);
    const std::vector<Heard> expected = expectedNotes(records);
    ASSERT_GT(expected.size(), 10u);
    const auto ability = std::find_if(records.begin(), records.end(),
                                      [](const Heard& r) { return startsWith(r.line, "heroAbility"); });
    ASSERT_NE(ability, records.end());
    const auto finish = std::find_if(records.begin(), records.end(),
                                     [](const Heard& r) { return startsWith(r.line, "techFinish"); });
    ASSERT_NE(finish, records.end());
    const int32_t finishedUID = std::atoi(finish->line.c_str() + std::strlen("techFinish "));
    for (const int32_t speed : {1, 4}) {
        SCOPED_TRACE(speed);
        Outcome replayed;
        const std::vector<Heard> heard = replayRun(log, speed, replayed);
        ASSERT_EQ(heard.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(heard[i].line, expected[i].line) << i;
            EXPECT_NEAR(heard[i].time, expected[i].time, 0.001) << heard[i].line;
        }
        // The technologies ran again but struck nothing themselves; the earthquake the log ended is ended.
        EXPECT_EQ(replayed.strikes, 0);
        EXPECT_EQ(replayed.techsStarted, 3);
        const TechUpdateLogic* quake = TechUpdateLogic::findByUID(finishedUID);
        ASSERT_NE(quake, nullptr);
        EXPECT_EQ(quake->getTechType(), techs::ttEarthQuake);
        ASSERT_EQ(replayed.techEnds.size(), live.techEnds.size());
        for (size_t i = 0; i < live.techEnds.size(); ++i) {
            EXPECT_EQ(replayed.techEnds[i].first, live.techEnds[i].first) << i;
            // The log's end is exact; a countdown runs from the replayed start, which comes in the log's step
            // of the frame rather than after it, so up to a frame early.
            const double slack = live.techEnds[i].first == finishedUID ? 0.001 : kFrame + 0.001;
            EXPECT_NEAR(replayed.techEnds[i].second, live.techEnds[i].second, slack) << i;
        }
        // The hero took its recorded ability.
        const HeroUpdateLogic* hero = HeroUpdateLogic::findByUID(kHeroUID);
        ASSERT_NE(hero, nullptr);
        ASSERT_EQ(hero->getNumAbilities(), 1);
        EXPECT_EQ(ability->line, "heroAbility -1001 0 " + [&] {
            char text[64];
            const HeroAbility* a = hero->getAbility(0);
            std::snprintf(text, sizeof text, "%.2f %.2f %.2f", a->getFirstStartCountdown(), a->getDuration(),
                          a->getReloadCountdown());
            return std::string(text);
        }());
        // The replayed ability raises the shield as often, each time one frame early: its hero came in the log's
        // step of the frame, the live one after it.
        ASSERT_EQ(replayed.shields.size(), live.shields.size());
        for (size_t i = 0; i < live.shields.size(); ++i)
            EXPECT_NEAR(replayed.shields[i] + kFrame, live.shields[i], 0.001) << i;
        EXPECT_EQ(replayed.destroyed, live.destroyed);
        EXPECT_EQ(replayed.percent, live.percent);
        EXPECT_EQ(replayed.looted, live.looted);
        EXPECT_EQ(replayed.heroHealth, live.heroHealth);
        replay_listener::shutdown();
    }
}

// A log naming groups the attack does not have (another attack's, or a damaged one) spawns and starts nothing
// for them, with an error each; the groups it has still come.
TEST_F(AttackReplayArmyTest, SpawnsAndTechnologiesOfUnknownGroupsAreDropped) {
    const auto code = [](AttackLog::LogAction action) { return Bytes(1, static_cast<char>(action)); };
    const auto at = [](uint16_t x, uint16_t y) { return le<uint16_t>(x) + le<uint16_t>(y); };
    const Bytes log = "\x07" + le<float>(kBattleSeconds) + code(AttackLog::laSpawnReinforcements) + Bytes(1, 5) +
                      at(4, 4) + code(AttackLog::laSpawnUnit) + Bytes(1, 9) + at(5, 5) + code(AttackLog::laTechUse) +
                      Bytes(1, 0) + Bytes(1, 7) + at(6, 6) + code(AttackLog::laSpawnReinforcements) + Bytes(1, 0) +
                      at(7, 7) + code(AttackLog::laTechUse) + Bytes(1, 0) + Bytes(1, 2) + at(20, 5) +
                      code(AttackLog::laEnd);
    Outcome replayed;
    std::vector<Heard> heard;
    const std::string text = support::logOf([&] { heard = replayRun(log, 1, replayed); });
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].line, "spawnUnit " + std::to_string(kReinforcementType) + " 7 7");
    EXPECT_EQ(heard[1].line, "startTech " + std::to_string(techs::ttFury) + " 20 5");
    // One line per kind of missing group.
    for (const char* line : {"Replay: no unit group 5; records naming a missing unit group are dropped",
                             "Replay: no technology group 7; records naming a missing technology group are dropped"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("no unit group 9"), std::string::npos);
}

}  // namespace
}  // namespace attack_test
