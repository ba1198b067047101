// The per-base records: unlocks, the player rank, star-base events, the language setting and the visited player.

#include "ZEVEngine/native/common/localization.h"
#include "sources/gameAPI/logic/Events/Events.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/Ratings/PlayerRank.h"
#include "sources/gameAPI/logic/Settings/Settings.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/logic/guest/GuestInfo.h"
#include "sources/gameAPI/protocol/proto/ratings.pb.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

// The fixture adds nothing to StarBaseTest. The tests lean on one habit of its recorders:
// asserts.take() and takeActions() hand over what has gathered and empty the record. Each
// comparison is therefore with the exact list since the last take, so an unexpected extra
// assertion or action fails the test too.
class RecordsTest : public StarBaseTest {};

// Adds one entry for each type and state pair in the order given. The case with two entries for
// type 2 depends on that order.
game_logic::player_info::PlayerInfo withUnlocks(std::initializer_list<std::pair<int32_t, int32_t>> entries) {
    game_logic::player_info::PlayerInfo info;
    for (const auto& [type, state] : entries) builder::addUnlock(&info, type, state);
    return info;
}

// Two good entries and a third whose state 4 the parse drops.
game_logic::player_info::PlayerInfo withBadThirdEntry() {
    std::string bytes = withUnlocks({{1, 3}, {2, 2}}).SerializePartialAsString();
    // Protobuf merges concatenated messages, so an entry of a repeated field appended as raw bytes
    // is parsed as one more element. The partial calls are used because they don't fail on unset
    // required fields.
    bytes += std::string("\x8a\x02\x04\x08\x03\x10\x04", 7);
    game_logic::player_info::PlayerInfo info;
    EXPECT_TRUE(info.ParsePartialFromString(bytes));
    // Guards the helper itself: the third entry has to reach the record as an element, or the case
    // would only test a good list of two.
    EXPECT_EQ(info.unlocks_size(), 3);
    return info;
}

// Each case loads a fresh record and then asks for QUESTS, which is type 2. A refused list leaves
// nothing behind: the bad third entry comes after a good {2, 2}, yet QUESTS reads NOTLOADED and
// not TUTORIAL. An empty list is accepted but doesn't count as loaded.
TEST_F(RecordsTest, UnlockLists) {
    struct Case {
        const char* what;
        game_logic::player_info::PlayerInfo info;
        bool answer;
        bool loaded;
        int32_t questsState;
        // The "isn't loaded" warning: only where no list was read, or the one read was refused.
        bool warned;
    };
    game_logic::player_info::PlayerInfo seventeen;
    // The types run from 1 to 16 and the 17th entry is type 1 again, so every type is in range and
    // it is the number of entries that gets the list refused.
    for (int32_t i = 0; i < 17; ++i) builder::addUnlock(&seventeen, 1 + i % 16, 3);
    const Case cases[] = {
        {"empty list", withUnlocks({}), true, false, Unlocks::NOTLOADED, false},
        {"17 entries", seventeen, false, false, Unlocks::NOTLOADED, true},
        {"a bad third entry", withBadThirdEntry(), false, false, Unlocks::NOTLOADED, true},
        {"a later entry wins", withUnlocks({{2, 1}, {2, 2}}), true, true, Unlocks::TUTORIAL, false},
    };
    for (const Case& c : cases) {
        Unlocks unlocks;
        EXPECT_EQ(unlocks.load(&c.info), c.answer) << c.what;
        EXPECT_EQ(unlocks.isLoaded(), c.loaded) << c.what;
        // Capturing starts after load(), so the warning looked for comes from the queries and not
        // from the parse.
        logCapture.start();
        EXPECT_EQ(unlocks.getState(Unlocks::QUESTS), c.questsState) << c.what;
        EXPECT_EQ(unlocks.isStateLocked(Unlocks::QUESTS), c.questsState != Unlocks::TUTORIAL) << c.what;
        EXPECT_EQ(logCapture.take().find("Unlocks isn't loaded") != std::string::npos, c.warned) << c.what;
    }
    logCapture.start();
    EXPECT_EQ(Unlocks().getState(Unlocks::RAID), Unlocks::NOTLOADED);
    EXPECT_NE(logCapture.take().find("Unlocks isn't loaded, return state(13) value: NOTLOADED!"), std::string::npos)
        << "a record that never read a list";
    // Only the record that never read a list asserts as well as warns. The single text also shows
    // that the four cases above raised no assertion, though two of them warned.
    EXPECT_EQ(asserts.take(), Texts{"mIsLoaded == true"});
    Unlocks unlocks;
    EXPECT_FALSE(unlocks.load(nullptr));
    EXPECT_EQ(asserts.take(), Texts{"info"});
}

