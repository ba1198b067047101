// The revenge of the own base: what its load keeps for later star bases, the trophies per result, the bonus time on
// the server clock, the result and the saved match id, and bases that load none.

#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/Revenge/Revenge.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

using gameAPI::Revenge;

class RevengeTest : public StarBaseTest {
protected:
    // The kept revenge values are static and outlive a base, so they are reset to give each test
    // the same defaults. The base class is set up first, and the document must be in place before
    // a base is loaded: 8h is the duration of 28800 seconds and 5m the bonus of 300 seconds.
    void SetUp() override {
        StarBaseTest::SetUp();
        Revenge::resetKept();
        setDocument(ctRevenge, "<key>revenge_duration</key><string>8h</string>"
                               "<key>revenge_duration_bonus</key><string>5m</string>");
    }

    // An own base whose answer offers a revenge ending `left` seconds from now.
    static ProfileData withRevenge(int32_t unlockState, int64_t left, std::vector<uint32_t> trophies) {
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        builder::addUnlock(answer.mutable_player_info(), Unlocks::REVENGE, unlockState);
        auto* revenge = answer.mutable_revenge();
        revenge->set_active(true);
        // The answer carries an absolute time on the server clock. A negative `left` gives a
        // revenge that has already run out.
        revenge->set_finish_time(static_cast<uint32_t>(game_tools::getServerTime() + left));
        // The position decides the result a value belongs to: the first is for result 1, the
        // second for result 2. An empty list sends none.
        for (const uint32_t value : trophies) revenge->add_available_trophies(value);
        revenge->set_current_result(2);
        // Longer than the 63 characters that are kept, so the load has to cut it.
        revenge->set_attack_player_name(std::string(70, 'n'));
        revenge->set_attack_player_level(31);
        revenge->mutable_attack_player_rating_info()->set_grade(game_logic::ratings::grCorporal);
        revenge->mutable_attack_player_rating_info()->set_medals(400);
        auto* attacked = revenge->mutable_has_been_attacked_match();
        attacked->set_match_id("M-9");
        *attacked->mutable_attacker() = builder::answerForMode(gameAPI::modeAttack).attack_mode_data().attacker_info();
        *attacked->mutable_defender() = answer.player_info();
        revenge->set_num_new_logs(4);
        return answer;
    }
};

TEST_F(RevengeTest, AnOwnBaseKeepsItsRevengeForLaterBases) {
    // These are the defaults before any base is loaded: 5 trophies for result 1, 30 for result 3
    // and a duration of 1. The 8h of the document show up only after the load below.
    EXPECT_EQ(Revenge::getAvaibleTrophies(1), 5u);
    EXPECT_EQ(Revenge::getAvaibleTrophies(3), 30u);
    EXPECT_EQ(Revenge::getDurationTime(), 1u);

    StarBase* base = load(withRevenge(Unlocks::TUTORIAL, 600, {7, 12}));
    ASSERT_NE(base, nullptr);
    Revenge& revenge = base->getRevenge();
    // Whether a revenge was loaded is asked of this base, while the activity, tutorial, duration
    // and trophies are static and shared by later bases.
    EXPECT_TRUE(revenge.isLoaded());
    EXPECT_TRUE(Revenge::isActive());
    EXPECT_TRUE(Revenge::isTutorial());
    EXPECT_EQ(Revenge::getDurationTime(), 8u * 3600u);
    EXPECT_EQ(Revenge::getCurrentResult(), 2u);
    EXPECT_EQ((std::vector<uint32_t>{Revenge::getAvaibleTrophies(1), Revenge::getAvaibleTrophies(2),
                                     Revenge::getAvaibleTrophies(3)}),
              (std::vector<uint32_t>{7, 12, 30}))
        << "two values sent replace two and keep the third";
    EXPECT_EQ(revenge.getAttackPlayerName(), std::string(63, 'n'));
    EXPECT_EQ(revenge.getAttackPlayerLevel(), 31u);
    EXPECT_EQ(revenge.getAttackPlayerRating().currentRank(), 2);
    EXPECT_EQ(revenge.getAttackPlayerRating().currentMedals(), 400);
    // The answer contains no best match, so there is no log for it, while the match in which the
    // player was attacked has one.
    EXPECT_EQ(revenge.getBestMatchLog(), nullptr);
    ASSERT_NE(revenge.getHasBeenAttackedMatchLog(), nullptr);
    EXPECT_EQ(revenge.getHasBeenAttackedMatchLog()->getMatchId(), "M-9");
    EXPECT_EQ(revenge.getNumNewLogs(), 4u);

    // Guest and attack bases load none and leave the kept values.
    for (const int32_t mode : {gameAPI::modeGuest, gameAPI::modeAttack}) {
        // The values differ from the kept ones on purpose: if this base did load its revenge, the
        // tutorial flag would turn false and the trophies for result 1 would change from 7 to 1.
        ProfileData other = withRevenge(Unlocks::OPENED, 5, {1, 1, 1});
        // The protocol numbers the modes one higher than the game does, hence the + 1.
        other.set_mode(static_cast<game_logic::profile_data::ModeType>(mode + 1));
        *other.mutable_attack_mode_data() = builder::answerForMode(gameAPI::modeAttack).attack_mode_data();
        *other.mutable_guest_mode_data() = builder::answerForMode(gameAPI::modeGuest).guest_mode_data();
        StarBase* later = load(other);
        ASSERT_NE(later, nullptr);
        EXPECT_FALSE(later->getRevenge().isLoaded()) << mode;
        EXPECT_TRUE(Revenge::isTutorial());
        EXPECT_EQ(Revenge::getAvaibleTrophies(1), 7u);
    }
    asserts.take();
}

