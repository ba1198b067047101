// Duels against the test game server, driven from a real script state: loading a duel, the counters, the price
// of a started search, the history, the claim and the clear, and the rows without a star base.

#include <gmock/gmock.h>
#include <lua.hpp>

#include <optional>

#include "sources/gameAPI/logic/Duel/DuelInfo.h"
#include "sources/gameAPI/logic/Duel/DuelScriptExport.h"
#include "sources/gameAPI/logic/Duel/DuelState.h"
#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/protocol/proto/missions.pb.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/tools/lua_support/competitions/duel_rig.h"
#include "tests/support/export_reference.h"

namespace duel_test {
namespace {

using gameAPI::DuelInfo;
using gameAPI::DuelState;
using gameAPI::StarBase;
using support::GameServer;
using testing::HasSubstr;

constexpr const char* kState = "proto_gs_api/pvp_duel/state";
constexpr const char* kSearch = "proto_gs_api/pvp_duel/search";
constexpr const char* kHistory = "proto_gs_api/pvp_duel/history";
constexpr const char* kClear = "proto_gs_api/pvp_duel/clear";
// Statuses as the protocol sends them, not as scripts read them: a finished duel is sent as 5,
// while getCurrentDuelStatus() answers 2 for it.
constexpr int32_t kStarted = 4;
constexpr int32_t kFinished = 5;

std::string bytesOf(const duels::DuelStateInfo& state) { return state.SerializeAsString(); }

// A test sets the server's answer first, then runs the script call, then pumps with hear() or
// pumpUntilLogged(), since the answer arrives only while frames are pumped. Script values are read
// after that wait.
class DuelTest : public DuelRig {
protected:
    void SetUp() override {
        DuelRig::SetUp();
        // The handler is made once the rig is up and dropped before the rig goes down, so it lives
        // strictly inside the rig's lifetime.
        handler.emplace();
    }
    void TearDown() override {
        handler.reset();
        DuelRig::TearDown();
    }

    // The own base with duel counters (3 total wins, 2 current), a duel-participation mission and the script
    // handler listening.
    StarBase* ownBase() {
        builder::ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        builder::addAllUnlocks(answer.mutable_player_info());
        auto* entry = answer.add_missions();
        entry->set_level(game_logic::missions::MissionLevelType(1));
        entry->set_reward(5);
        entry->mutable_mission()->set_mission_type(game_logic::missions::MissionType(gameAPI::Missions::dmDuelParticipate));
        entry->mutable_mission()->set_counter(0);
        // Required 5 against a counter of 0 leaves room: one counted claim moves the counter to 1
        // and the mission stays unfinished.
        entry->mutable_mission()->set_required_count(5);
        auto* duel = answer.mutable_player_info()->mutable_duel_info();
        duel->set_rank(2);
        duel->set_current_wins(2);
        duel->set_total_wins(3);
        duel->set_wins_streak(1);
        duel->set_loses(4);
        // This status is what scripts read until a state answer arrives, so a duel counts as
        // running before any state was requested.
        answer.set_duel_status(game_logic::pvp_duel::DUEL_STATUS_STARTED);
        StarBase* base = enterOwnBase(answer);
        // A failed entry is passed on as null without touching the listener, so each test has to
        // assert the result before going on.
        if (base) base->setListener(handler->makeListener());
        return base;
    }

    // Pumps until the handler heard a call that starts with the text; true when it did.
    bool hear(const std::string& call) {
        return pumpUntil([&] {
            for (const std::string& line : handler->take())
                if (line.rfind(call, 0) == 0) return true;
            return false;
        });
    }
    // Pumps until the log holds the text; answers the log written meanwhile.
    std::string pumpUntilLogged(const std::string& text) {
        std::string written;
        // The capture has to run before the first pump, or a line logged in the first frame would
        // be missed.
        logCapture.start();
        pumpUntil([&] {
            // Each pass takes what was logged and starts a new capture. The pieces are joined in
            // written, so the search covers the whole log since the start and not just the last
            // frame.
            written += logCapture.take();
            logCapture.start();
            return written.find(text) != std::string::npos;
        });
        // The last pass left a capture running, and this take ends it. The log is also returned
        // when the text never came, so the caller's own check has to fail then.
        return written + logCapture.take();
    }