// The state sent by the server isn't final: EDITOR is sent as LOCKED both times, and reads
// TUTORIAL with the first building at level 5 but stays LOCKED at level 4.
TEST_F(RecordsTest, UnlockTypeZeroAndComputedStates) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    answer.mutable_star_base()->mutable_builds(0)->set_level(5);
    builder::addUnlock(answer.mutable_player_info(), Unlocks::EDITOR, Unlocks::LOCKED);
    builder::addUnlock(answer.mutable_player_info(), Unlocks::HEROES, Unlocks::OPENED);
    load(answer);
    Unlocks& unlocks = getCurrentUnlocks();
    EXPECT_EQ(unlocks.getState(0), Unlocks::NOTLOADED);
    EXPECT_FALSE(unlocks.isStateLocked(0)) << "an invalid type counts as not locked";
    EXPECT_EQ(unlocks.getState(Unlocks::EDITOR), Unlocks::TUTORIAL) << "headquarters level 5";
    EXPECT_EQ(unlocks.getState(Unlocks::HEROES), Unlocks::OPENED);

    ProfileData low = builder::answerForMode(gameAPI::modeOwn);
    low.mutable_star_base()->mutable_builds(0)->set_level(4);
    builder::addUnlock(low.mutable_player_info(), Unlocks::EDITOR, Unlocks::LOCKED);
    builder::addUnlock(low.mutable_player_info(), Unlocks::HEROES, Unlocks::LOCKED);
    load(low);
    // The record is asked for again after the second load, since the reference above was taken
    // under the first base.
    EXPECT_EQ(getCurrentUnlocks().getState(Unlocks::EDITOR), Unlocks::LOCKED);
    EXPECT_EQ(getCurrentUnlocks().getState(Unlocks::HEROES), Unlocks::LOCKED) << "no hero pad below level 5";
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(RecordsTest, OpeningAFeatureQueuesItEachTime) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addAllUnlocks(answer.mutable_player_info());
    load(answer);
    // Drops whatever loading queued, so that the list below holds only the two openings.
    takeActions();
    getCurrentUnlocks().openState(Unlocks::RATING);
    getCurrentUnlocks().openState(Unlocks::RATING);
    EXPECT_EQ(getCurrentUnlocks().getState(Unlocks::RATING), Unlocks::OPENED);
    const std::vector<SentAction> actions = takeActions();
    // The second call changes no state and is still sent, so opening isn't filtered by the current
    // state.
    ASSERT_EQ(actionNames(actions), (std::vector<std::string>{"set_unlock_state", "set_unlock_state"}));
    EXPECT_EQ(actions[0].args.at(0).name(), "unlock_type");
    EXPECT_EQ(actions[0].args.at(0).int_value(), 6);
    EXPECT_EQ(actions[0].args.at(1).name(), "unlock_state");
    EXPECT_EQ(actions[0].args.at(1).int_value(), 3);
}

// Nothing is loaded here on purpose. The caller still gets a usable record, an unloaded one, and
// the assertion is the only sign that the base was missing.
TEST_F(RecordsTest, NoStarBaseGivesTheTemporaryUnlocks) {
    Unlocks& unlocks = getCurrentUnlocks();
    EXPECT_FALSE(unlocks.isLoaded());
    EXPECT_EQ(asserts.take(), Texts{"starBase"});
}

TEST_F(RecordsTest, RankFromGrade) {
    struct Case {
        int32_t grade;  // 0: none
        int32_t rank;
    };
    // The pairs fit a rank of grade / 10 - 1: 110 gives 10 and 200 gives 19. With grade 0 the
    // field is left unset, and the rank is then 0.
    for (const Case c : {Case{10, 0}, Case{200, 19}, Case{110, 10}, Case{0, 0}}) {
        game_logic::ratings::PlayerRating rating;
        if (c.grade) rating.set_grade(static_cast<game_logic::ratings::Grade>(c.grade));
        rating.set_medals(300);
        PlayerRank rank;
        EXPECT_TRUE(rank.fillFromRating(&rating));
        EXPECT_EQ(rank.currentRank(), c.rank) << c.grade;
    }
    PlayerRank rank;
    EXPECT_FALSE(rank.load(nullptr, true));
    rank.setMedals(250);
    EXPECT_EQ(rank.currentMedals(), 250);
    // With no rating loaded, the medals for the next rank equal the current ones.
    EXPECT_EQ(rank.nextMedals(), 250);
    // The texts are dropped without a comparison, so this test doesn't pin which assertions the
    // refused load raises.
    asserts.take();
}

// The rating message sets only the grade and the gold mark, so the tutor flags must come from the
// unlock list. That is why a whole base is loaded and not a lone PlayerRank.
TEST_F(RecordsTest, RankTutorFlagsFollowTheRatingUnlock) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addAllUnlocks(answer.mutable_player_info());
    auto* rating = answer.mutable_player_info()->mutable_rating();
    rating->set_grade(game_logic::ratings::grCaptain);
    rating->set_is_gold(true);
    StarBase* base = load(answer);
    PlayerRank& rank = base->getPlayerInfo().getPlayerRank();
    EXPECT_EQ(rank.currentRank(), PlayerRank::Captain);
    EXPECT_TRUE(rank.isCurrentRankGold());
    EXPECT_TRUE(rank.isTutor()) << "RATING is in its introduction";
    EXPECT_FALSE(rank.isTutorComplete());
}

