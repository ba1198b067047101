// The corporation war record from the scripts: loading from the star-base answer, the three war requests, the
// state answer's limits and kept values, the can't-join timer on the server clock and the process-wide flags.

#include <gmock/gmock.h>

#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/logic/CorporateWars/CorporateWars.h"
#include "sources/gameAPI/logic/CorporateWars/CorporateWarsScriptExport.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameplay/game/game.h"
#include "sources/gameplay/game/gameExport.h"
#include "tests/sources/gameAPI/logic/competition_rig.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/support/driven_clock.h"
#include "tests/support/export_reference.h"

namespace competition_test {
namespace {

using ::testing::ElementsAre;
using gameAPI::CorporateWars;
namespace war = game_logic::corporation_war;

// Drives the corporation war record through the script global wars, against a test server that
// answers the three request paths named here. A test first enters a base, which also fetches wars,
// then plants a server answer, lets a script send the request and pumps until the answer has
// arrived. Most results are read back by a script that joins several getters into one string, so
// the position in the expected text tells which getter failed. Script events, assertions and log
// text are collected on the side and taken between steps.
constexpr const char* kState = "proto_gs_api/corporation_war_v2/war_state";
constexpr const char* kRating = "proto_gs_api/corporation_war_v2/war_rating";
constexpr const char* kStart = "proto_gs_api/corporation_war_v2/start_war";

class CorporateWarsTest : public CompetitionRig {
protected:
    // The scripts reach the war through StarBaseHelper.
    void registerInterface() override { game_export::registerAll(); }
    void SetUp() override {
        CompetitionRig::SetUp();
        // The flag lives outside the fixture, so TearDown clears it again, before the rig itself
        // is taken down.
        game::testing::setInited(true);
    }
    void TearDown() override {
        game::testing::setInited(false);
        CompetitionRig::TearDown();
    }

    // The sample own base in the corporation "C-1" with the war unlocked.
    StarBase* enterMember(const char* corporationId = "C-1") {
        auto answer = session_test::builder::sampleOwnBase();
        answer.set_player_corporation_id(corporationId);
        // Only an entry already present in the sample is changed; no unlock is added.
        for (auto& unlock : *answer.mutable_player_info()->mutable_unlocks())
            if (unlock.type() == game_logic::unlocks::CORPORATION_WAR) unlock.set_state(game_logic::unlocks::OPENED);
        StarBase* base = enter(answer);
        // An ASSERT cannot be used here because it returns without a value, and this function
        // returns the base.
        EXPECT_NE(base, nullptr);
        run("wars = StarBaseHelper:getCorporatWars()");
        // Drops the events raised by entering, so that tests see only those of their own requests.
        scripts->take();
        return base;
    }