    // Optional, so that SetUp and TearDown decide when it is built and destroyed instead of the
    // fixture's constructor and destructor.
    std::optional<star_base_test::ScriptHandler> handler;
};

TEST(DuelExports, ClassesRegisterTheReferenceNames) {
    game_export::registerAll();
    EXPECT_EQ(support::registeredMethods<DuelState>(), support::referenceNames("DuelState"));
    EXPECT_EQ(support::registeredMethods<DuelInfo>(), support::referenceNames("DuelInfo"));
    // The fixed sizes keep the comparisons above meaningful: two empty lists would be equal as
    // well.
    EXPECT_EQ(support::referenceNames("DuelState").size(), 43u);
    EXPECT_EQ(support::referenceNames("DuelInfo").size(), 17u);
}

// Loading one duel: the kept participants, the status, the text cut, the required units and the result.
TEST_F(DuelTest, LoadingADuelKeepsFourPlayersAndAppliesItsResultOnce) {
    ASSERT_NE(ownBase(), nullptr);
    std::vector<duels::DuelPlayerStateInfo> six;
    // The arguments after the id are winner, wins, loses, streak and fake. Only p-4 and p-5 are
    // fake here, so a duel that keeps the first four must not read as fake.
    for (int i = 0; i < 6; ++i) six.push_back(duels::duelPlayer("p-" + std::to_string(i), false, 0, 0, 0, i >= 4));
    struct Case {
        const char* name;
        duels::DuelStateInfo state;
        int32_t status;
        int32_t players;
        bool fake;
        const char* assertion;
    };
    const std::vector<Case> cases = {
        {"six players keep four, fakes beyond them do not count", duels::duelState(kStarted, six), DuelState::dsStarted,
         4, false, nullptr},
        {"status 2 reads dsNo", duels::duelState(2, {}), DuelState::dsNo, 0, false, "Unknown proto duel status"},
        {"status 3 reads dsNo", duels::duelState(3, {}), DuelState::dsNo, 0, false, "Unknown proto duel status"},
        {"a fake opponent", duels::duelState(kStarted, {duels::duelPlayer(kSelf, false), duels::duelPlayer("bot", false, 0, 0, 0, true)}),
         DuelState::dsStarted, 2, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DuelState state;
        // Drops what earlier cases raised, so that the count below belongs to this load alone.
        asserts.take();
        // An unknown status does not make the load fail: it answers true, the state is valid with
        // dsNo, and only the assertion tells of it.
        ASSERT_TRUE(state.load(c.state));
        EXPECT_EQ(state.getStatus(), c.status);
        EXPECT_EQ(state.getPlayersNum(), c.players);
        EXPECT_EQ(state.isFake(), c.fake);
        EXPECT_TRUE(state.isValid());
        const auto raised = asserts.take();
        if (c.assertion) {
            ASSERT_EQ(raised.size(), 1u);
            EXPECT_THAT(raised[0], HasSubstr(c.assertion));
        }
    }

    // A long name is cut to 63 bytes at a whole character; bad indexes answer the fallbacks.
    auto named = duels::duelPlayer(kSelf, true);
    // 61 letters, one character of 3 bytes and 16 more letters make 80 bytes. A plain cut at 63
    // would keep 2 of the 3 bytes, so the whole character has to go and 61 bytes remain.
    named.set_player_name(std::string(61, 'a') + "\xE2\x82\xAC" + std::string(16, 'b'));
    DuelState state;
    state.load(duels::duelState(kStarted, {named}));
    EXPECT_EQ(std::string(state.getPlayerName(0)), std::string(61, 'a'));
    asserts.take();
    // One player was loaded, so index 4 is outside the list although a duel can keep four players.
    EXPECT_STREQ(state.getPlayerName(4), "");
    EXPECT_EQ(state.getRequiredUnitsNum(), 2);
    EXPECT_EQ(state.getRequiredUnitType(0), 1);
    EXPECT_EQ(state.getRequiredUnitLevel(1), 3u);
    EXPECT_EQ(state.getRequiredUnitType(6), DuelState::kNoUnitType);
    // Two entries in call order: the two bad indexes raise one assertion each, and the valid reads
    // between them raise none.
    EXPECT_EQ(asserts.take(), (std::vector<std::string>{"index >= 0 && index < mPlayers.size()",
                                                       "index >= 0 && index < mRequiredUnits.size()"}));

    // The result is shown once however often the finished duel is loaded, a running load in between or not.
    const auto finished = duels::duelState(kFinished, {duels::duelPlayer("p-9", true, 5, 1, 2),
                                                        duels::duelPlayer(kSelf, false, 3, 4, 1)});
    DuelState result;
    result.load(finished);
    result.load(finished);
    // The winner was sent with 5 wins and a streak of 2 and reads 6 and 3. The other was sent with
    // 4 loses and a streak of 1 and reads 5 and 0. A result applied twice would show 7 wins.
    EXPECT_EQ(result.getPlayerWins(0), 6u);
    EXPECT_EQ(result.getPlayerStreak(0), 3u);
    EXPECT_EQ(result.getPlayerLoses(1), 5u);
    EXPECT_EQ(result.getPlayerStreak(1), 0u);
    // The running state has no players at all, so the finished one has to bring its players back
    // and still show 6 wins, not 7.
    result.load(duels::duelState(kStarted, {}));
    result.load(finished);
    EXPECT_EQ(result.getPlayerWins(0), 6u);
    EXPECT_EQ(result.getPlayerLoses(1), 5u);

    // A draw: neither is a looser, both streaks end; the counters stay as sent.
    DuelState draw;
    // Neither player is marked as winner, which is what makes this finished duel a draw. Both come
    // with a streak of 2, so a sum of 0 below means both were ended.
    draw.load(duels::duelState(kFinished, {duels::duelPlayer(kSelf, false, 3, 4, 2), duels::duelPlayer("p-9", false, 5, 1, 2)}));
    EXPECT_FALSE(draw.getPlayerIsLooser(0) || draw.getPlayerIsLooser(1));
    EXPECT_EQ(draw.getPlayerStreak(0) + draw.getPlayerStreak(1), 0u);
    EXPECT_EQ(draw.getPlayerWins(1), 5u);
}

// The price of a duel is spent by a search answer of a started, real duel with a price, once.
TEST_F(DuelTest, AStartedSearchSpendsThePriceOnce) {
    StarBase* base = ownBase();
    ASSERT_NE(base, nullptr);
    const int32_t crystals = base->getCrystals();
    run("duel = StarBaseHelper:getCurrentDuelInfo()");
    // Nothing was requested yet, so these values can only come from the profile answer that
    // ownBase() built.
    EXPECT_EQ(eval("duel:getCurrentDuelStatus()"), "1") << "the profile's status";
    EXPECT_EQ(eval("duel:getTotalWins()"), "3");

    const auto opponent = duels::duelPlayer("p-9", false);
    struct Case {
        const char* name;
        const char* path;
        duels::DuelStateInfo state;
        int32_t spent;
    };
    const std::vector<Case> cases = {
        {"a started search", kSearch, duels::duelState(kStarted, {duels::duelPlayer(kSelf, false), opponent}, 7), 7},
        {"the same duel through the state request", kState,
         duels::duelState(kStarted, {duels::duelPlayer(kSelf, false), opponent}, 7), 0},
        {"a fake opponent", kSearch,
         duels::duelState(kStarted, {duels::duelPlayer(kSelf, false), duels::duelPlayer("bot", false, 0, 0, 0, true)}, 7),
         0},
        {"price 0", kSearch, duels::duelState(kStarted, {duels::duelPlayer(kSelf, false), opponent}, 0), 0},
        {"no duel found", kSearch, duels::duelState(1, {}, 7), 0},
    };
    // A running total instead of the starting amount: after the first case took 7, the later cases
    // must leave exactly that lower amount.
    int32_t expected = crystals;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setAnswer(c.path, GameServer::success(bytesOf(c.state)));
        // Both calls stand in one script chunk, so the second comes while the first is still
        // unanswered. Comparing the paths as pointers works because the cases hold the very
        // constants compared with.
        run(std::string("duel:") + (c.path == kSearch ? "requestSearch()" : "requestCurrentDuelState()") + "\n" +
            (c.path == kSearch ? "duel:requestSearch()" : "duel:requestCurrentDuelState()"));
        ASSERT_TRUE(hear("onCurrentDuelStateLoaded"));
        // A few more frames after the script was told, so that a price taken late or a second time
        // would still show in the crystals.
        for (int i = 0; i < 5; ++i) frame();
        expected -= c.spent;
        EXPECT_EQ(base->getCrystals(), expected);
    }
    // Four of the five cases search and each calls twice, so 8 here would mean that pending
    // requests are not held back.
    EXPECT_EQ(requestsTo(kSearch).size(), 4u) << "a second call while one is pending sends nothing";
    EXPECT_EQ(requestsTo(kState).size(), 1u);
    for (const auto& request : requestsTo(kSearch)) EXPECT_EQ(request.envelope.args_size(), 0);
}

// A finished state counts the own player's win once, also when it arrives twice.
TEST_F(DuelTest, AFinishedStateTwiceCountsOnce) {
    ASSERT_NE(ownBase(), nullptr);
    run("duel = StarBaseHelper:getCurrentDuelInfo()");
    server.setAnswer(kState, GameServer::success(bytesOf(duels::duelState(
                                 kFinished, {duels::duelPlayer(kSelf, true, 3, 4, 1), duels::duelPlayer("p-9", false, 5, 1, 2)}))));
    for (int round = 0; round < 2; ++round) {
        run("duel:requestCurrentDuelState()");
        // The argument is true for the first answer and false when the same finished duel arrives
        // again, though the script is called both times.
        ASSERT_TRUE(hear(round == 0 ? "onCurrentDuelStateLoaded true" : "onCurrentDuelStateLoaded false"));
    }
    EXPECT_EQ(eval("duel:getTotalWins()"), "4");
    // The profile gave 3 total and 2 current wins. The state's 3 wins plus the won duel make 4
    // total, one more than before, so the current wins go from 2 to 3.
    EXPECT_EQ(eval("duel:getCurrentWins()"), "3");
    EXPECT_EQ(eval("duel:getWinsStreak()"), "2");
    EXPECT_EQ(eval("duel:getLoses()"), "4");
    EXPECT_EQ(eval("duel:getCurrentDuelStatus()"), "2");
    EXPECT_EQ(eval("duel:getCurrentDuelState():getPlayerIsLooser(1)"), "true");

    // Fewer total wins than counted before: the current wins stop at 0.
    server.setAnswer(kState, GameServer::success(bytesOf(duels::duelState(kStarted, {duels::duelPlayer(kSelf, false, 0, 0, 0)}))));
    run("duel:requestCurrentDuelState()");
    ASSERT_TRUE(hear("onCurrentDuelStateLoaded true"));
    // The total falls from 4 to 0. Taking that drop of 4 from the 3 current wins would give -1,
    // hence the stop at 0.
    EXPECT_EQ(eval("duel:getCurrentWins()"), "0");
}

TEST_F(DuelTest, AHistoryOfThirtyKeepsTwentyFour) {
    ASSERT_NE(ownBase(), nullptr);
    std::vector<duels::DuelStateInfo> thirty;
    for (uint32_t i = 0; i < 30; ++i) {
        thirty.push_back(duels::duelState(kFinished, {duels::duelPlayer(kSelf, true, i), duels::duelPlayer("p-9", false)}));
        // The rank carries the position in the answer, so a kept entry can be recognised by it.
        thirty.back().set_rank(i);
    }
    server.setAnswer(kHistory, GameServer::success(duels::duelHistory(thirty)));
    run("duel = StarBaseHelper:getCurrentDuelInfo()\nassert(not duel:isHistoryLoaded())\nduel:requestDuelHistory()");
    ASSERT_TRUE(hear("onDuelHistoryLoaded"));
    EXPECT_EQ(eval("duel:getDuelHistoryNum()"), "24");
    // Rank 23 in the last place shows that the first 24 entries are kept in the order sent, and
    // those ranked 24 to 29 are dropped.
    EXPECT_EQ(eval("duel:getDuelHistory(23):getRank()"), "23");
    // Entry 0 was sent with 0 wins and the own player as winner, so 1 is a single application of
    // the result.
    EXPECT_EQ(eval("duel:getDuelHistory(0):getPlayerWins(0)"), "1") << "each entry's result applied once";
    asserts.take();
    EXPECT_EQ(eval("duel:getDuelHistory(24)"), "nil");
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"index >= 0 && index < mDuelHistory.size()"});

