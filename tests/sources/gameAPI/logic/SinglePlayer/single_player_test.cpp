// The company missions of a base and the reference mission names.

#include <gmock/gmock.h>

#include "sources/gameAPI/logic/SinglePlayer/SinglePlayer.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

using gameAPI::SinglePlayer;
using Strings = std::vector<std::string>;

// Loads a guest-mode profile answer into a base through the rig and checks what its single-player
// part keeps of the company missions; a second test asks for the reference mission names, which
// need no base. Engine checks that fail are collected in asserts as their condition text. take()
// returns and empties that list, so every expected failure has to be taken before the next
// comparison.
class SinglePlayerTest : public StarBaseTest {};

TEST_F(SinglePlayerTest, MissionsLoadUpToTheLimit) {
    ProfileData answer = builder::answerForMode(gameAPI::modeGuest);
    // Six missions more than the 64 that fit. The single canAdd() failure expected below shows
    // that loading stops at the first refused mission instead of trying the other five.
    for (int i = 0; i < 70; ++i) {
        auto* mission = answer.add_company_missions();
        mission->set_name("mission" + std::to_string(i) + std::string(40, 'x'));
        mission->set_played(i % 2 == 1);
        mission->set_num_stars(static_cast<uint32_t>(i % 4));
    }
    auto* first = answer.mutable_company_missions(0);
    // Two entries of one kind tell three outcomes apart: a sum would give 150, keeping the first
    // 100, and overwriting 50.
    for (const uint32_t amount : {100u, 50u}) {
        auto* resource = first->add_resources_2();
        resource->set_type(game_logic::resources::TITAN);
        resource->set_count(amount);
    }
    first->set_number_6(30);
    first->set_number_7(0);
    // Same number_6 as mission 0 but with number_7 at 1: value6Flagged is then 30, where mission 0
    // has 0.
    answer.mutable_company_missions(1)->set_number_6(30);
    answer.mutable_company_missions(1)->set_number_7(1);
    StarBase* base = load(answer);
    EXPECT_EQ(asserts.take(), Strings{"mMissions.canAdd()"});
    const SinglePlayer& missions = base->getSinglePlayer();
    ASSERT_EQ(missions.getNumMissions(), 64);
    const SinglePlayer::Mission* mission = missions.getMission(0);
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->name.length(), 31u);
    EXPECT_EQ(mission->resources2[gameAPI::resources::rtTitan], 50) << "a later entry of a kind wins";
    EXPECT_EQ(mission->value6, 30u);
    EXPECT_EQ(mission->value6Flagged, 0u);
    EXPECT_EQ(missions.getMission(1)->value6Flagged, 30u);
    EXPECT_TRUE(missions.isMissionPlayed(1));
    EXPECT_EQ(missions.getMissionNumStars(3), 3);

    // The nearest indexes outside 0 to 63. Both getters run the same check, hence two equal texts
    // a round.
    for (const int32_t index : {-1, 64}) {
        EXPECT_FALSE(missions.isMissionPlayed(index));
        EXPECT_EQ(missions.getMissionNumStars(index), -1);
        EXPECT_EQ(asserts.take(), (Strings{"index >= 0 && index < mMissions.size()",
                                           "index >= 0 && index < mMissions.size()"}));
    }
}

TEST_F(SinglePlayerTest, ReferenceMissionNames) {
    EXPECT_EQ(SinglePlayer::getInfo_getReferenceNumMissions(), 50);
    EXPECT_STREQ(SinglePlayer::getInfo_getReferenceMissionName(0), "singleplayer01");
    EXPECT_STREQ(SinglePlayer::getInfo_getReferenceMissionName(9), "singleplayer10");
    EXPECT_STREQ(SinglePlayer::getInfo_getReferenceMissionName(49), "singleplayer50");
    // One past the last index gives an empty string, not null, besides the failed check.
    EXPECT_STREQ(SinglePlayer::getInfo_getReferenceMissionName(50), "");
    EXPECT_EQ(asserts.take(), Strings{"index >= 0 && index < getInfo_getReferenceNumMissions()"});
}

}  // namespace
}  // namespace star_base_test
