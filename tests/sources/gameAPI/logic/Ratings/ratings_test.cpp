// The rating service from the scripts: the four requests and their cache, the answers loaded into the models
// and built into dictionaries, cancelling on the star base's release, rank names, the introduction and the own
// rank reloaded from the own profile.

#include <gmock/gmock.h>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/Ratings/PlayerRank.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "tests/sources/gameAPI/logic/competition_rig.h"
#include "tests/support/export_reference.h"

namespace competition_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each path serves twice: the server double is given its answer or behaviour under it, and the
// tests wait for and collect the sent requests by it.
constexpr const char* kGlobal = "proto_gs_api/ratings_v2/global_ratings";
constexpr const char* kCountry = "proto_gs_api/ratings_v2/country_ratings";
constexpr const char* kCorporations = "proto_gs_api/ratings_v2/corporations_ratings";
constexpr const char* kProfile = "proto_gs_api/ratings_v2/player_profile";

class RatingsTest : public CompetitionRig {
protected:
    // Drains the script calls made while the base loads, so a later ElementsAre sees just the
    // callbacks of the test's own requests. The check is an EXPECT because gtest's ASSERT macros
    // return without a value and don't compile in a function that returns a pointer.
    StarBase* enterSample() {
        StarBase* base = enter(session_test::builder::sampleOwnBase());
        EXPECT_NE(base, nullptr);
        scripts->take();
        return base;
    }

    // Occurrences may overlap, since the search resumes one character after the last hit: "aa" is
    // found twice in "aaa". The release test uses it to prove that a line was logged once, which
    // HasSubstr can't show.
    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

// rfind with position 0 can match at the start of the name and nowhere else, so it works as a
// prefix test. Names come back in the order of the registration list, unsorted.
std::vector<std::string> registeredFunctions(const std::string& prefix) {
    std::vector<std::string> names;
    const LuaRegList& list = luaZev::getFuncsList();
    for (int i = 0; i < list.size(); ++i)
        if (std::string(list[i].name).rfind(prefix, 0) == 0) names.push_back(list[i].name);
    return names;
}

// Covers the recruiting functions as well as the rating ones, so adding, dropping or renaming a
// function under either prefix has to be matched in the reference.
TEST_F(RatingsTest, FunctionsRegisterTheReferenceNames) {
    EXPECT_EQ(registeredFunctions("ratings_"), support::referenceNames("ratings_"));
    EXPECT_EQ(registeredFunctions("recruiting_"), support::referenceNames("recruiting_"));
}

TEST_F(RatingsTest, TheBuiltDictionaryIsTheCache) {
    enterSample();
    // Both calls run in one script with no frame pumped between them, so the first request is
    // still pending when the second is refused with false.
    EXPECT_EQ(run("return tostring(ratings_getGlobalRating()) .. ' ' .. tostring(ratings_getGlobalRating())"),
              "true false");
    ASSERT_TRUE(pumpUntilAnswered(kGlobal));
    EXPECT_THAT(scripts->take(), ElementsAre("onGlobalRatingResponse"));
    // The refused call left no second request behind. Taking also removes the requests from the
    // record, which is why the later checks again expect 1 and not a running total.
    EXPECT_EQ(takeRequests(kGlobal).size(), 1u);

    // Answered but not built: the next call asks the server again.
    EXPECT_EQ(run("return ratings_getGlobalRating()"), "true");
    // The number is the total of answers on this path since the test began, unlike the counts from
    // takeRequests, so it grows to 2 here and to 3 after the clear.
    ASSERT_TRUE(pumpUntilAnswered(kGlobal, 2));
    EXPECT_EQ(takeRequests(kGlobal).size(), 1u);
    // Drops the callback of the second answer, so that the one seen below must come from the
    // cached call.
    scripts->take();

    // Built: answered from the dictionary at once.
    EXPECT_EQ(run("local d = ratings_globalRatingData() return d:getElem('players'):getNumElems() .. ' ' .. "
                  "d:getElem('seasonState'):getInt(0) .. ' ' .. d:getElem('seasonInfo'):getElem('name'):getString('')"),
              "50 2 S1");
    EXPECT_EQ(run("return ratings_getGlobalRating()"), "true");
    // No frames are pumped between the call and this check: with the dictionary built, the
    // callback is made inside ratings_getGlobalRating itself.
    EXPECT_THAT(scripts->take(), ElementsAre("onGlobalRatingResponse"));
    EXPECT_TRUE(takeRequests(kGlobal).empty());

    // The country cache ignores the player id.
    EXPECT_EQ(run("return ratings_getCountryRating('P-1')"), "true");
    ASSERT_TRUE(pumpUntilAnswered(kCountry));
    EXPECT_EQ(takeRequests(kCountry)[0].arg("player_id"), "P-1");
    // Building the dictionary is what turns the cache on; its content isn't looked at. Without
    // this line the call for P-2 would go to the server and no callback would be waiting yet.
    run("ratings_countryRatingData()");
    scripts->take();
    EXPECT_EQ(run("return ratings_getCountryRating('P-2')"), "true");
    EXPECT_THAT(scripts->take(), ElementsAre("onCountryRatingResponse"));

    // Cleared: the server again, and the old handle answers as invalid.
    EXPECT_EQ(run("old = ratings_globalRatingData() ratings_clear() return tostring(old:isValid()) .. ' ' .. "
                  "tostring(ratings_getGlobalRating())"),
              "false true");
    ASSERT_TRUE(pumpUntilAnswered(kGlobal, 3));
    EXPECT_EQ(takeRequests(kGlobal).size(), 1u);
    // Three answers of 50 rows have been loaded by now and the model still holds 50, so loading
    // replaces the rows and doesn't append to them.
    EXPECT_EQ(ratings::getGlobalRatingModel().rows.size(), 50u);
}

TEST_F(RatingsTest, RowsOfEachAnswerStartEmpty) {
    enterSample();
    auto first = answers::playersRating(10);
    // 70 characters are more than the name field holds. The load is expected to report this with
    // one assertion and keep the first 63 characters, while the other rows of the answer still
    // load.
    first.mutable_players(1)->set_player_name(std::string(70, 'x'));
    server.setAnswer(kCorporations, GameServer::success(answers::corporationsRating(4).SerializeAsString()));
    server.setAnswer(kGlobal, GameServer::success(first.SerializeAsString()));
    // Requests of different kinds don't block each other: both are started in one script and both
    // get their answers.
    run("ratings_getGlobalRating() ratings_getCorporationsRating()");
    ASSERT_TRUE(pumpUntilAnswered(kGlobal));
    ASSERT_TRUE(pumpUntilAnswered(kCorporations));
    EXPECT_THAT(asserts.take(), ElementsAre("playerName.CAPACITY >= info->player_name().size()"));
    // A reference into the model, not a copy. The same variable shows the rows of the second
    // answer further down.
    const auto& rows = ratings::getGlobalRatingModel().rows;
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[1].playerName.length(), 63u);

