// The attack record's bookkeeping on a loaded attack base: star-port choice, landed units and their hits, the
// destruction percent with its progress action, the countdowns and what each battle operation records.

#include "sources/gameAPI/logic/Revenge/Revenge.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/heroes.pb.h"
#include "sources/gameAPI/protocol/proto/units.pb.h"
#include "tests/sources/gameAPI/logic/attack/attack_log_rig.h"

namespace attack_test {
namespace {

using gameAPI::AttackInfo;
using gameAPI::Building;
using gameAPI::Revenge;
using gameAPI::StarBase;
using star_base_test::intArgs;
using star_base_test::SentAction;
using star_base_test::takeActions;
using Texts = std::vector<std::string>;
namespace builder = star_base_test::builder;

// Drives the attack record of a loaded base and checks its state, the actions it sends and the
// events it logs. A test builds an answer, loads it into a base and usually moves the record from
// its initial status to a running battle, then lands units, deals damage or advances time. Sent
// actions and assertion texts pile up in the rig, so the tests take them at fixed points to
// compare only what the last step caused. The last chosen star port and the revenge state outlive
// a base, so they are reset wherever an earlier load could influence the result.
class AttackInfoTest : public AttackLogTest {
protected:
    void SetUp() override {
        AttackLogTest::SetUp();
        // The last star port index is static and survives the base. Without the reset, a selection
        // made in one test would count as remembered in the next one's load.
        AttackInfo::resetLastStarport();
    }

    // An attack answer with the star ports (uid, capacity) and one group per unit entry (type, count, port uid).
    struct Units {
        int32_t type;
        uint32_t count;
        // 0 means no port; the field then stays unset in the answer.
        uint32_t starport;
    };
    // The order of the entries matters: a test addresses a group by its position here. Groups from
    // `army` are reached through army 0 once their port is selected, those from `mercs` through
    // army 2.
    static star_base_test::ProfileData attackAnswer(std::vector<std::pair<uint32_t, uint32_t>> starports,
                                                    std::vector<Units> army, std::vector<Units> mercs = {}) {
        auto answer = builder::answerForMode(gameAPI::modeAttack);
        auto* data = answer.mutable_attack_mode_data();
        for (const auto& [uid, capacity] : starports) {
            auto* port = data->add_star_ports();
            port->set_uid(uid);
            port->set_units_capacity(capacity);
        }
        const auto add = [](auto* list, const Units& u) {
            auto* unit = list->Add();
            // Callers give the logic's unit type, while the message takes the wire number, so it
            // is converted here.
            unit->set_type(static_cast<game_logic::units::UnitType>(units::toProto(u.type)));
            unit->set_count(u.count);
            unit->set_level(1);
            if (u.starport) unit->set_star_port_uid(u.starport);
        };
        for (const Units& u : army) add(data->mutable_units(), u);
        for (const Units& u : mercs) add(data->mutable_mercenary_units(), u);
        return answer;
    }

    // Skips the preview by setting the status directly, so the base must be freshly loaded. The
    // checks are EXPECT because fatal assertions cannot be used in a function that returns a
    // value; after a failure the test runs on. The returned reference belongs to `base`.
    AttackInfo& battle(StarBase* base) {
        AttackInfo& attack = base->getAttackInfo();
        EXPECT_EQ(attack.getStatus(), AttackInfo::sInited);
        attack.setStatus(AttackInfo::sGoingToBattle);
        EXPECT_TRUE(attack.startBattle());
        return attack;
    }