TEST_F(RevengeTest, ALockedOrMissingRevengeLoadsNothing) {
    // The answer offers an active revenge with 9 trophies for each result. The default of 5 at the
    // end proves that none of it was kept.
    ProfileData locked = withRevenge(Unlocks::LOCKED, 600, {9, 9, 9});
    const std::string lines = support::logOf([&] { ASSERT_NE(load(locked), nullptr); });
    // The spelling follows the logged text and has to match it letter for letter.
    EXPECT_NE(lines.find("Revenge loked, skip revenge loading."), std::string::npos);
    ProfileData none = builder::answerForMode(gameAPI::modeOwn);
    StarBase* base = load(none);
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->getRevenge().isLoaded());
    EXPECT_FALSE(Revenge::isActive());
    EXPECT_EQ(Revenge::getAvaibleTrophies(1), 5u);
}

TEST_F(RevengeTest, TrophiesAndResultsOutsideTheirRangeAreRefused) {
    struct Case {
        int32_t result;
        uint32_t trophies;
        bool logged;
    };
    // Result 0 is valid and gives 0 trophies without a log line; 4 and -1 give 0 as well but are
    // logged. No base is loaded here, so 5 and 30 are the defaults.
    for (const Case& c : std::vector<Case>{{0, 0, false}, {1, 5, false}, {3, 30, false}, {4, 0, true}, {-1, 0, true}}) {
        // 99 isn't an expected value, so a 0 afterwards must come from the call.
        uint32_t trophies = 99;
        const std::string lines = support::logOf([&] { trophies = Revenge::getAvaibleTrophies(c.result); });
        EXPECT_EQ(trophies, c.trophies) << c.result;
        EXPECT_EQ(lines.find("wrong value = " + std::to_string(c.result) + ", det to 0") != std::string::npos, c.logged)
            << c.result;
    }
    // 3 is the highest result accepted. The 4 that follows is logged and refused, and the 3 stays.
    Revenge::updateCurrentResult(3);
    const std::string lines = support::logOf([] { Revenge::updateCurrentResult(4); });
    EXPECT_NE(lines.find("wrong value = 4"), std::string::npos);
    EXPECT_EQ(Revenge::getCurrentResult(), 3u);
}

// Seconds left before the call, the bonus added, and the finish time after it (relative to now).
TEST_F(RevengeTest, BonusTimeExtendsOnlyARevengeWithLessThanTheBonusLeft) {
    struct Case {
        const char* name;
        int64_t left;
        uint32_t added;
        int64_t finishAfter;
    };
    // The bonus is added when less than 300 seconds are left, so exactly 300 gets none. With 100
    // left the end moves to 100 + 300 = 400. A revenge that has run out gets its 300 counted from
    // now, not from the old finish time an hour ago.
    const std::vector<Case> cases = {
        {"10 minutes left, 5-minute bonus", 600, 0, 600},
        {"exactly the bonus left", 300, 0, 300},
        {"100 seconds left", 100, 300, 400},
        {"run out an hour ago", -3600, 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads its own base, whose finish time replaces the one that the bonus of the
        // previous case may have moved.
        ASSERT_NE(load(withRevenge(Unlocks::OPENED, c.left, {})), nullptr);
        const int64_t now = game_tools::getServerTime();
        EXPECT_EQ(Revenge::addBonusTime(), c.added);
        EXPECT_EQ(Revenge::getFinishTime() - now, c.finishAfter);
    }
}

TEST_F(RevengeTest, AbortKeepsTheMatchIdOfAResultSoFar) {
    ASSERT_NE(load(withRevenge(Unlocks::OPENED, 600, {})), nullptr);
    // 80 characters are cut to 63. The result loaded with the base is 2, which decides below that
    // the id survives the abort.
    Revenge::saveCurrentMatchLogID(std::string(80, 'i').c_str());
    EXPECT_EQ(Revenge::getCurrentMatchLogID(), std::string(63, 'i'));
    const std::string lines = support::logOf([] { Revenge::abortRevenge(); });
    EXPECT_NE(lines.find("Revenge has been aborted!"), std::string::npos);
    EXPECT_FALSE(Revenge::isActive());
    EXPECT_EQ(Revenge::getFinishTime(), 0);
    EXPECT_EQ(Revenge::getCurrentMatchLogID(), std::string(63, 'i')) << "result 2 keeps the id";

    // With result 0 there is nothing worth keeping, so the same abort now clears the id as well.
    // It does so although the revenge is already inactive.
    Revenge::updateCurrentResult(0);
    Revenge::abortRevenge();
    EXPECT_EQ(Revenge::getCurrentMatchLogID(), "");
    Revenge::saveCurrentMatchLogID(nullptr);
    // The whole list is compared and nothing was taken from it earlier in this test, so cutting
    // the long id above raised no assertion; the null id did.
    EXPECT_EQ(asserts.take(), (std::vector<std::string>{"id && *id != '\\0'"}));
    EXPECT_EQ(Revenge::getCurrentMatchLogID(), "");
}

}  // namespace
}  // namespace star_base_test