    // Three rows after ten; a row without rating keeps nothing of the earlier row in its place, and the season of
    // an answer without one stays.
    auto second = answers::playersRating(3);
    // Index 2 also existed in the ten-row answer, with a rating, so anything left over from that
    // row would show up in the dictionary below.
    second.mutable_players(2)->clear_rating_info();
    second.mutable_players(2)->clear_corporation_id();
    // The season info goes but the season state is set, which lets the test tell the two apart:
    // the state must follow the new answer while the info stays.
    second.clear_season_info();
    second.set_season_state(game_logic::ratings::Finish);
    server.setAnswer(kGlobal, GameServer::success(second.SerializeAsString()));
    // No global dictionary has been built in this test so far, so this call reaches the server and
    // isn't answered from the cache.
    run("ratings_getGlobalRating()");
    ASSERT_TRUE(pumpUntilAnswered(kGlobal, 2));
    ASSERT_EQ(rows.size(), 3u);
    // The script passes -1 to getInt but 0 is expected, so the rating entries must be present with
    // a zero value even though the answer had no rating for this player.
    EXPECT_EQ(run("local p = plist_getElemByIndex(ratings_globalRatingData():getElem('players'), 2) "
                  "local r = p:getElem('ratingInfo') "
                  "return p:getName() .. ' ' .. p:getElem('playerID'):getString('') .. ' ' .. "
                  "r:getElem('currentRank'):getInt(-1) .. ' ' .. r:getElem('medals'):getInt(-1) .. ' ' .. "
                  "'[' .. p:getElem('corporationID'):getString('') .. '] ' .. p:getElem('rank'):getInt(0)"),
              "player P-2 0 0 [] 3");
    // 3 is the Finish state of the second answer, while the end time 2000 still comes from the
    // season info of the first.
    EXPECT_EQ(run("local d = ratings_globalRatingData() return d:getElem('seasonState'):getInt(0) .. ' ' .. "
                  "d:getElem('seasonInfo'):getElem('endTimestamp'):getInt(0)"),
              "3 2000");
    EXPECT_EQ(run("local c = plist_getElemByIndex(ratings_corporationRatingData():getElem('players'), 3) "
                  "return c:getElem('corporationID'):getString('') .. ' ' .. c:getElem('medals'):getInt(0) .. ' ' .. "
                  "c:getElem('countryCode'):getString('') .. ' ' .. "
                  "c:getElem('logo'):getElem('backgroundColor'):getString('')"),
              "C-3 30 FR #102030");
}