    // Filters by name and keeps the order, so that a test does not depend on other actions sent by
    // the same step.
    static std::vector<SentAction> named(const std::vector<SentAction>& actions, const std::string& name) {
        std::vector<SentAction> found;
        for (const SentAction& action : actions)
            if (action.name == name) found.push_back(action);
        return found;
    }
};

TEST_F(AttackInfoTest, TheStarPortIsChosenByCapacity) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> ports;
        bool allowEmpty;
        int32_t remembered;
        int32_t selected;
        int32_t army0Groups;
    };
    // The marines belong to port 71; without that port they go straight into army 0. The record's flag for empty
    // star ports is taken after the choice: it lets the player select an empty one, the load never chooses one.
    const Case cases[] = {
        {"equal capacities: the first", {{70, 20}, {71, 20}}, false, -1, 0, 0},
        {"equal capacities, empty ones allowed: still the first", {{70, 20}, {71, 20}}, true, -1, 0, 0},
        {"a remembered empty port is replaced", {{70, 0}, {71, 5}}, false, 0, 1, 1},
        {"a remembered port with room stays", {{70, 30}, {71, 5}}, false, 1, 1, 1},
        {"only empty ports: none", {{70, 0}}, false, -1, -1, 1},
        {"only empty ports, allowed: none at load", {{70, 0}}, true, -1, -1, 1},
    };
    for (const Case& c : cases) {
        // The remembered port is an index, not a uid, so an earlier base with quite different
        // ports can set it. Both of its ports have a capacity of 1, which makes either index
        // selectable.
        if (c.remembered >= 0) {
            // An earlier attack selected the remembered index.
            auto earlier = attackAnswer({{1, 1}, {2, 1}}, {});
            StarBase* base = load(earlier);
            ASSERT_TRUE(base->getAttackInfo().selectStarport(c.remembered)) << c.what;
        } else {
            // Without this, the index chosen in the previous case would count as remembered.
            AttackInfo::resetLastStarport();
        }
        auto answer = attackAnswer(c.ports, {{units::utMarine, 3, 71}});
        answer.mutable_attack_mode_data()->set_select_empty_star_ports(c.allowEmpty);
        StarBase* base = load(answer);
        AttackInfo& attack = base->getAttackInfo();
        EXPECT_EQ(attack.getSelectedStarport(), c.selected) << c.what;
        EXPECT_EQ(attack.getNumUnitGroups(0), c.army0Groups) << c.what;
        // The load has decided by now, so this tests the player's own selection. With ports {70,
        // 0} and {71, 5} and the flag off, selecting index 0 is refused and index 1 stays; with
        // the flag on, index 0 is taken although the load had chosen none.
        if (c.ports[0].second == 0) {
            EXPECT_EQ(attack.selectStarport(0), c.allowEmpty) << c.what << ": the empty port selected by the player";
            EXPECT_EQ(attack.getSelectedStarport(), c.allowEmpty ? 0 : c.selected) << c.what;
        }
    }
    EXPECT_TRUE(asserts.take().empty());
    takeActions();
}

