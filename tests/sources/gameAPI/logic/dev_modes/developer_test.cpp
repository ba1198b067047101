// Developer mode: direct changes of any base sent as developer actions, and the debug attack groups.

#include "sources/gameAPI/logic/decoration/Decoration.h"
#include "sources/gameAPI/logic/dev_modes/DevAttackGroups.h"
#include "sources/gameAPI/logic/garbage/Garbage.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "sources/gameAPI/protocol/proto/technology.pb.h"
#include "sources/gameAPI/protocol/proto/units.pb.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

using gameAPI::DevAttackGroups;
using gameAPI::resources::rtTitan;
using Strings = std::vector<std::string>;

// Fixture for changes made in developer mode. Its base has known contents, 400 titan in the
// headquarters and a removable building with id 10, and the tests compare the model's new state
// with the actions sent for it.
class DeveloperTest : public StarBaseTest {
protected:
    StarBase* developerBase() {
        ProfileData answer = builder::answerForMode(gameAPI::modeDeveloper);
        builder::addStored(answer.mutable_star_base()->mutable_builds(0), game_logic::resources::TITAN, 400);
        builder::addBuild(answer, Building::btDronPod, 10, 1, 50, 60);
        return load(answer);
    }
};

// The return value tells whether the stored amount changed, not whether an action was sent.
// Setting 400 over 400 returns false and is still sent.
TEST_F(DeveloperTest, SettingTheResourceIsSentEvenWhenNothingChanges) {
    StarBase* base = developerBase();
    ASSERT_EQ(base->getResource(rtTitan), 400);
    EXPECT_FALSE(base->dev_setResource(rtTitan, 400));
    EXPECT_TRUE(base->dev_setResource(rtTitan, 150));
    EXPECT_EQ(base->getResource(rtTitan), 150);
    EXPECT_TRUE(base->dev_setResource(rtTitan, 300));
    EXPECT_EQ(base->getResource(rtTitan), 300);
    // A negative amount is refused quietly: four calls that set titan leave only three
    // set_resource actions and no assert.
    EXPECT_FALSE(base->dev_setResource(rtTitan, -1));
    EXPECT_TRUE(base->dev_setCrystals(77));
    EXPECT_TRUE(base->dev_setAntimatter(5));
    EXPECT_EQ(base->getCrystals(), 77);
    EXPECT_EQ(base->getAntimatter(), 5);
    const auto actions = takeActions();
    ASSERT_EQ(actionNames(actions),
              (Strings{"set_resource", "set_resource", "set_resource", "set_crystals", "set_antimatter"}));
    // The action carries the new total and not the difference, so the unchanged 400 is sent as 400
    // and not as 0.
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{1, 400}));
    EXPECT_EQ(intArgs(actions[3]), std::vector<int32_t>{77});
    EXPECT_TRUE(asserts.take().empty());
}

// Outside developer mode each call is refused with one assert of its own and sends nothing. The
// failure value depends on the return type: false, -1 or null.
TEST_F(DeveloperTest, OnlyInDeveloperMode) {
    StarBase* base = load(builder::answerForMode(gameAPI::modeOwn));
    EXPECT_FALSE(base->dev_setResource(rtTitan, 10));
    EXPECT_FALSE(base->dev_setCrystals(10));
    EXPECT_EQ(base->getDevAttackGroups().addGroup(), -1);
    EXPECT_EQ(base->dev_garbageCreate(gameAPI::Garbage::gtShip1, Vec2(10, 10)), nullptr);
    EXPECT_EQ(asserts.take(), (Strings{"isDeveloper()", "isDeveloper()", "isDeveloper()", "isDeveloper()"}));
    EXPECT_TRUE(takeActions().empty());
}