TEST_F(RatingsTest, TheOwnProfileReloadsTheOwnRank) {
    StarBase* base = enterSample();
    PlayerRank& own = base->getPlayerInfo().getPlayerRank();
    // 5 is a marker that differs from both ranks expected later, 11 and 0, so an unwanted reload
    // can't go unnoticed.
    own.setRank(5);
    // Another player's profile (no id given: no "player_id") leaves the own rank alone.
    EXPECT_EQ(run("return ratings_getPlayerProfile(nil)"), "true");
    ASSERT_TRUE(pumpUntilAnswered(kProfile));
    // A nil id sends no argument at all, and the request still goes out.
    EXPECT_THAT(takeRequests(kProfile)[0].envelope.args(), ::testing::IsEmpty());
    EXPECT_THAT(scripts->take(), ElementsAre("onPlayerProfileResponse"));
    EXPECT_EQ(own.currentRank(), 5);
    asserts.take();  // the converter's warning for nil

    // The own profile with its rating: major (rank 11), gold, 40 medals.
    EXPECT_EQ(run("return ratings_getPlayerProfile('')"), "true");
    ASSERT_TRUE(pumpUntilAnswered(kProfile, 2));
    EXPECT_EQ(takeRequests(kProfile)[0].arg("player_id"), "");
    // The test never builds the profile dictionary, so the own rank must have been updated while
    // the answer was loaded. The rank object is the one fetched from the base at the start.
    EXPECT_EQ(own.currentRank(), 11);
    EXPECT_TRUE(own.isCurrentRankGold());
    EXPECT_EQ(own.currentMedals(), 40);

    // Without field 5: rank 0, no medals, not gold.
    auto bare = answers::playerProfile("P-LOCAL");
    bare.clear_rating_info();
    server.setAnswer(kProfile, GameServer::success(bare.SerializeAsString()));
    run("ratings_getPlayerProfile('')");
    ASSERT_TRUE(pumpUntilAnswered(kProfile, 3));
    EXPECT_EQ(own.currentRank(), 0);
    EXPECT_FALSE(own.isCurrentRankGold());
    EXPECT_EQ(own.currentMedals(), 0);
}

TEST_F(RatingsTest, TheProfileDictionaryShowsEveryValue) {
    enterSample();
    run("ratings_getPlayerProfile('P-7')");
    ASSERT_TRUE(pumpUntilAnswered(kProfile));
    // The duel totals are read as strings because they outgrow 32 bits: 6000000000 is above the
    // unsigned limit of 4294967295, and 3000000000 above the signed limit of 2147483647. The -4
    // checks that the change keeps its sign.
    EXPECT_EQ(run("local d = ratings_playerProfileData() local c = d:getElem('commonInfo') "
                  "local duels = d:getElem('performance'):getElem('duels') "
                  "return c:getElem('playerID'):getString('') .. ' ' .. c:getElem('corporationRole'):getString('') .. ' ' "
                  ".. c:getElem('ratingInfo'):getElem('currentRank'):getInt(0) .. ' ' .. "
                  "duels:getElem('overall'):getString('') .. ' ' .. duels:getElem('month'):getString('') .. ' ' .. "
                  "duels:getElem('week'):getString('') .. ' ' .. "
                  "d:getElem('performance'):getElem('pvp'):getElem('overall'):getString('') .. ' ' .. "
                  "d:getElem('globalChanges'):getInt(0) .. ' ' .. d:getElem('playerLeague'):getInt(0) .. ' ' .. "
                  "d:getElem('logo'):getElem('shapeColor'):getString('')"),
              "P-7 officer 11 6000000000 3000000000 70 0 -4 4 #00ff00");

    // Another player's profile without a logo shows no logo of the earlier one.
    auto other = answers::playerProfile("P-8");
    other.clear_corporation_logo();
    // The performance block goes too, so the duel total must fall from 6000000000 to 0 instead of
    // keeping the value of P-7.
    other.clear_performance();
    server.setAnswer(kProfile, GameServer::success(other.SerializeAsString()));
    run("ratings_getPlayerProfile('P-8')");
    // A second answer is awaited although a profile dictionary was already built: the one for P-7
    // doesn't stand in for P-8.
    ASSERT_TRUE(pumpUntilAnswered(kProfile, 2));
    EXPECT_EQ(run("local d = ratings_playerProfileData() return d:getElem('logo'):getElem('shape'):getInt(-1) .. ' ' "
                  ".. d:getElem('performance'):getElem('duels'):getElem('overall'):getString('')"),
              "0 0");

    // Clearing releases the dictionary and keeps the values.
    run("ratings_clear()");
    EXPECT_STREQ(ratings::getPlayerProfileModel().common.playerID.c_str(), "P-8");
}