// Both events have the same type and time, so only the action tells them apart and shows that the
// answer's order is kept. Types of 40 characters come back as their first 31.
TEST_F(RecordsTest, EventsAreCutAndKeptInOrder) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    const std::string longType(40, 't');
    for (const char* action : {"first", "second"}) {
        auto* event = answer.add_events();
        event->set_type(longType);
        event->set_time(kServerStart);
        event->set_action(action);
    }
    Events& events = load(answer)->getEvents();
    ASSERT_EQ(events.getNum(), 2);
    EXPECT_EQ(std::string(events.getType(0)), std::string(31, 't'));
    EXPECT_STREQ(events.getAction(1), "second");
    EXPECT_EQ(events.getTime(0), static_cast<uint32_t>(kServerStart));
    EXPECT_EQ(asserts.take(), (Texts{"!*p", "!*p"})) << "each long type is cut with the text's assertion";
    EXPECT_STREQ(events.getType(2), "");
    // An index of -1 trips the same check as one past the end. A plain signed comparison would let
    // it through, as -1 is less than 2.
    EXPECT_STREQ(events.getType(-1), "");
    EXPECT_EQ(events.getTime(2), 0u);
    EXPECT_EQ(asserts.take(), (Texts{"index < mNumInfos", "index < mNumInfos", "index < mNumInfos"}));
}

// Applying a language and reporting it are separate: the stored one is applied on load and not
// reported, while one set before start() takes effect at once and is reported only when the base
// starts.
TEST_F(RecordsTest, StoredLanguageIsAppliedWithoutAnAction) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    answer.mutable_settings()->set_language(game_logic::settings::lRussian);
    StarBase* base = load(answer);
    EXPECT_EQ(localization::getLanguage(), localization::lRussian);
    EXPECT_TRUE(takeActions().empty());

    EXPECT_FALSE(base->getSettings().setLanguage(13));
    EXPECT_EQ(asserts.take(), Texts{"language < numLanguages"});
    EXPECT_TRUE(base->getSettings().setLanguage(localization::lEnglish));
    EXPECT_EQ(localization::getLanguage(), localization::lEnglish);
    EXPECT_TRUE(takeActions().empty()) << "not started yet";
    ASSERT_TRUE(base->start());
    std::vector<SentAction> actions = takeActions();
    ASSERT_EQ(actionNames(actions), std::vector<std::string>{"set_localisation"}) << "sent once the base starts";
    EXPECT_EQ(actions[0].args.at(0).name(), "localisation_type");
    // The value sent is one higher than the localization constant.
    EXPECT_EQ(actions[0].args.at(0).int_value(), localization::lEnglish + 1);

    EXPECT_TRUE(base->getSettings().setLanguage(localization::lEnglish));
    EXPECT_EQ(actionNames(takeActions()), std::vector<std::string>{"set_localisation"}) << "sent though unchanged";
    base->stop();
}

// The record guards two things in turn: a null message is refused first, then a base in another
// mode.
TEST_F(RecordsTest, GuestRecordOnlyInGuestMode) {
    StarBase* base = load(builder::answerForMode(gameAPI::modeGuest));
    EXPECT_STREQ(base->getGuestInfo().getPlayerInfo().getName(), "Host");
    EXPECT_FALSE(base->getGuestInfo().load(nullptr));
    EXPECT_EQ(asserts.take(), Texts{"info && mStarBase"});

    StarBase* own = load(builder::answerForMode(gameAPI::modeOwn));
    // The message is empty but not null, so the refusal comes from the mode check and not from the
    // null check.
    game_logic::profile_data::GuestModeData data;
    EXPECT_FALSE(own->getGuestInfo().load(&data));
    EXPECT_EQ(asserts.take(), Texts{"mStarBase && mStarBase->getMode() == gameAPI::modeGuest"});
}

// Of player-0 to player-16 the first sixteen stay, so index 15 is player-15 and the last name is
// dropped.
TEST_F(RecordsTest, ChatIgnoreListKeepsSixteen) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    for (int32_t i = 0; i < 17; ++i) answer.add_ignored_players_in_chat("player-" + std::to_string(i));
    answer.add_access_roles(game_logic::profile_data::ROLE_MANAGE_OTHER_STAR_BASE);
    answer.add_access_roles(game_logic::profile_data::ROLE_MANAGE_MISSION);
    StarBase* base = load(answer);
    EXPECT_EQ(base->getIgnoredChatPlayersCount(), 16);
    EXPECT_STREQ(base->getIgnoredChatPlayer(15), "player-15");
    // Each role grants only its own right: managing other bases and missions doesn't bring
    // managing the own one.
    EXPECT_FALSE(base->canManageOwnStarBase());
    EXPECT_TRUE(base->canManageOtherStarBase());
    EXPECT_TRUE(base->canManageMission());
}

}  // namespace
}  // namespace star_base_test