    // Serves the state and has the scripts ask for it.
    void answerState(const war::CorporationWarState& state) {
        // The partial form serializes a message even when required fields are absent, which the
        // tests that clear fields need.
        server.setAnswer(kState, GameServer::success(state.SerializePartialAsString()));
        // The server's count of answers runs on through the test, so the wait is for one more than
        // before; otherwise an earlier answer would end it at once.
        const size_t before = answered(kState);
        run("wars:requestWarStatus()");
        ASSERT_TRUE(pumpUntilAnswered(kState, before + 1));
    }
};

// The names scripts can call are compared with the reference lists, for the war record and for its
// nested logo class.
TEST_F(CorporateWarsTest, ClassesRegisterTheReferenceNames) {
    EXPECT_EQ(support::registeredMethods<CorporateWars>(), support::referenceNames("CorporateWars"));
    EXPECT_EQ(support::registeredMethods<CorporateWars::LogoInfo>(), support::referenceNames("CorporateWars_LogoInfo"));
}

// Fixes the values before any state has come: status 5, no corporations, no selected base (-1).
// Only the corporation id is filled, from the star-base answer. The two spaces after C-1 enclose
// the empty player role.
TEST_F(CorporateWarsTest, BeforeAnyAnswer) {
    enterMember();
    EXPECT_EQ(run("return wars:getStatus() .. ' ' .. wars:corporationsCount() .. ' ' .. tostring(wars:canJoinWar()) "
                  ".. ' ' .. wars:selectedBase() .. ' ' .. wars:getCantJoinTimer() .. ' ' .. wars:playerCorporationId() "
                  ".. ' ' .. wars:getPlayerRole() .. ' ' .. tostring(wars:needTutorial()) .. ' ' .. "
                  "tostring(wars:getCorporationName(0)) .. ' ' .. wars:getLastWarResult(0)"),
              "5 0 true -1 0 C-1  false nil 0");
}

// Covers what a state answer replaces and what it keeps: corporations and rewards are rebuilt by
// each answer, the last war results only by an answer with the status NO_ACTIVE.
TEST_F(CorporateWarsTest, StateAnswersKeepTheLimitsAndTheLastResults) {
    enterMember();
    // Six corporations and twelve rewards are sent, but the lists hold 4 and 10. The two extra
    // ones of each kind are dropped with one assertion apiece, which makes four.
    answerState(answers::warState(war::NO_ACTIVE, 6, 12, {7, 8}));
    EXPECT_THAT(asserts.take(), ElementsAre("canAdd()", "canAdd()", "canAdd()", "canAdd()"));
    EXPECT_THAT(scripts->take(), ElementsAre("onCorpWarsLoaded"));
    // Indexes 3 and 9 are the last that fit in the two full lists, so they show that the entries
    // before the limit arrived intact; logo 4 is the first one past it and gives nil.
    EXPECT_EQ(run("return wars:getStatus() .. ' ' .. wars:corporationsCount() .. ' ' .. wars:rewardsCount() .. ' ' "
                  ".. wars:getLastWarResultsCount() .. ' ' .. wars:getLastWarResult(1) .. ' ' .. "
                  "wars:getCorporationName(3) .. ' ' .. wars:getCorporationId(3) .. ' ' .. wars:totalDamage(3) .. ' ' "
                  ".. wars:chestCount(9) .. ' ' .. wars:chestType(9) .. ' ' .. wars:getMembersCount() .. ' ' .. "
                  "wars:getFinishTime() .. ' ' .. wars:getLogo(2):bg() .. wars:getLogo(2):fgColor() .. ' ' .. "
                  "tostring(wars:getLogo(4))"),
              "0 4 10 2 8 Corp 3 C-3 400 10 1 4 5000 2#ffffff nil");

    // A war keeps the results from before; the end of a war replaces them (here with none).
    answerState(answers::warState(war::WAR, 2, 0, {1, 2, 3}));
    // The results 1, 2, 3 of the running war's answer are ignored: there are still two and the
    // first is still 7. The corporations fell from 4 to 2 and the rewards from 10 to 0.
    EXPECT_EQ(run("return wars:getStatus() .. ' ' .. wars:getLastWarResultsCount() .. ' ' .. wars:getLastWarResult(0) "
                  ".. ' ' .. wars:corporationsCount() .. ' ' .. wars:rewardsCount()"),
              "3 2 7 2 0");
    answerState(answers::warState(war::NO_ACTIVE, 0, 0, {}));
    EXPECT_EQ(run("return wars:getLastWarResultsCount()"), "0");
    // The result list holds three, so the fourth is dropped with an assertion and index 2 gives
    // the last one kept.
    answerState(answers::warState(war::NO_ACTIVE, 0, 0, {1, 2, 3, 4}));
    EXPECT_THAT(asserts.take(), ElementsAre("canAdd()"));
    EXPECT_EQ(run("return wars:getLastWarResultsCount() .. ' ' .. wars:getLastWarResult(2)"), "3 3");
}

// A field absent from a new answer must read as empty or zero and not show what the previous
// answer had put in the same place.
TEST_F(CorporateWarsTest, ACorporationWithoutIdOrMembersStartsEmpty) {
    enterMember("C-0");
    answerState(answers::warState(war::WAR, 2, 0, {}));
    // Shows that there is a nonzero count to lose before the second answer clears it.
    EXPECT_EQ(run("return wars:getMembersCount()"), "3");
    auto state = answers::warState(war::WAR, 2, 0, {});
    state.mutable_corporations(0)->clear_corporation_id();
    state.mutable_corporations(0)->clear_members_count();
    answerState(state);
    EXPECT_EQ(run("return '[' .. wars:getCorporationId(0) .. '] ' .. wars:getMembersCount()"), "[] 0");
}

// The answer carries the end of the ban as a point in server time, and the getter gives the
// seconds left until then, so the value falls as the clock moves.
TEST_F(CorporateWarsTest, JoinTimerFollowsTheServerClock) {
    enterMember();
    auto state = answers::warState(war::WAITING, 1, 0, {});
    answerState(state);
    // The state sent so far says nothing about joining, so these are the starting values.
    EXPECT_EQ(run("return tostring(wars:canJoinWar()) .. ' ' .. wars:getCantJoinTimer()"), "true 0");
    state.set_can_join_war(false);
    // An absolute time 100 seconds ahead of the server's present, not a duration.
    state.set_cant_join_time(static_cast<uint32_t>(GSProtocol::getServerTimeCurrent() + 100));
    state.set_waiting_time(60);
    answerState(state);
    support::DrivenClock clock;
    const int timer = std::stoi(run("return wars:getCantJoinTimer()"));
    // The range leaves room for up to two seconds passing between building the answer and reading
    // the timer.
    EXPECT_GE(timer, 98);
    EXPECT_LE(timer, 100);
    // The clock takes milliseconds, so this is 150 seconds. With 100 on the timer that leaves
    // about -50: the timer runs below zero and does not stop there.
    clock.advanceMs(150 * 1000.0);
    const int later = std::stoi(run("return wars:getCantJoinTimer()"));
    EXPECT_GE(later, -52);
    EXPECT_LE(later, -50);
    // An answer without fields 7 to 9 keeps them.
    answerState(answers::warState(war::WAITING, 1, 0, {}));
    EXPECT_EQ(run("return tostring(wars:canJoinWar()) .. ' ' .. wars:getWaitingTime()"), "false 60");
}

// Without a corporation id a state request is not sent at all. With one, a second request of the
// same kind is dropped while the first is still waiting.
TEST_F(CorporateWarsTest, RequestsGoOneAtATimeAndOnlyInACorporation) {
    enterMember("");
    run("wars:requestWarStatus()");
    EXPECT_TRUE(takeRequests(kState).empty());
    CorporateWars& record = gameAPI::profile::getStarBase()->getCorporateWars();
    // Joining a corporation through the corporation record reaches the war record.
    gameAPI::profile::getStarBase()->getCorporationInfo().setId("C-2");
    EXPECT_STREQ(record.playerCorporationId(), "C-2");
    // All six calls sit in one chunk, so the repeated ones come before the pumping below can
    // deliver an answer.
    run("wars:requestWarStatus() wars:requestWarStatus() wars:requestWarRating('C-2') wars:requestWarRating('C-3') "
        "wars:requestStartWar() wars:requestStartWar()");
    ASSERT_TRUE(pumpUntilAnswered(kState));
    ASSERT_TRUE(pumpUntilAnswered(kRating));
    ASSERT_TRUE(pumpUntilAnswered(kStart));
    EXPECT_EQ(requestsTo(kState).size(), 1u);
    EXPECT_EQ(requestsTo(kStart).size(), 1u);
    const auto rating = requestsTo(kRating);
    // The later rating request was for another corporation and is still dropped: it neither joins
    // nor replaces the waiting one, so the single request carries C-2.
    ASSERT_EQ(rating.size(), 1u);
    EXPECT_EQ(rating[0].arg("corporation_id"), "C-2");
}

// Compares three outcomes of a request: a good answer raises its event, an unreadable state raises
// it too but leaves the record alone, and a failed request raises none.
TEST_F(CorporateWarsTest, AnswersReachTheScripts) {
    enterMember();
    run("wars:requestWarRating('C-1')");
    ASSERT_TRUE(pumpUntilAnswered(kRating));
    // This event is recorded with its argument after the name, so only the beginning is compared.
    EXPECT_THAT(scripts->take(), ElementsAre(::testing::StartsWith("onWarRatingLoaded ")));

    // A state that does not parse still tells the scripts and changes nothing; a failed one tells nobody.
    answerState(answers::warState(war::WAR, 3, 2, {}));
    scripts->take();
    // A field tag with no value behind it: the message breaks off inside its first field and
    // cannot be parsed.
    server.setAnswer(kState, GameServer::success("\x08"));
    logCapture.start();
    run("wars:requestWarStatus()");
    // The number is the total for the whole test: the good answer above was the first, this is the
    // second and the failure below the third.
    ASSERT_TRUE(pumpUntilAnswered(kState, 2));
    EXPECT_THAT(logCapture.take(), ::testing::Not(::testing::HasSubstr("war state")));
    EXPECT_THAT(scripts->take(), ElementsAre("onCorpWarsLoaded"));
    EXPECT_EQ(run("return wars:getStatus() .. ' ' .. wars:corporationsCount()"), "3 3");
    server.setAnswer(kState, GameServer::failure(500, "internal", "broken"));
    run("wars:requestWarStatus()");
    ASSERT_TRUE(pumpUntilAnswered(kState, 3));
    EXPECT_TRUE(scripts->take().empty());
    server.setAnswer(kRating, GameServer::failure(500, "internal", "broken"));
    run("wars:requestWarRating('C-1')");
    ASSERT_TRUE(pumpUntilAnswered(kRating, 2));
    EXPECT_TRUE(scripts->take().empty());
}

// The handler gets the rating as a property list. It reads the list during the call and keeps only
// a string built from it, so nothing refers to the list afterwards.
TEST_F(CorporateWarsTest, TheRatingPropertyListIsReadableDuringTheCall) {
    enterMember();
    ASSERT_EQ(luaL_dostring(luaZev::getLuaState(),
                            "seen = ''\n"
                            "function onRatingHeard(info) seen = info:getElem('corporation_id'):getString('') .. ' ' "
                            ".. info:getElem('place'):getInt(0) end\n"),
              0);
    // The handler the base calls forwards the rating to onRatingHeard.
    auto* listener = new GameAPIEventHandler();
    lua_State* L = luaZev::getLuaState();
    // Leaves a table with the handler function on the stack. luaL_ref below pops it into the
    // registry, and the listener finds it again by the number returned.
    ASSERT_EQ(luaL_dostring(L, "return {onWarRatingLoaded = function(self, info) onRatingHeard(info) end}"), 0);
    listener->setLuaRef(luaL_ref(L, LUA_REGISTRYINDEX));
    gameAPI::profile::getStarBase()->setListener(listener);
    run("wars:requestWarRating('C-5')");
    ASSERT_TRUE(pumpUntilAnswered(kRating));
    EXPECT_EQ(run("return seen"), "C-5 2");
}

// Bad indexes are treated in three ways: destroy percents only log, chests assert, and corporation
// getters quietly give nil or 0.
TEST_F(CorporateWarsTest, IndexesOutsideTheListsAnswerTheFallbacks) {
    enterMember();
    answerState(answers::warState(war::WAR, 2, 3, {}));
    logCapture.start();
    // Both ends are tried, one past the ten bases and one below zero.
    EXPECT_EQ(run("return wars:getDestroyPercent(10) .. ' ' .. wars:getDestroyPercent(-1)"), "0 0");
    EXPECT_TRUE(asserts.take().empty());
    const std::string log = logCapture.take();
    EXPECT_THAT(log, ::testing::HasSubstr("getDestroyPercent():index > base count."));
    EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("assertion")));
    EXPECT_EQ(run("return wars:chestCount(10) .. ' ' .. wars:chestType(-1)"), "0 0");
    EXPECT_THAT(asserts.take(), ElementsAre("index < BASE_COUNT && index >= 0", "index < BASE_COUNT && index >= 0"));
    // Index 3 lies within the ten possible places but past the three chests loaded, so a different
    // check catches it than the one for 10 and -1.
    EXPECT_EQ(run("return wars:chestCount(3)"), "0");
    EXPECT_THAT(asserts.take(), ElementsAre("index < mNumElems"));
    // Two corporations are loaded. The negative index tried is -2, because -1 has a meaning of its
    // own, as the next test shows.
    EXPECT_EQ(run("return tostring(wars:getCorporationName(2)) .. ' ' .. tostring(wars:getCorporationId(-2)) .. ' ' "
                  ".. wars:totalDamage(7) .. ' ' .. tostring(wars:getLogo(2))"),
              "nil nil 0 nil");
    // 10 is refused and the selection stays at -1; 9 is the highest base that can be selected.
    run("wars:selectBaseForAttack(10)");
    EXPECT_EQ(run("return wars:selectedBase()"), "-1");
    run("wars:selectBaseForAttack(9)");
    EXPECT_EQ(run("return wars:selectedBase()"), "9");
}