TEST_F(RatingsTest, FailedAndBrokenAnswersKeepTheModels) {
    enterSample();
    // A good answer first, so there are 50 rows that the failures below could damage. As no
    // dictionary is built in this test, each later call goes to the server.
    run("ratings_getGlobalRating()");
    ASSERT_TRUE(pumpUntilAnswered(kGlobal));
    scripts->take();
    logCapture.start();
    server.setAnswer(kGlobal, GameServer::failure(500, "internal", "broken"));
    run("ratings_getGlobalRating()");
    ASSERT_TRUE(pumpUntilAnswered(kGlobal, 2));
    // A failed request makes no script callback. Scripts that wait for onGlobalRatingResponse hear
    // nothing in this case; the log line is the trace it leaves.
    EXPECT_TRUE(scripts->take().empty());
    EXPECT_THAT(logCapture.take(), HasSubstr("response isn't completed, response is gGlobalRatingHandle."));
    EXPECT_EQ(ratings::getGlobalRatingModel().rows.size(), 50u);

    logCapture.start();
    // The server reports success here, but the payload can't be parsed. Unlike the failure above,
    // this path does call the script, so a callback alone doesn't mean that the model has changed.
    server.setAnswer(kGlobal, GameServer::success("\x12\x05\x0a\x03"));
    run("ratings_getGlobalRating()");
    ASSERT_TRUE(pumpUntilAnswered(kGlobal, 3));
    EXPECT_THAT(scripts->take(), ElementsAre("onGlobalRatingResponse"));
    EXPECT_THAT(logCapture.take(), HasSubstr("doesn't parse"));
    EXPECT_EQ(ratings::getGlobalRatingModel().rows.size(), 50u);
}

TEST_F(RatingsTest, ARequestThatCannotBeMadeAnswersFalse) {
    enterSample();
    // Without the game API queue no request can be created. The functions must then return false,
    // assert on the empty handle and log an error, and this is checked for a rating and for the
    // profile, which have separate handles.
    GSProtocol::removeQueue(gameAPI::profile::getGameAPIQueue());
    frame();
    logCapture.start();
    EXPECT_EQ(run("return tostring(ratings_getGlobalRating()) .. ' ' .. tostring(ratings_getPlayerProfile('P'))"),
              "false false");
    EXPECT_THAT(asserts.take(), ::testing::IsSupersetOf({"gGlobalRatingHandle != 0", "gProfileRequestHandle != 0"}));
    // The captured text is taken once and kept, because two messages are searched for in it.
    const std::string log = logCapture.take();
    EXPECT_THAT(log, HasSubstr("requestGlobalRating(): error."));
    EXPECT_THAT(log, HasSubstr("requestPlayerProfile(): error."));
}

