// The replay listener on a replay base: every battle-log code reaches its script global or the logic with the
// recorded UID, unknown UIDs are dropped, and the end finishes the battle and leaves no listener.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/attack/AttackListener.h"
#include "tests/sources/gameplay/techs_logic/tech_rig.h"

namespace {

using attack_test::Bytes;
using attack_test::le;
using gameAPI::AttackInfo;
using gameAPI::AttackLog;

// Each listed global becomes a recorder that appends its name and arguments to `heard` as one
// line. Whole numbers print without decimals, others with two, and tables with an x as a pair, so
// a call with 3, the cell 5,6 and true reads "spawnUnit 3 (5,6) true". The expected lines in the
// cases depend on this exact format.
constexpr const char* kReplayGlobals = R"lua(
local function text(v)
  if type(v) == "number" then
    if v == math.floor(v) then return string.format("%d", v) end
    return string.format("%.2f", v)
  end
  if type(v) == "table" and v.x then return "(" .. text(v.x) .. "," .. text(v.y) .. ")" end
  return tostring(v)
end
for _, name in ipairs({"spawnUnit", "spawnSpecialUnit", "spawnHero", "replay_inflictDamageToBuildingByUID",
                       "startTech", "techAction", "techUpdateBuff", "techFinish"}) do
  _G[name] = function(...)
    local line = name
    for i = 1, select("#", ...) do line = line .. " " .. text(select(i, ...)) end
    heard[#heard + 1] = line
  end
end
)lua";

// The building in the replay answer and the gatling logic the tests create share this UID, so a
// record naming it finds both.
constexpr uint32_t kTowerUID = 20;

// One code byte and then the payload, with no length in between: the payload's field widths must
// be exactly those the code calls for.
Bytes record(AttackLog::LogAction code, const Bytes& payload) { return Bytes(1, static_cast<char>(code)) + payload; }

class ReplayListenerTest : public battle_test::TechRig {
protected:
    void SetUp() override {
        TechRig::SetUp();
        // Run after the base set-up because the recorders append to `heard`, which this script
        // does not create itself.
        ASSERT_TRUE(run(kReplayGlobals));
    }
    void TearDown() override {
        // Covers a test that stopped before the log's end. After a full playback the end has
        // already detached the listener, so this call must also cope with there being none.
        replay_listener::shutdown();
        TechRig::TearDown();
    }

    // A replay base whose log holds the records, with its armies, in battle and with the listener set up.
    AttackInfo& replay(const Bytes& records) {
        auto answer = star_base_test::builder::answerForMode(gameAPI::modeReplay);
        star_base_test::builder::addBuild(answer, gameAPI::Building::btGattlingTower, kTowerUID, 1, 20, 20);
        // A byte and a float come before the records, and the end record is always appended, so
        // even an empty `records` gives a log that plays to a finish.
        mLog = "\x07" + le<float>(180.0f) + records + record(AttackLog::laEnd, "");
        answer.mutable_replay_mode_data()->set_attack_log(mLog);
        gameAPI::StarBase* base = load(std::move(answer));
        EXPECT_NE(base, nullptr);
        AttackInfo& attack = base->getAttackInfo();
        // Spawn records hold a group index, not a unit type. Index 0 turns into type 3, 6 or 8
        // through these three groups, depending on whether the record spawns units, reinforcements
        // or daily units.
        EXPECT_TRUE(attack.addUnitGroup(0, 3, 1, 5, -1));
        EXPECT_TRUE(attack.addUnitGroup(1, 6, 1, 5, -1));
        EXPECT_TRUE(attack.addUnitGroup(3, 8, 1, 5, -1));
        // The start-tech record names group 0 as well, and this group's type is what the script
        // hears as 3.
        EXPECT_TRUE(attack.addTechGroup(0, techs::ttFury, 1, 2));
        EXPECT_TRUE(attack.startPreview());
        EXPECT_TRUE(attack.goToBattle());
        EXPECT_EQ(attack.getStatus(), AttackInfo::sBattle);
        // Goes through the script global, as a battle script would, and only once the battle
        // status is reached. It attaches the listener and switches the towers to replay mode.
        EXPECT_TRUE(run("setupReplayListener()"));
        EXPECT_NE(replay_listener::get(), nullptr);
        EXPECT_TRUE(towers_logic::TowerLogicBase::isReplay());
        return attack;
    }
    // Plays the log to its end in frames of 1/60 s.
    void playToEnd(AttackInfo& attack) {
        // The bound of 600 frames, 10 seconds of log time, keeps a log that never stops from
        // hanging the test. The status check below then reports it.
        for (int32_t i = 0; i < 600 && attack.getAttackLog().getStatus() == AttackLog::sPlaying; ++i)
            attack.getAttackLog().update(1.0f / 60.0f);
        EXPECT_EQ(attack.getStatus(), AttackInfo::sFinished);
    }