    // A history that fails keeps the old one and logs its line.
    server.setAnswer(kHistory, GameServer::success("\x0a\x01"));
    run("duel:requestDuelHistory()");
    // The request itself succeeds and only its body cannot be parsed. The log line is what the
    // test waits for here.
    EXPECT_THAT(pumpUntilLogged("response is mDuelHistoryHandle"),
                HasSubstr("onEvent(EVENT_GS_REQUEST_FINISHED):error in ParseFromArray(), response is mDuelHistoryHandle."));
    EXPECT_EQ(eval("duel:getDuelHistoryNum()"), "24");
}

// Claiming without a reward on a finished duel clears it, and the clear answer asks for the state again.
TEST_F(DuelTest, AClaimWithoutRewardOnAFinishedDuelClearsIt) {
    ASSERT_NE(ownBase(), nullptr);
    server.setAnswer(kState, GameServer::success(bytesOf(duels::duelState(
                                 kFinished, {duels::duelPlayer(kSelf, true), duels::duelPlayer("p-9", false)}))));
    server.setAnswer(kClear, GameServer::success(""));
    run("duel = StarBaseHelper:getCurrentDuelInfo()\nduel:requestClaimReward()");
    EXPECT_TRUE(requestsTo(kClear).empty()) << "a running duel has nothing to claim or clear";
    run("duel:requestCurrentDuelState()");
    ASSERT_TRUE(hear("onCurrentDuelStateLoaded true"));
    logCapture.start();
    run("duel:requestClaimReward()");
    EXPECT_THAT(logCapture.take(), HasSubstr("Duel state has claimed reward and status finished, clearing it..."));
    // The script asked for the state once, so the second request can only be the one that follows
    // the clear.
    ASSERT_TRUE(pumpUntil([&] { return requestsTo(kState).size() == 2; }));
    // The exact count also covers the earlier claim on the running duel: a clear sent for that one
    // would make it 2.
    ASSERT_EQ(requestsTo(kClear).size(), 1u);
    const auto all = server.requests();
    size_t clearAt = 0, stateAt = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        // Recorded paths start with a slash that the constants lack. Later matches overwrite
        // earlier ones, so stateAt ends on the second state request. Were neither path found, both
        // would stay 0 and the strict comparison below would fail.
        if (all[i].path == std::string("/") + kClear) clearAt = i;
        if (all[i].path == std::string("/") + kState) stateAt = i;
    }
    EXPECT_LT(clearAt, stateAt) << "the state is asked for after the clear";
}