TEST_F(DeveloperTest, TheHeadquartersStaysOtherObjectsGo) {
    StarBase* base = developerBase();
    Building* headquarters = base->getBuildingOfType(Building::btHeadquarters, 0);
    // The headquarters is protected even from the developer: the call asserts and returns false,
    // and no action is sent. The other building goes without complaint.
    EXPECT_FALSE(base->dev_buildingRemove(headquarters));
    EXPECT_EQ(asserts.take(), Strings{"!\"Nobody can create or remove headquaters!\""});
    EXPECT_TRUE(takeActions().empty());
    EXPECT_TRUE(base->dev_buildingRemove(base->getBuildingByUID(10)));
    EXPECT_EQ(base->getBuildingByUID(10), nullptr);

    gameAPI::Garbage* garbage = base->dev_garbageCreate(gameAPI::Garbage::gtSatellite2, Vec2(20, 24));
    ASSERT_NE(garbage, nullptr);
    // The ids are kept before the removals, since the objects must not be read afterwards and the
    // remove actions are checked by id.
    const int32_t garbageUid = garbage->getUID();
    gameAPI::Decoration* flag = base->dev_decorationCreate(gameAPI::Decoration::dtFlagFRA, Vec2(30, 32));
    ASSERT_NE(flag, nullptr);
    const int32_t flagUid = flag->getUID();
    EXPECT_TRUE(base->dev_garbageRemove(garbage));
    EXPECT_TRUE(base->dev_decorationRemove(flag));
    EXPECT_EQ(base->getGarbagesCount(), 0);
    EXPECT_EQ(base->getDecorationsCount(), 0);
    const auto actions = takeActions();
    ASSERT_EQ(actionNames(actions),
              (Strings{"remove_building", "add_garbage", "add_decoration", "remove_garbage", "remove_decoration"}));
    EXPECT_EQ(intArgs(actions[0]), std::vector<int32_t>{10});
    // These arguments mix whole numbers with a boolean, so they are checked one by one. Positions
    // are sent less 2 on each axis: 20, 24 becomes 18, 22.
    ASSERT_EQ(actions[1].args.size(), 6u);
    EXPECT_EQ(actions[1].args[1].int_value(), 4);
    EXPECT_EQ(actions[1].args[2].int_value(), 18);
    EXPECT_EQ(actions[1].args[3].int_value(), 22);
    EXPECT_FALSE(actions[1].args[4].bool_value());
    EXPECT_EQ(actions[1].args[4].name(), "player_see");
    EXPECT_EQ(intArgs(actions[2]), (std::vector<int32_t>{flagUid, 8, 28, 30}));
    EXPECT_EQ(intArgs(actions[3]), std::vector<int32_t>{garbageUid});
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(DeveloperTest, NewAttackGroupsTakeTheNextIdAndAreLimitedToEight) {
    struct Case {
        std::vector<uint32_t> loaded;
        int32_t newId;
    };
    // A new group takes the highest loaded id plus one: 3 and 7 give 8. With no groups, or only id
    // 0, the result is 1. The index is simply the next place in the list, so it differs from the
    // id.
    const Case cases[] = {{{3, 7}, 8}, {{}, 1}, {{0}, 1}};
    for (const Case& c : cases) {
        ProfileData answer = builder::answerForMode(gameAPI::modeDeveloper);
        for (const uint32_t id : c.loaded) answer.add_debug_units_attack_groups()->set_group_id(id);
        DevAttackGroups& groups = load(answer)->getDevAttackGroups();
        const int32_t index = groups.addGroup();
        EXPECT_EQ(index, static_cast<int32_t>(c.loaded.size()));
        EXPECT_EQ(groups.getGroupId(index), c.newId);
        gameAPI::profile::releaseStarBase();
    }
    DevAttackGroups& groups = load(builder::answerForMode(gameAPI::modeDeveloper))->getDevAttackGroups();
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(groups.addGroup(), i);
    // The ninth group is refused with -1 and, unlike a call outside developer mode, without an
    // assert.
    EXPECT_EQ(groups.addGroup(), -1);
    EXPECT_TRUE(groups.removeGroup(2));
    // The groups have ids 1 to 8, so index 2 holds id 3. Once it is removed, id 4 moves into its
    // place, and an index kept from before would point to another group.
    EXPECT_EQ(groups.getGroupId(2), 4) << "later groups move up";
    // Seven groups remain, so index 7 is now past the end.
    EXPECT_FALSE(groups.removeGroup(7));
    const auto actions = takeActions();
    // Adding groups sends nothing; only the removal does, and it names the group by its id 3 and
    // not by its index 2.
    ASSERT_EQ(actionNames(actions), Strings{"remove_debug_units_group_for_attack"});
    EXPECT_EQ(intArgs(actions[0]), std::vector<int32_t>{3});
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(DeveloperTest, GroupsLoadTheirUnitsAndTechnologiesAndAreSetUpWithinTheLevels) {
    ProfileData answer = builder::answerForMode(gameAPI::modeDeveloper);
    auto* units = answer.add_debug_units_attack_groups();
    units->set_group_id(5);
    auto* grenadiers = units->add_units();
    grenadiers->set_type(game_logic::units::GRENADIER);
    grenadiers->set_count(12);
    grenadiers->set_level(3);
    // Technologies join units by group id: 5 completes the group already loaded, and 9 makes a new
    // one. The -2 passes through an unsigned field and is still recognised as negative.
    for (const int32_t id : {5, -2, 9}) {
        auto* techs = answer.add_debug_technology_attack_groups();
        techs->set_group_id(static_cast<uint32_t>(id));
        auto* tech = techs->add_technologies();
        // Type 2 in the protocol is index 1 in the game, which is why the technology lookups below
        // ask for 1.
        tech->set_type(static_cast<game_logic::technology::TechnologyType>(2));
        tech->set_count(4);
        tech->set_level(2);
    }
    DevAttackGroups& groups = load(answer)->getDevAttackGroups();
    ASSERT_EQ(groups.getNumGroups(), 2) << "a negative id is skipped";
    EXPECT_EQ(groups.getUnitCount(0, 1), 12);
    EXPECT_EQ(groups.getUnitLevel(0, 1), 3);
    EXPECT_EQ(groups.getTechCount(0, 1), 4);
    EXPECT_EQ(groups.getGroupId(1), 9);
    EXPECT_EQ(groups.getTechLevel(1, 1), 2);
    // An unknown group index or unit type reads as -1, which cannot be mistaken for a count of 0.
    EXPECT_EQ(groups.getUnitCount(2, 1), -1);
    EXPECT_EQ(groups.getUnitCount(0, 10), -1);

    // Levels 0 and 1000 lie outside the permitted range, so neither call sends an action.
    EXPECT_FALSE(groups.setupUnits(0, 1, 5, 0));
    EXPECT_FALSE(groups.setupUnits(0, 1, 5, 1000));
    EXPECT_TRUE(groups.setupUnits(0, 1, 5, 1));
    EXPECT_TRUE(groups.setupTechs(1, 0, 2, 1));
    const auto actions = takeActions();
    ASSERT_EQ(actionNames(actions),
              (Strings{"set_debug_units_count_for_attack", "set_debug_technologies_count_for_attack"}));
    // The arguments are group id, protocol type, level and count, while setupUnits takes the count
    // before the level. Index 0 and type 1 are sent as id 5 and type 2, followed by level 1 and
    // count 5.
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{5, 2, 1, 5}));
    EXPECT_EQ(intArgs(actions[1]), (std::vector<int32_t>{9, 1, 1, 2}));
}

}  // namespace
}  // namespace star_base_test