// Index -1 stands for the corporation that failed to qualify. Its data and the flags belong to the
// process and not to a star base, so they survive entering a new one.
TEST_F(CorporateWarsTest, QualificationFailureAndFlagsOutliveTheBase) {
    enterMember();
    // Before any failure is reported the name at -1 is an empty string, while an index outside the
    // list gives nil.
    EXPECT_EQ(run("return '[' .. wars:getCorporationName(-1) .. ']' .. tostring(wars:isQualificationFail())"),
              "[]false");
    run("local info = plist_createNewDict() info:addString('corp_name', 'Lost Ones') info:addInt('result', 77) "
        "info:addInt('shape', 4) info:addString('fg_color', '#abcdef') wars:qualificationFail(info) "
        "wars:showInHUD()");
    enterMember();  // a new base, the same process values
    // The value passed as result comes back as the total damage, and the id stays empty because
    // the script gave none. Asking whether to show the war in the HUD uses up the request: the
    // first call answers true, the second false.
    EXPECT_EQ(run("return wars:getCorporationName(-1) .. ' ' .. wars:totalDamage(-1) .. ' ' .. "
                  "'[' .. wars:getCorporationId(-1) .. '] ' .. wars:getLogo(-1):shape() .. wars:getLogo(-1):fgColor() "
                  ".. ' ' .. tostring(wars:isQualificationFail()) .. ' ' .. tostring(wars:needShowInHUD()) .. ' ' .. "
                  "tostring(wars:needShowInHUD())"),
              "Lost Ones 77 [] 4#abcdef true true false");
    // Resetting lowers the flag but keeps the corporation's data, so the name can still be read.
    run("wars:resetQualificationFail() wars:warFinish()");
    EXPECT_EQ(run("return tostring(wars:isQualificationFail()) .. ' ' .. wars:getCorporationName(-1)"),
              "false Lost Ones");
}