// A won reward is claimed once: the items, the claim sent at once, and the missions told; a second claim is
// refused and tells the missions nothing.
TEST_F(DuelTest, AClaimedRewardCountsForTheMissionsOnlyWhenItWasClaimed) {
    StarBase* base = ownBase();
    ASSERT_NE(base, nullptr);
    auto finished = duels::duelState(kFinished, {duels::duelPlayer(kSelf, true), duels::duelPlayer("p-9", false)});
    auto* reward = finished.mutable_reward();
    reward->set_id(9);
    auto* crystals = reward->add_items();
    crystals->set_reward_visualization_type(game_logic::rewards::GOLD_CHEST);
    crystals->set_item_type(game_logic::rewards::CRYSTALS);
    crystals->set_prize_count(25);
    auto* medals = reward->add_items();
    *medals = *crystals;
    // The copy keeps the visualization type, so only the item type and the count have to change.
    medals->set_item_type(game_logic::rewards::MEDALS);
    medals->set_prize_count(4);
    server.setAnswer(kState, GameServer::success(bytesOf(finished)));
    run("duel = StarBaseHelper:getCurrentDuelInfo()\nduel:requestCurrentDuelState()");
    ASSERT_TRUE(hear("onCurrentDuelStateLoaded"));
    EXPECT_EQ(eval("duel:getCurrentDuelState():getRealReward_Crystals()"), "25");
    EXPECT_EQ(eval("duel:getCurrentDuelState():getRealReward_Medals()"), "4");
    // The reward holds just crystals and medals, so this and the next line show what the getters
    // answer for items it does not contain.
    EXPECT_EQ(eval("duel:getCurrentDuelState():getRealReward_ModuleType()"), "35");
    EXPECT_EQ(eval("duel:getCurrentDuelState():getRealReward_MiniBoostTarget()"), "-1");

    const int32_t before = base->getCrystals();
    // A reference and not a copy, so the checks below read the live counter after each claim.
    // Entry 0 is the one mission that ownBase() adds.
    const gameAPI::Missions::Entry& participate = *base->getMissions().getEntry(0);
    ASSERT_EQ(participate.counter, 0);
    run("duel:requestClaimReward()");
    // Checked before the test pumps again: the items and the mission count do not wait for the
    // server's answer to the claim.
    EXPECT_EQ(base->getCrystals(), before + 25);
    EXPECT_EQ(participate.counter, 1);
    ASSERT_TRUE(pumpUntil([&] {
        // One request can carry several actions, so every action of each request is searched for
        // the claim.
        for (const auto& request : requestsTo(session_test::kOwnerActions))
            for (const auto& action : actionsOf(request))
                if (action.name() == "claim_reward") return true;
        return false;
    })) << "the claim is sent at once";

    // The index in the expected line is the reward id 9 set above, by which the second claim is
    // recognised as a repeat.
    EXPECT_THAT(support::logOf([&] { run("duel:requestClaimReward()"); }),
                HasSubstr("applyReward(index = 9) ERROR already claimed."));
    EXPECT_EQ(participate.counter, 1) << "a refused claim counts for no mission";
    EXPECT_EQ(base->getCrystals(), before + 25);
    EXPECT_TRUE(requestsTo(kClear).empty());
}