// The choice itself once the record's flag for empty star ports is set: the last of equal best capacities wins,
// empty ones included, and a remembered port is kept only when it has room.
TEST_F(AttackInfoTest, WithEmptyStarPortsAllowedTheChoiceTakesTheLastOfTheBest) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> ports;
        int32_t remembered;  // -1: none
        int32_t selected;
        int32_t army0Groups;  // the marines belong to port 71
    };
    // Here index and uid differ on purpose. In the second case the last port is index 1 with uid
    // 70, so the marines of port 71 stay out of army 0. In the last case index 0 keeps its place
    // with room for 5, although the other port has room for 30.
    const Case cases[] = {
        {"equal capacities: the last", {{70, 20}, {71, 20}}, -1, 1, 1},
        {"only empty ports: the last", {{71, 0}, {70, 0}}, -1, 1, 0},
        {"the largest, not the empty one after it", {{70, 10}, {71, 30}, {72, 0}}, -1, 1, 1},
        {"a remembered empty port is replaced", {{70, 0}, {71, 0}}, 0, 1, 1},
        {"a remembered port with room stays", {{70, 5}, {71, 30}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttackInfo::resetLastStarport();
        auto answer = attackAnswer(c.ports, {{units::utMarine, 3, 71}});
        answer.mutable_attack_mode_data()->set_select_empty_star_ports(true);
        AttackInfo& attack = load(answer)->getAttackInfo();
        // The load has already made a choice of its own, and that choice counts as remembered. In
        // the first case it is index 0, which has room and would be kept, so the expected index 1
        // could not come out without the reset. A remembered empty port can be selected only
        // because the flag is set in this same record.
        if (c.remembered >= 0) {
            ASSERT_TRUE(attack.selectStarport(c.remembered));
        } else {
            AttackInfo::resetLastStarport();
        }
        attack.chooseStarportAgain();
        EXPECT_EQ(attack.getSelectedStarport(), c.selected);
        EXPECT_EQ(attack.getNumUnitGroups(0), c.army0Groups);
    }
    EXPECT_TRUE(asserts.take().empty());
    takeActions();
}

TEST_F(AttackInfoTest, LandedUnitsAreCountedHitAndKilledOnce) {
    // Two marines wait in port 70. The mercenaries, one rider as group 0 and two buggies as group
    // 1, need no port.
    StarBase* base = load(attackAnswer({{70, 20}}, {{units::utMarine, 2, 70}}, {{units::utRider, 1, 0}, {units::utBuggy, 2, 0}}));
    AttackInfo& attack = battle(base);
    // Drops what loading and starting the battle sent, so that the counts below cover landings
    // only.
    takeActions();
    // A landing returns the unit's id, a running number shared by all armies: marine 0, buggy 1,
    // rider 2, buggy 3 and finally the second marine 4.
    EXPECT_EQ(attack.unitSpawn(0, 0, {3, 4}), 0);
    const auto spawns = named(takeActions(), "unit_spawn");
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(intArgs(spawns[0]), std::vector<int32_t>{units::toProto(units::utMarine)});
    EXPECT_EQ(attack.unitSpawn(2, 1, {5, 6}), 1);
    EXPECT_EQ(attack.unitSpawn(2, 0, {5, 6}), 2);
    EXPECT_TRUE(named(takeActions(), "merc_spawn").empty()) << "mercenaries remain";
    EXPECT_EQ(attack.unitSpawn(2, 1, {5, 6}), 3);
    const auto actions = takeActions();
    EXPECT_EQ(named(actions, "merc_spawn").size(), 1u) << "the last mercenary lands";

    struct Hit {
        int32_t uid;
        int32_t percent;
        bool answer;
        int32_t killed;
    };
    // Damage adds up in percent of full health. Unit 0 takes 60, then 50, which passes 100 and
    // counts one kill; a further hit is refused, so the kill is not counted twice. The last two
    // rows hit another unit and an invalid id and must leave the marines' count at 1.
    const Hit hits[] = {{0, 60, true, 0}, {0, 50, true, 1}, {0, 10, false, 1}, {1, -20, true, 1}, {-5, 10, false, 1}};
    for (const Hit& h : hits) {
        EXPECT_EQ(attack.hitUnit(h.uid, h.percent), h.answer) << h.uid << " " << h.percent;
        EXPECT_EQ(attack.getUnitGroup(0, 0)->killed, h.killed) << h.uid << " " << h.percent;
    }
    EXPECT_EQ(attack.getUnitGroup(2, 1)->killed, 0) << "a negative hit heals";
    EXPECT_TRUE(attack.unitAttack(-1000)) << "hero ids pass the attack check";
    EXPECT_FALSE(attack.hitUnit(-1000, 10));
    EXPECT_FALSE(attack.unitAttack(-5));
    EXPECT_EQ(attack.unitSpawn(0, 0, {3, 4}), 1 + 3) << "the second marine";
    EXPECT_EQ(attack.unitSpawn(0, 0, {3, 4}), -1);
    // Three calls above refuse an id that no landed unit has, yet the range text appears once. The
    // second text comes from landing a third marine out of a group of two.
    EXPECT_EQ(asserts.take(), (Texts{"(uint)unitUID < mSpawnedUnits.size()", "ug && ug->spawned < ug->count"}));
}

TEST_F(AttackInfoTest, DestructionCountsBuildingsButNotWalls) {
    auto answer = attackAnswer({}, {});
    for (uint32_t i = 0; i < 6; ++i) builder::addBuild(answer, Building::btTitanMine, 20 + i, 1, 5 + 4 * i, 5);
    builder::addBuild(answer, Building::btWall, 40, 1, 30, 30);
    StarBase* base = load(answer);
    // The setting is static and shared by all buildings, so it is set here rather than taken over
    // from whatever ran before.
    Building::setIgnoreDamageRestrictions(false);
    AttackInfo& attack = battle(base);
    // Six mines and the headquarters, which has uid 1 and comes with the builder's answer; the
    // wall is left out.
    EXPECT_EQ(attack.getBuildingsToDestroy(), 7);
    takeActions();
    struct Case {
        uint32_t uid;
        int32_t percent;
        std::vector<std::vector<int32_t>> progress;
    };
    // The percent is cut off, not rounded: 1 of 7 is 14.28 and gives 14, 2 of 7 is 28.57 and gives
    // 28, 3 of 7 is 42.86 and gives 42. The second number sent is 1 from the moment the
    // headquarters has fallen. Destroying the wall changes nothing and sends nothing.
    const Case cases[] = {
        {20, 14, {{14, 0}}},
        {40, 14, {}},
        {1, 28, {{28, 1}}},
        {21, 42, {{42, 1}}},
    };
    for (const Case& c : cases) {
        Building* building = base->getBuildingByUID(static_cast<int32_t>(c.uid));
        // Twice the maximum health destroys the building in one call.
        ASSERT_TRUE(building->applyDamage(building->getMaxHealth() * 2)) << c.uid;
        EXPECT_EQ(attack.getDestroyedPercent(), c.percent) << c.uid;
        std::vector<std::vector<int32_t>> progress;
        for (const SentAction& action : named(takeActions(), "attack_progress")) progress.push_back(intArgs(action));
        EXPECT_EQ(progress, c.progress) << c.uid;
    }
    EXPECT_TRUE(attack.isHQDestroyed());
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(AttackInfoTest, BattleOperationsWriteTheirRecordsInOrder) {
    StarBase* base = load(attackAnswer({{70, 20}}, {{units::utMarine, 2, 70}}));
    AttackInfo& attack = battle(base);
    const Vec2 path[] = {{1, 1}};
    ASSERT_EQ(attack.unitSpawn(0, 0, {3, 4}), 0);
    // The log caps a hit at 100 percent, so 120 is written as 100. The marine is finished by this
    // hit, yet the move and the target that follow are still accepted and recorded.
    EXPECT_TRUE(attack.hitUnit(0, 120));
    EXPECT_TRUE(attack.unitMove(0, {3, 4}, path, 1, 0.5f));
    EXPECT_TRUE(attack.unitTarget(0, 1, 1));
    // The log and the server get different numbers from the same call: the log holds 250 capped to
    // 100, the action carries 250 / 100 = 2 in whole numbers.
    EXPECT_TRUE(attack.hitHero(0, -1000, 250));
    EXPECT_FALSE(attack.hitHero(5, -1000, 50)) << "an invalid hero type is still recorded";
    EXPECT_EQ(asserts.take(), Texts{"gameAPI::heroes::isValidHeroType(type)"});
    const auto damage = named(takeActions(), "hero_damageadditional_units_spawn");
    // Only the valid hero type sends an action, although both hits are in the log.
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(intArgs(damage[0]), (std::vector<int32_t>{1, 2})) << "the server takes the health divided by 100";

    // With the protocol stopped, finishing answers false, but the battle is closed all the same:
    // the log gets its end event and the status becomes finishing, so a second attempt is refused.
    gameAPI::protocol::stop();
    EXPECT_FALSE(attack.finishBattle("destroyed")) << "no session to send the finish request to";
    // The log is checked by playing its written bytes through a separate player, which covers
    // writing and reading as well as the order of the events.
    const Bytes bytes = written(attack.getAttackLog());
    AttackLog player;
    EventLines listener(&player);
    play(player, listener, bytes);
    EXPECT_EQ(listener.lines, (Texts{"spawnUnit 0 3 4", "hitUnit 0 100", "unitMove 0 3.00 4.00 0.500 1 1,1",
                                     "unitTarget 0 1 1", "hitHero -1000 100", "hitHero -1000 50", "replayEnd"}));
    EXPECT_EQ(attack.getStatus(), AttackInfo::sFinishing);
    EXPECT_FALSE(attack.finishBattle("again"));
    asserts.take();
}

TEST_F(AttackInfoTest, CountdownsFollowTheRecord) {
    struct Case {
        const char* what;
        bool hasTimerField;
        bool timerEnabled;
        uint32_t begin;
        uint32_t end;
        float battleTimer;
        bool recording;
    };
    // The remaining time is end minus begin, 100 - 40 = 60, when that makes sense; otherwise the
    // configured 180 seconds apply. With the timer disabled the 180 is still set, but it does not
    // run and nothing is recorded.
    const Case cases[] = {
        {"default: the configured battle time", false, true, 0, 0, 180, true},
        {"an interrupted battle", false, true, 40, 100, 60, true},
        {"start after end: configured", false, true, 100, 40, 180, true},
        {"timer disabled: nothing runs", true, false, 0, 0, 180, false},
    };
    for (const Case& c : cases) {
        auto answer = attackAnswer({}, {});
        auto* data = answer.mutable_attack_mode_data();
        // Fields are set only when a case asks for them, so the first case really tests an answer
        // without them.
        if (c.hasTimerField) data->set_timer_enabled(c.timerEnabled);
        if (c.begin) data->set_battle_begin(c.begin);
        if (c.end) data->set_battle_end(c.end);
        StarBase* base = load(answer);
        AttackInfo& attack = base->getAttackInfo();
        ASSERT_TRUE(attack.startPreview()) << c.what;
        EXPECT_EQ(attack.getDisplayRemainedTime(), 30) << c.what;
        // Of the 30 seconds of preview half a second is left, so the status must not change yet;
        // the next update passes zero.
        attack.update(29.5f);
        EXPECT_EQ(attack.getStatus(), AttackInfo::sPreview) << c.what;
        attack.update(1.0f);
        EXPECT_EQ(attack.getStatus(), c.timerEnabled ? AttackInfo::sGoingToBattle : AttackInfo::sPreview) << c.what;
        // With the timer disabled the record is still in its preview, so the status is set by hand
        // to let all cases start the battle.
        attack.setStatus(AttackInfo::sGoingToBattle);
        ASSERT_TRUE(attack.startBattle()) << c.what;
        EXPECT_EQ(attack.getTimer(), c.battleTimer) << c.what;
        EXPECT_EQ(attack.getAttackLog().getStatus() == AttackLog::sRecording, c.recording) << c.what;
        attack.update(1.0f);
        EXPECT_EQ(attack.getTimer(), c.timerEnabled ? c.battleTimer - 1 : c.battleTimer) << c.what;
    }
    asserts.take();
    takeActions();
}

TEST_F(AttackInfoTest, TheBattleTimesOutUnlessTheRevengeIsInItsTutorial) {
    for (const bool tutorial : {true, false}) {
        // The revenge state is static. The second pass runs without the tutorial only because the
        // first pass's state is cleared here.
        Revenge::resetKept();
        if (tutorial) {
            star_base_test::ProfileData own = builder::answerForMode(gameAPI::modeOwn);
            builder::addUnlock(own.mutable_player_info(), Unlocks::REVENGE, Unlocks::TUTORIAL);
            own.mutable_revenge()->set_active(true);
            // Loading the own base is what puts the revenge into its tutorial; the state then has
            // to last through the load of the attack base below.
            load(own);
            ASSERT_TRUE(Revenge::isTutorial());
        }
        AttackInfo& attack = battle(load(attackAnswer({}, {})));
        // One second more than the battle has left, so only the tutorial can keep it running.
        attack.update(attack.getTimer() + 1.0f);
        EXPECT_EQ(attack.getStatus(), tutorial ? AttackInfo::sBattle : AttackInfo::sFinishing) << tutorial;
    }
    // Clears the kept state for the tests that follow.
    Revenge::resetKept();
    asserts.take();
    takeActions();
}

// Looted 200 titan with the attacker's premium advisor (loot increase 0.25 while active) and a titan grab boost.
TEST_F(AttackInfoTest, LootWithBonusesTakesTheAdvisorAndTheGrabBoost) {
    // Changes the entry for level 1, the level given to the advisor below.
    plist::Elem(config::get(ctAdvisorPremium)).getElem("level_1").addFloat("loot_increase_coeff", 0.25f);
    struct Case {
        const char* what;
        bool advisor;
        bool advisorActive;
        uint32_t titanBoost;
        int32_t titan;
        int32_t energy;
    };
    // The bonuses multiply: 200 * 1.25 * 1.10 = 275, where adding them would give 270. The titan
    // boost leaves energy alone, which gets only the advisor's share, 60 * 1.25 = 75.
    const Case cases[] = {
        {"no bonus", false, false, 0, 200, 60},
        {"inactive advisor", true, false, 0, 200, 60},
        {"active advisor", true, true, 0, 250, 75},
        {"grab boost of 10 percent", false, false, 10, 220, 60},
        {"both", true, true, 10, 275, 75},
    };
    for (const Case& c : cases) {
        auto answer = attackAnswer({{70, 20}}, {{units::utMarine, 2, 70}});
        auto* data = answer.mutable_attack_mode_data();
        if (c.advisor) {
            auto* advisor = data->mutable_premium_adviser();
            advisor->set_active(c.advisorActive);
            advisor->set_uint_2(0);
            advisor->set_level(1);
            // Both the advisor and the boost end an hour after the rig's server start, so expiry
            // plays no part; the inactive case depends on the active flag alone.
            advisor->set_finish_time(static_cast<uint32_t>(star_base_test::kServerStart + 3600));
            advisor->set_uint_4(0);
        }
        if (c.titanBoost) {
            auto* boost = data->add_mini_boosts();
            boost->set_mini_boost_type(game_logic::mini_boosts::GRAB_TITAN);
            boost->set_level(1);
            boost->set_value(c.titanBoost);
            boost->set_end_timestamp(static_cast<uint32_t>(star_base_test::kServerStart + 3600));
        }
        StarBase* base = load(answer);
        ASSERT_NE(base, nullptr) << c.what;
        AttackInfo& attack = battle(base);
        attack.addLootable(gameAPI::resources::rtTitan, 1000);
        attack.addLootable(gameAPI::resources::rtEnergy, 1000);
        ASSERT_TRUE(attack.onResourceLooted(nullptr, gameAPI::resources::rtTitan, 200)) << c.what;
        ASSERT_TRUE(attack.onResourceLooted(nullptr, gameAPI::resources::rtEnergy, 60)) << c.what;
        EXPECT_EQ(attack.getLootedWithBonuses(gameAPI::resources::rtTitan), c.titan) << c.what;
        EXPECT_EQ(attack.getLootedWithBonuses(gameAPI::resources::rtEnergy), c.energy) << c.what;
        // Bonuses are applied when they are asked for; the looted amount itself stays as it was.
        EXPECT_EQ(attack.getLooted(gameAPI::resources::rtTitan), 200) << c.what;
    }
    asserts.take();
    takeActions();
}

// Heroes of the answer take part once per type, when they are enabled for the attack.
TEST_F(AttackInfoTest, HeroesTakingPartAreFoundByIdAndType) {
    auto answer = attackAnswer({{70, 20}}, {{units::utMarine, 2, 70}});
    struct HeroEntry {
        int32_t wireType;
        uint32_t level;
        bool enabled;
    };
    // Wire numbers are one above the logic's types, so 1 is type 0 and 3 is type 2. The third
    // entry repeats the first type: it is dropped, and level 3 of the first entry stays.
    for (const HeroEntry& h : {HeroEntry{1, 3, true}, HeroEntry{3, 5, false}, HeroEntry{1, 7, true}}) {
        auto* hero = answer.mutable_attack_mode_data()->add_heroes();
        hero->set_hero_type(static_cast<game_logic::heroes::HeroType>(h.wireType));
        hero->set_level(h.level);
        hero->set_enable_to_attack(h.enabled);
    }
    StarBase* base = load(answer);
    ASSERT_NE(base, nullptr);
    AttackInfo& attack = base->getAttackInfo();
    // The count includes the hero that is not enabled, while asking for it by id gives null. A
    // loop from 0 to this count therefore has to check each pointer.
    EXPECT_EQ(attack.getNumHeroes(), 2);
    ASSERT_NE(attack.getHeroByID(0), nullptr);
    EXPECT_EQ(attack.getHeroByID(0)->getLevel(), 3);
    EXPECT_EQ(attack.getHeroByType(0), attack.getHeroByID(0));
    EXPECT_EQ(attack.getHeroByID(1), nullptr) << "not enabled for the attack";
    EXPECT_EQ(attack.getHeroByType(2), nullptr);
    // The level is still known for a hero that is not enabled, although the hero itself is not
    // handed out.
    EXPECT_EQ(attack.getHeroLevelByType(2), 5);
    EXPECT_EQ(attack.getHeroByID(2), nullptr);
    EXPECT_EQ(attack.getHeroByType(7), nullptr);
    EXPECT_EQ(attack.getHeroByID(-1), nullptr);
    EXPECT_TRUE(attack.isHeroAvailable(0));
    // Available here means that the answer contains the type, enabled or not; type 1 is not in it.
    EXPECT_TRUE(attack.isHeroAvailable(2));
    EXPECT_FALSE(attack.isHeroAvailable(1));
}

}  // namespace
}  // namespace attack_test