// The war is enabled only with version 2 and an unlock that is not LOCKED; a missing version
// counts like version 1. The tutorial depends on the unlock alone and is needed in the cases where
// it is not OPENED.
TEST_F(CorporateWarsTest, WarVersionAndUnlockDecideDisabledAndTutorial) {
    const struct {
        int32_t unlock;
        const char* document;  // the corporation_war document's body
        bool disabled;
        bool tutorial;
    } cases[] = {
        {Unlocks::OPENED, "<key>war_version</key><integer>2</integer>", false, false},
        {Unlocks::OPENED, "<key>war_version</key><integer>1</integer>", true, false},
        {Unlocks::OPENED, "", true, false},
        {Unlocks::TUTORIAL, "<key>war_version</key><integer>2</integer>", false, true},
        {Unlocks::LOCKED, "<key>war_version</key><integer>2</integer>", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.unlock) + " " + c.document);
        // Set before entering, so the base of this case is created with the document already in
        // place.
        star_base_test::setDocument(ctCorporateWars, c.document);
        auto answer = session_test::builder::sampleOwnBase();
        for (auto& unlock : *answer.mutable_player_info()->mutable_unlocks())
            if (unlock.type() == game_logic::unlocks::CORPORATION_WAR)
                unlock.set_state(static_cast<game_logic::unlocks::UnlockState>(c.unlock));
        enter(answer);
        run("wars = StarBaseHelper:getCorporatWars()");
        EXPECT_EQ(run("return tostring(wars:isWar_2_Disabled()) .. ' ' .. tostring(wars:needTutorial())"),
                  std::string(c.disabled ? "true" : "false") + " " + (c.tutorial ? "true" : "false"));
        // Clears the list so that one case's assertions do not run into the next.
        asserts.take();
    }
}