TEST_F(DuelTest, FailedAnswersChangeNothingAndMayBeAskedAgain) {
    ASSERT_NE(ownBase(), nullptr);
    server.setAnswer(kState, GameServer::failure(500, "internal", "down"));
    run("duel = StarBaseHelper:getCurrentDuelInfo()\nduel:requestCurrentDuelState()");
    EXPECT_THAT(pumpUntilLogged("response is mDuelStateHandle"),
                HasSubstr("onEvent(EVENT_GS_REQUEST_FINISHED):response isn't completed, response is mDuelStateHandle."));
    EXPECT_EQ(eval("duel:getCurrentDuelStatus()"), "1");
    // No state was ever loaded, so the object exists but is not valid, while the status above
    // still comes from the profile.
    EXPECT_EQ(eval("duel:getCurrentDuelState():isValid()"), "false");
    server.setAnswer(kState, GameServer::success(bytesOf(duels::duelState(kStarted, {duels::duelPlayer(kSelf, false)}))));
    // This only reaches the server if the failed request no longer counts as pending, because a
    // second call during a pending one sends nothing.
    run("duel:requestCurrentDuelState()");
    ASSERT_TRUE(hear("onCurrentDuelStateLoaded true"));
    EXPECT_EQ(eval("duel:getCurrentDuelState():getPlayerName(0)"), "player-0001 name");
}