    Bytes mLog;
};

TEST_F(ReplayListenerTest, EachCodeReachesItsGlobalOrLogic) {
    // `heard` is the exact list of script lines in order, so an empty list demands silence.
    // `check` runs after playback for effects that reach the logic without a script call.
    struct Case {
        const char* name;
        Bytes records;
        std::vector<std::string> heard;
        std::function<void(AttackInfo&)> check = nullptr;
        const char* error = nullptr;  // an object the battle lacks: an error line, not an alert
    };
    // The count of 2 is followed by four bytes of path. Their length is given explicitly because
    // the literal contains a zero byte, at which it would otherwise be cut off.
    const Bytes move = le<int16_t>(0) + le<float>(12.5f) + le<float>(30.0f) + le<int16_t>(785) + le<uint16_t>(2) +
                       Bytes("\x01\x00\x01\x01", 4);
    // Mercenaries have no group here: their byte 1 reaches the script unchanged after a 2. A tech
    // action always reaches its global, but adds a buff only when the unit exists: unit 0 gives a
    // second line, unit 40 does not.
    const std::vector<Case> cases = {
        {"spawn unit", record(AttackLog::laSpawnUnit, Bytes(1, 0) + le<uint16_t>(5) + le<uint16_t>(6)),
         {"spawnUnit 3 (5,6) true"}},
        {"reinforcements", record(AttackLog::laSpawnReinforcements, Bytes(1, 0) + le<uint16_t>(7) + le<uint16_t>(8)),
         {"spawnUnit 6 (7,8) true"}},
        {"mercenaries", record(AttackLog::laSpawnMercs, Bytes(1, 1) + le<uint16_t>(7) + le<uint16_t>(8)),
         {"spawnSpecialUnit 2 1 (7,8)"}},
        {"daily units", record(AttackLog::laSpawnDailyUnits, Bytes(1, 0) + le<uint16_t>(9) + le<uint16_t>(3)),
         {"spawnUnit 8 (9,3) true"}},
        {"hit unit", record(AttackLog::laHitUnit, le<int16_t>(0) + le<int8_t>(30)), {"u0 replay_receiveDamage 30"}},
        {"unit attack", record(AttackLog::laUnitAttack, le<int16_t>(0)), {"u0 replay_attackTarget"}},
        {"unit move", record(AttackLog::laUnitMove, move), {"u0 gotoNewDestination"}},
        {"unit target", record(AttackLog::laUnitTarget, le<int16_t>(0) + Bytes(1, 0) + le<int16_t>(1)),
         {"u0 replay_setTargetByUID 1 u1"}},
        {"hero spawn", record(AttackLog::laSpawnHero, Bytes(1, 1) + le<uint16_t>(4) + le<uint16_t>(2)),
         {"spawnHero 1 1 (4,2)"}},
        {"hit hero", record(AttackLog::laHitHero, le<int16_t>(-1001) + le<int8_t>(55)), {"h replay_setHealthPercent 55"}},
        {"hit building", record(AttackLog::laHitBuilding, le<int16_t>(kTowerUID) + le<int8_t>(100)),
         {"replay_inflictDamageToBuildingByUID 20 100"}},
        {"tower target", record(AttackLog::laTowerTarget, le<int16_t>(kTowerUID) + le<int16_t>(1) + Bytes(1, 1)),
         {},
         [](AttackInfo&) {
             auto* tower = towers_logic::TowerLogicBase::findByUID(kTowerUID);
             // Returns from the lambda only; the rest of the loop body still runs.
             ASSERT_NE(tower, nullptr);
             // The record's last byte 1 marks the target as a unit, so UID 1 must resolve to u1
             // and not to a building.
             EXPECT_EQ(tower->getTarget().getUnit(), UnitUpdateLogic::findByUID(1));
         }},
        {"start tech", record(AttackLog::laTechUse, Bytes(1, 0) + Bytes(1, 0) + le<uint16_t>(300) + le<uint16_t>(400)),
         {"startTech 3 (300,400)"}},
        {"tech action", record(AttackLog::laTechAction, Bytes(1, 3) + le<int16_t>(0) + Bytes(1, 1)),
         {"techAction 3 0 true", "u0 onAddBuff 2 0 0"}},
        {"tech action of an unknown unit", record(AttackLog::laTechAction, Bytes(1, 7) + le<int16_t>(40) + Bytes(1, 0)),
         {"techAction 7 40 false"}},
        {"tech buff", record(AttackLog::laTechUpdateBuff, Bytes(1, 1) + le<int16_t>(2) + Bytes(1, 3)),
         {"techUpdateBuff 1 2 3"}},
        {"tech finish", record(AttackLog::laTechFinish, le<int16_t>(7)), {"techFinish 7"}},
        {"unknown unit", record(AttackLog::laHitUnit, le<int16_t>(40) + le<int8_t>(30)), {}, nullptr,
         "Replay: no unit 40; records naming a missing unit are dropped"},
        {"unknown hero", record(AttackLog::laHitHero, le<int16_t>(-1005) + le<int8_t>(30)), {}, nullptr,
         "Replay: no hero -1005; records naming a missing hero are dropped"},
        {"unknown tower", record(AttackLog::laTowerShot, le<int16_t>(99)), {}, nullptr,
         "Replay: no tower 99; records naming a missing tower are dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttackInfo& attack = replay(c.records);
        // The objects are made after the listener is attached but before playback, since records
        // are resolved by UID as they are played. The UIDs must match those in the records.
        unit("u0", Vec2(30.0f, 30.0f), false)->setUID(0);
        unit("u1", Vec2(32.0f, 30.0f), false)->setUID(1);
        hero("h", Vec2(34.0f, 30.0f), false, -1001);
        gatling("tower", Vec2(20.0f, 20.0f), kTowerUID);
        // Drops the lines heard while the objects were being made, so that the comparison below
        // sees playback alone.
        heard();
        logCapture.start();
        playToEnd(attack);
        const std::string log = logCapture.take();
        std::vector<std::string> lines;
        // Keeps script calls and logic calls that carry arguments or a replay name, and drops u0's
        // updates and everything from the tower, which are not effects of the record under test.
        for (const std::string& line : heard())
            if (line.find("replay") != std::string::npos || line.find(" ") != std::string::npos)
                if (line.rfind("u0 update", 0) != 0 && line.rfind("tower ", 0) != 0) lines.push_back(line);
        EXPECT_EQ(lines, c.heard);
        if (c.check) c.check(attack);
        // The end record alone has detached the listener and switched replay mode off; no script
        // shutdown was called.
        EXPECT_EQ(replay_listener::get(), nullptr);
        EXPECT_FALSE(towers_logic::TowerLogicBase::isReplay());
        // Taken in every case so that no alert carries over into the next, but required to be
        // empty only where an error line is expected.
        const std::vector<std::string> alerts = asserts.take();
        if (c.error) {
            EXPECT_NE(log.find(c.error), std::string::npos) << log;
            EXPECT_TRUE(alerts.empty());
        }
        // Clears the map's objects, because the next case makes others with the same names and
        // UIDs.
        map::shutdown();
        map::init();
    }
}

TEST_F(ReplayListenerTest, OperationsWithoutLogRecordsAndRefusals) {
    AttackInfo& attack = replay("");
    // The local variable hides the fixture's method of the same name, hence `this->`.
    HeroUpdateLogic* hero = this->hero("h", Vec2(34.0f, 30.0f), false, -1001);
    towers_logic::GatlingUpdateLogic* tower = gatling("tower", Vec2(20.0f, 20.0f), kTowerUID);
    // The log holds only its end record, so the calls below go straight to the listener. The
    // pointer must not be used after playToEnd, which detaches it.
    AttackListener* listener = replay_listener::get();
    ASSERT_NE(listener, nullptr);

    listener->setBattleTime(97.5f);
    EXPECT_FLOAT_EQ(attack.getTimer(), 97.5f);
    listener->heroEvent(-1001);
    EXPECT_TRUE(asserts.take().empty());
    logCapture.start();
    listener->heroEvent(-1009);
    EXPECT_TRUE(asserts.take().empty());
    EXPECT_NE(logCapture.take().find("Replay: no hero -1009; records naming a missing hero are dropped"), std::string::npos);
    // An ability the hero already has is not added again, and nothing is activated.
    listener->heroAbility(-1001, 0, 1.0f, 2.0f, 3.0f);
    // The first call added the ability, so the second, with other values, tests the repeat.
    ASSERT_EQ(hero->getNumAbilities(), 1);
    listener->heroAbility(-1001, 0, 4.0f, 5.0f, 6.0f);
    EXPECT_EQ(hero->getNumAbilities(), 1);
    // Discards whatever the ability calls raised, so the next check covers the tower target alone.
    asserts.take();
    // A negative building UID clears the tower's building target.
    tower->getTarget().setBuilding(BuildingUpdateLogic::findByBuildingUID(static_cast<int32_t>(kTowerUID)));
    logCapture.start();
    listener->towerTarget(kTowerUID, -5, false);
    // The target was set just before, so null here shows that the call cleared it. The shot below
    // relies on the tower being left without one.
    EXPECT_EQ(tower->getTarget().getBuilding(), nullptr);
    EXPECT_TRUE(asserts.take().empty());
    EXPECT_NE(logCapture.take().find("Replay: no building -5; records naming a missing building are dropped"), std::string::npos);
    // A shot without a target fires nothing.
    listener->towerShot(kTowerUID);
    EXPECT_EQ(tower->getNumBullets(), 0);

    // A recorded finish ends the technology with that UID, once.
    TechUpdateLogic* strike = tech<TechUpdateLogic>("AirStrike", "strike", Vec2(50.0f, 50.0f));
    ASSERT_NE(strike, nullptr);
    // Empties the list so that making the technology leaves nothing in the lines checked below.
    heard();
    listener->techFinish(strike->getUID());
    EXPECT_TRUE(strike->hasExpired());
    EXPECT_EQ(heardOf("techFinish"), (std::vector<std::string>{"techFinish " + std::to_string(strike->getUID())}));

    playToEnd(attack);
    EXPECT_EQ(replay_listener::get(), nullptr);
    // The end has already detached the listener, so the script's own shutdown must run without an
    // error and change nothing.
    ASSERT_TRUE(run("shutdownReplayListener()"));
    EXPECT_EQ(replay_listener::get(), nullptr);
    EXPECT_FALSE(towers_logic::TowerLogicBase::isReplay());
}

// A log of another battle names thousands of objects this one lacks: one error line per kind, none per record.
TEST_F(ReplayListenerTest, ThousandsOfMissingObjectsLogOneLinePerKind) {
    Bytes records;
    // UIDs 100 to 2099 with three records each make 6000 records. The test creates no units or
    // heroes, and the base's tower UID 20 lies outside the range.
    for (int16_t uid = 100; uid < 2100; ++uid)
        records += record(AttackLog::laHitUnit, le<int16_t>(uid) + le<int8_t>(5)) +
                   record(AttackLog::laHitHero, le<int16_t>(-uid) + le<int8_t>(5)) +
                   record(AttackLog::laTowerShot, le<int16_t>(uid));
    AttackInfo& attack = replay(records);
    logCapture.start();
    playToEnd(attack);
    const std::string log = logCapture.take();
    size_t lines = 0;
    // Counts every line with the prefix shared by all kinds, so an unexpected kind would raise the
    // count too.
    for (size_t at = log.find("Replay: no "); at != std::string::npos; at = log.find("Replay: no ", at + 1)) ++lines;
    EXPECT_EQ(lines, 3u) << log.substr(0, 2000);
    // The one line per kind names the first UID that was missing.
    for (const char* line : {"Replay: no unit 100; records naming a missing unit are dropped",
                             "Replay: no hero -100; records naming a missing hero are dropped",
                             "Replay: no tower 100; records naming a missing tower are dropped"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(ReplayListenerTest, WithoutAStarBaseNothingIsAttached) {
    gameAPI::profile::releaseStarBase();
    logCapture.start();
    // The script call itself succeeds; the refusal shows only in the log and in the absence of a
    // listener.
    ASSERT_TRUE(run("setupReplayListener()"));
    EXPECT_EQ(replay_listener::get(), nullptr);
    EXPECT_FALSE(towers_logic::TowerLogicBase::isReplay());
    EXPECT_NE(logCapture.take().find("setupReplayListener: no star base"), std::string::npos);
    ASSERT_TRUE(run("shutdownReplayListener()"));
}

// Releases the star base when the battle starts finishing, as a script handler may.
void releaseOnFinishing(unsigned char, void*) {
    // The base may already be gone when a later status change arrives, hence the null check.
    // Releasing at sFinishing takes the attack away before it can reach sFinished.
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (base && base->getAttackInfo().getStatus() == AttackInfo::sFinishing) gameAPI::profile::releaseStarBase();
}

TEST_F(ReplayListenerTest, ABaseReleasedByTheFinishStopsPlaybackCleanly) {
    // The returned reference is not kept, because the handler destroys the attack it refers to.
    replay(record(AttackLog::laHitBuilding, le<int16_t>(kTowerUID) + le<int8_t>(10)));
    event::subscribeHandler(EVENT_ATTACK_STATUS_CHANGED, &releaseOnFinishing);
    // playToEnd would read the attack after its release, so whole frames run here instead and the
    // loop watches the profile for the base to disappear.
    for (int32_t i = 0; i < 600 && gameAPI::profile::getStarBase(); ++i) vary::update(1.0f / 60.0f);
    // Left subscribed, the handler would release the star bases of later tests.
    event::unsubscribeHandler(EVENT_ATTACK_STATUS_CHANGED, &releaseOnFinishing);
    EXPECT_EQ(gameAPI::profile::getStarBase(), nullptr);
    // The hit arrived once, before the release, and nothing was replayed after it.
    EXPECT_EQ(heard(), (std::vector<std::string>{"replay_inflictDamageToBuildingByUID 20 10"}));
    EXPECT_EQ(replay_listener::get(), nullptr);
    EXPECT_FALSE(towers_logic::TowerLogicBase::isReplay());
    // Later frames find nothing left to play.
    for (int32_t i = 0; i < 10; ++i) vary::update(1.0f / 60.0f);
}

}  // namespace