TEST_F(RatingsTest, ReleasingTheBaseCancelsWhatIsPending) {
    enterSample();
    // The behaviours must be set before the calls, so that both requests are still unanswered when
    // the base is released.
    server.setBehaviour(kGlobal, support::Behaviour::hang);
    server.setBehaviour(kCountry, support::Behaviour::hang);
    EXPECT_EQ(run("return tostring(ratings_getGlobalRating()) .. ' ' .. tostring(ratings_getCountryRating(nil))"),
              "true true");
    asserts.take();
    // Waits until at least one request has reached the server, so the release has something in
    // flight to cancel. The other request may not have arrived yet.
    ASSERT_TRUE(pumpUntil([&] { return server.requestCount() >= 1; }));
    logCapture.start();
    gameAPI::profile::releaseStarBase();
    const std::string log = logCapture.take();
    // Exactly one line for each handle: the cancelled request is reported to its handler once, not
    // a second time. As with a failed answer, no script callback follows.
    EXPECT_EQ(count(log, "response isn't completed, response is gGlobalRatingHandle."), 1u);
    EXPECT_EQ(count(log, "response isn't completed, response is gCountryRatingHandle."), 1u);
    EXPECT_TRUE(scripts->take().empty());
    // Nothing is pending any more: the next request goes at once.
    server.setBehaviour(kGlobal, support::Behaviour::answer);
    server.setBehaviour(kCountry, support::Behaviour::answer);
    server.releaseHangs();
    // No base is entered again. The request works with the star base released, and true shows that
    // the cancelled one no longer counts as pending.
    EXPECT_EQ(run("return ratings_getGlobalRating()"), "true");
    ASSERT_TRUE(pumpUntilAnswered(kGlobal, 2));
    EXPECT_EQ(ratings::getGlobalRatingModel().rows.size(), 50u);
}

TEST_F(RatingsTest, RankNames) {
    // Ranks run from 0 to 19. Above that the name is clamped to the last rank, below 0 it is
    // empty, and an unknown name gives 20, one past the last rank. 'Private' fails because the
    // comparison minds the case. The spelling 'warent_officer' is the key in both directions and
    // must stay as it is.
    const struct {
        const char* call;
        const char* answer;
        Texts asserted;
    } cases[] = {
        {"ratings_getRankName(0)", "private", {}},
        {"ratings_getRankName(7)", "warent_officer", {}},
        {"ratings_getRankName(19)", "general_of_the_galaxy", {}},
        {"ratings_getRankName(25)", "general_of_the_galaxy", {"(int)rank < (int)RankType::RanksCount"}},
        {"ratings_getRankName(-1)", "", {"rank >= 0"}},
        {"ratings_getRankByName('warent_officer')", "7", {}},
        {"ratings_getRankByName('general_of_the_galaxy')", "19", {}},
        {"ratings_getRankByName('Private')", "20", {"!\"Unknown rank name!\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(run(std::string("return ") + c.call), c.answer);
        // The assertions are compared as a whole list and emptied for each case, so a valid rank
        // must raise none.
        EXPECT_EQ(asserts.take(), c.asserted);
    }
}

TEST_F(RatingsTest, TutorShownOpensTheRatingOnTheOwnBase) {
    run("ratings_tutorShown()");  // no base: nothing
    StarBase* base = enterSample();
    // The sample base has the rating still in its tutorial state; without this precondition the
    // OPENED check below would prove nothing.
    EXPECT_EQ(base->getPlayerInfo().getUnlocks().getState(Unlocks::RATING), Unlocks::TUTORIAL);
    run("ratings_tutorShown()");
    // The state changes within the call, before any frame is pumped. The server learns of it later
    // through an owner action.
    EXPECT_EQ(base->getPlayerInfo().getUnlocks().getState(Unlocks::RATING), Unlocks::OPENED);
    EXPECT_TRUE(base->getPlayerInfo().getPlayerRank().isTutorComplete());
    bool opened = false;
    // Pumps frames until a set_unlock_state action turns up among the owner requests. The requests
    // aren't taken, so each pass looks through all of them again, and the flag stays set once it
    // is found.
    EXPECT_TRUE(pumpUntil([&] {
        for (const auto& request : requestsTo(session_test::kOwnerActions))
            for (const auto& action : actionsOf(request)) opened |= action.name() == "set_unlock_state";
        return opened;
    }));
}

TEST_F(RatingsTest, WithoutAStarBaseTheDataFunctionsAnswerEmptyDictionaries) {
    // The expected text ends in a space because the player id is empty. The 'x' handed to
    // getString doesn't appear, so the entry exists with an empty value and isn't missing.
    EXPECT_EQ(run("return ratings_globalRatingData():getElem('players'):getNumElems() .. ' ' .. "
                  "ratings_playerProfileData():getElem('commonInfo'):getElem('playerID'):getString('x')"),
              "0 ");
}

}  // namespace
}  // namespace competition_test
