// A match log made from the server's record: every list entry is checked, loot is summed by type, texts are
// cut, and a malformed record leaves the log not loaded.

#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/pvp_match.pb.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "sources/gameAPI/protocol/proto/units.pb.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

using game_logic::pvp_match::PVPMatch;

// Builds a record that loads without complaint, with values picked for the checks: an id of 80
// characters, longer than the log keeps, and two loot entries of one type. The spoilt cases start
// from it as well.
PVPMatch sampleMatch() {
    const ProfileData answer = builder::answerForMode(gameAPI::modeAttack);
    PVPMatch match;
    match.set_match_id(std::string(80, 'm'));
    match.set_time(1700000100);
    *match.mutable_attacker() = answer.attack_mode_data().attacker_info();
    *match.mutable_defender() = answer.player_info();
    match.set_num_stars(3);
    match.set_num_trophies(12);
    match.set_destroyed_percent(100);
    match.set_is_attacker_win(true);
    auto* unit = match.add_spawned_units();
    unit->set_type(static_cast<game_logic::units::UnitType>(units::toProto(units::utBuggy)));
    unit->set_count(4);
    unit->set_level(2);
    // Two separate entries for energy, 100 and 50, so that a sum can be told apart from the first
    // or last entry alone.
    for (const uint32_t amount : {100u, 50u}) {
        auto* grab = match.add_grab_resources();
        grab->set_type(static_cast<game_logic::resources::ResourcesType>(
            gameAPI::resources::toProto(gameAPI::resources::rtEnergy)));
        grab->set_count(amount);
    }
    match.set_grab_extra(9);
    return match;
}

using MatchLogTest = StarBaseTest;

TEST_F(MatchLogTest, ARecordLoadsWithItsChecks) {
    gameAPI::MatchLog log;
    ASSERT_TRUE(log.load(sampleMatch()));
    EXPECT_TRUE(log.isLoaded());
    // The id of 80 characters is cut to 63.
    EXPECT_EQ(log.getMatchId(), std::string(63, 'm'));
    ASSERT_EQ(log.getSpawnedUnits().size(), 1u);
    EXPECT_EQ(log.getSpawnedUnits()[0].type, units::utBuggy);
    EXPECT_EQ(log.getGrabResources(gameAPI::resources::rtEnergy), 150);
    EXPECT_EQ(log.getGrabResources(5), 0);
    EXPECT_EQ(log.getAttackerCorpCrystals(), -1) << "absent";
    EXPECT_TRUE(log.canRecreateUnits());
    // The only assertion comes from the loot query for type 5, which answered 0. Loading the
    // record raised none.
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"resourceType < resources::numResourceTypes"});

    // Each case damages one thing in an otherwise good record. A null assertion means that only
    // the failed load is checked.
    struct Case {
        const char* what;
        void (*spoil)(PVPMatch&);
        const char* assertion;
    };
    // The saved group is first copied from the valid spawned one and then has its count set to 0,
    // so the count alone is at fault.
    const Case cases[] = {
        {"a unit group of level 0", [](PVPMatch& m) { m.mutable_spawned_units(0)->set_level(0); },
         "unitInfo.type < units::numUnitTypes && unitInfo.count > 0 && unitInfo.level > 0"},
        {"a saved group of count 0",
         [](PVPMatch& m) { *m.add_saved_units() = m.spawned_units(0), m.mutable_saved_units(0)->set_count(0); },
         "unitInfo.type < units::numUnitTypes && unitInfo.count > 0 && unitInfo.level > 0"},
        {"a hero of level 0", [](PVPMatch& m) { m.add_used_heroes()->set_level(0); }, nullptr},
    };
    for (const Case& c : cases) {
        PVPMatch match = sampleMatch();
        c.spoil(match);
        // A new log for each case, so isLoaded() can't be left true by an earlier load.
        gameAPI::MatchLog spoilt;
        EXPECT_FALSE(spoilt.load(match)) << c.what;
        EXPECT_FALSE(spoilt.isLoaded()) << c.what;
        const auto raised = asserts.take();
        if (c.assertion) EXPECT_EQ(raised, std::vector<std::string>{c.assertion}) << c.what;
    }
}

}  // namespace
}  // namespace star_base_test