// Every row and method without a star base, and handles kept past their base, answer neutral values.
TEST_F(DuelTest, RowsWithoutAStarBaseAnswerNeutralValues) {
    EXPECT_EQ(eval("StarBaseHelper:getCurrentDuelInfo()"), "nil");
    // Called on the class tables themselves, with no object behind them; the answer has to be nil
    // and not a script error.
    EXPECT_EQ(eval("DuelInfo:getRank()"), "nil");
    EXPECT_EQ(eval("DuelState:getPlayerName(0)"), "nil");
    ASSERT_NE(ownBase(), nullptr);
    run("held = StarBaseHelper:getCurrentDuelInfo()\nheldState = held:getCurrentDuelState()");
    // Real values before the release show that the handles worked, so the nil answers afterwards
    // come from the base being gone.
    EXPECT_EQ(eval("held:getRank()"), "2");
    EXPECT_EQ(eval("held:isValid()"), "true");
    gameAPI::profile::releaseStarBase();
    EXPECT_EQ(eval("held:getRank()"), "nil");
    EXPECT_EQ(eval("heldState:getStatus()"), "nil");
    // Calls that would send or read something must pass quietly on the stale handles: the chunk
    // runs to its end and no search goes out.
    run("held:requestSearch()\nheldState:getPlayerId(0)");
    EXPECT_TRUE(requestsTo(kSearch).empty());
}

}  // namespace
}  // namespace duel_test