// In attack mode the war bases come with the star-base answer itself, so no state request is made
// before the getters are read.
TEST_F(CorporateWarsTest, AnAttackOnAWarBaseLoadsTheAttackedBases) {
    auto answer = session_test::builder::answerForMode(gameAPI::modeAttack);
    // Nine bases are one fewer than the record expects, which raises the assertion checked below.
    // They are loaded all the same, with 10 to 90 percent at indexes 0 to 8, and index 4 is the
    // selected one.
    for (uint32_t i = 0; i < 9; ++i) {
        auto* base = answer.mutable_attack_mode_data()->add_war_star_bases();
        base->set_destroy_percent(10 * (i + 1));
        base->set_selected(i == 4);
    }
    answer.set_player_corporation_id("C-9");
    auto* corporation = answer.mutable_corporation_info();
    corporation->set_corporation_id("C-9");
    corporation->set_name("Nine");
    corporation->set_level(1);
    corporation->set_trophies(0);
    corporation->set_player_position("leader");
    session_test::builder::ProfileData kept = answer;
    ASSERT_NE(gameAPI::profile::createStarBase(kept), nullptr);
    // Only the presence of this assertion is required, so others raised while the base is created
    // do not fail the test.
    EXPECT_THAT(asserts.take(), ::testing::Contains("baseCount == BASE_COUNT"));
    run("wars = StarBaseHelper:getCorporatWars()");
    // Index 9 is a valid place for which no base was sent and reads as 0. The role is the player's
    // position from the corporation data.
    EXPECT_EQ(run("return wars:getDestroyPercent(0) .. ' ' .. wars:getDestroyPercent(8) .. ' ' .. "
                  "wars:getDestroyPercent(9) .. ' ' .. wars:selectedBase() .. ' ' .. wars:getPlayerRole()"),
              "10 90 0 4 leader");
    // With the star base gone the helper answers nil. The script's older wars value is not used
    // past this point.
    gameAPI::profile::releaseStarBase();
    EXPECT_EQ(run("return tostring(StarBaseHelper:getCorporatWars())"), "nil");
}

}  // namespace
}  // namespace competition_test
