// The duel tournament against the test game server with the game running in a real script state: the state
// answer and its scoreboard by status, the place for the missions, the reward summaries, the paid skip of the
// countdown and the script notification.

#include <gmock/gmock.h>
#include <lua.hpp>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/network/chat/chat.h"
#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/game_state.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/WarGames/WarGames.h"
#include "sources/gameAPI/logic/WarGames/WarGamesScriptExport.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/resources/resources.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameplay/game/game.h"
#include "tests/sources/tools/lua_support/competitions/duel_rig.h"
#include "tests/support/export_reference.h"

namespace war_games_test {
namespace {

using gameAPI::StarBase;
using gameAPI::WarGames;
using support::GameServer;
using testing::HasSubstr;
using duel_test::kSelf;
namespace duels = duel_test::duels;
namespace builder = duel_test::builder;
namespace rw = game_logic::rewards;

constexpr const char* kState = "proto_gs_api/pvp_duel_tournament/state";
constexpr const char* kSkip = "proto_gs_api/pvp_duel_tournament/skip_countdown";
constexpr int32_t kActive = 3;
constexpr int32_t kCountdown = 4;
constexpr int32_t kFinished = 6;

rw::RewardItem item(rw::RewardItemType type, uint32_t count) {
    rw::RewardItem reward;
    reward.set_reward_visualization_type(rw::GOLD_CHEST);
    reward.set_item_type(type);
    reward.set_prize_count(count);
    return reward;
}

class WarGamesTest : public duel_test::DuelRig {
protected:
    void SetUp() override {
        DuelRig::SetUp();
        luaZev::create(nullptr);
        vary::createQueue(game_queues::kEffectsQueue, game_queues::kEffectsQueueDesc);
        WarGames::resetForTests();
        events.listen({EVENT_STAR_BASE_SCENE_LOADED});
    }
    void TearDown() override {
        game::shutdown();
        pumpUntil([] { return !chat::isConnecting(); });
        chat::shutdown();
        gameAPI::session::stop();
        vary::destroyQueue(game_queues::kEffectsQueue);
        luaZev::destroy();
        DuelRig::TearDown();
    }

    // The own base with the game running on it and a script that counts "onWarGamesLoaded".
    StarBase* runningBase(const builder::ProfileData& answer = builder::sampleOwnBase()) {
        answerOwnBase(answer);
        game::listenForStarBase();
        EXPECT_TRUE(gameAPI::profile::requestOwnStarBase(false));
        if (!pumpUntilSeen(EVENT_STAR_BASE_SCENE_LOADED)) return nullptr;
        EXPECT_TRUE(game_state::isInited());
        run("loaded = 0\nfunction onWarGamesLoaded() loaded = loaded + 1 end\nwar = StarBaseHelper:getWarGames()");
        return gameAPI::profile::getStarBase();
    }

    int32_t loadedCalls() { return std::stoi(eval("loaded")); }

    // Sends a state request answered with the state; true once the scripts were told.
    bool answerState(const gs_protocol::Response& answer) {
        const int32_t before = loadedCalls();
        server.setAnswer(kState, answer);
        run("war:requestCurrentState()");
        return pumpUntil([&] { return loadedCalls() == before + 1; });
    }
    bool answerState(const duels::TournamentPlayerStateInfo& state) {
        return answerState(GameServer::success(state.SerializeAsString()));
    }
};

TEST(WarGamesExports, ClassesRegisterTheReferenceNames) {
    game_export::registerAll();
    EXPECT_EQ(support::registeredMethods<WarGames>(), support::referenceNames("WarGames"));
    EXPECT_EQ(support::registeredMethods<WarGames::AttackInfo>(), support::referenceNames("WarGames_AttackInfo"));
    EXPECT_EQ(support::referenceNames("WarGames").size(), 31u);
    EXPECT_EQ(support::referenceNames("WarGames_AttackInfo").size(), 4u);
}

// The scoreboard by status: none while inactive, the own row alone when started, the answer's rows later.
TEST_F(WarGamesTest, TheScoreboardFollowsTheStatus) {
    ASSERT_NE(runningBase(), nullptr);
    EXPECT_EQ(eval("war:getStatus()"), "6");
    EXPECT_EQ(eval("war:getScoreboardSize()"), "0");
    std::vector<duels::TournamentPlayerScoreboardInfo> five;
    for (int i = 0; i < 5; ++i) five.push_back(duels::scoreboardRow("p-" + std::to_string(i), 10 * i));
    struct Case {
        int32_t protoStatus;
        const char* status;
        const char* size;
        const char* firstId;
    };
    const Case cases[] = {
        {1, "0", "0", "nil"},
        {2, "1", "1", kSelf},
        {kActive, "2", "5", "p-0"},
        {5, "4", "5", "p-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protoStatus);
        ASSERT_TRUE(answerState(duels::tournamentState(c.protoStatus, kSelf, five)));
        EXPECT_EQ(eval("war:getStatus()"), c.status);
        EXPECT_EQ(eval("war:getScoreboardSize()"), c.size);
        EXPECT_EQ(eval("war:getPlayerId(0)"), c.firstId);
    }
    // The started tournament's own row: reward type 0, empty attacks, the own gold nick.
    ASSERT_TRUE(answerState(duels::tournamentState(2, kSelf, five)));
    EXPECT_EQ(eval("war:getPlayerName(0)"), "player-0001 name");
    EXPECT_EQ(eval("war:getPlayerRewardType(0)"), "0");
    EXPECT_EQ(eval("war:getPlayerBestAttack(0):getDestroyPercent()"), "0");
    EXPECT_EQ(eval("war:getPlayerLastAttack(0):getMatchId()"), "");
    EXPECT_EQ(eval("war:getPlayerGoldNick(0)"), "true");

    // Rows with their attacks; indexes outside the scoreboard answer nil, 0 or false.
    ASSERT_TRUE(answerState(duels::tournamentState(kActive, kSelf, five)));
    EXPECT_EQ(eval("war:getPlayerBestAttack(4):getDestroyPercent()"), "40");
    EXPECT_EQ(eval("war:getPlayerBestAttack(4):getDestroyDuration()"), "90");
    EXPECT_EQ(eval("war:getPlayerLastAttack(3):getMatchId()"), "last-p-3");
    EXPECT_EQ(eval("war:getPlayerRewardType(1)"), "1");
    for (const char* call : {"war:getPlayerId(5)", "war:getPlayerName(-1)", "war:getPlayerBestAttack(5)",
                             "war:getPlayerCorporationName(99)"})
        EXPECT_EQ(eval(call), "nil") << call;
    EXPECT_EQ(eval("war:getPlayerRewardType(5)"), "0");
    EXPECT_EQ(eval("war:getPlayerIsAttacking(-2147483648)"), "false");
    EXPECT_EQ(eval("war:getPlayerGoldNick(2147483647)"), "false");

    // An attack kept by a script ends with the scoreboard it came from.
    run("kept = war:getPlayerBestAttack(0)");
    ASSERT_TRUE(answerState(duels::tournamentState(kActive, kSelf, {})));
    EXPECT_EQ(eval("kept:getDestroyPercent()"), "nil");
}

// A finished tournament reports the player's place to the missions: the last row with the own id, or the
// largest int when the player is not on the scoreboard.
TEST_F(WarGamesTest, AFinishedTournamentReportsThePlaceToTheMissions) {
    builder::ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addAllUnlocks(answer.mutable_player_info());
    for (int32_t level : {1, 2}) {
        auto* entry = answer.add_missions();
        entry->set_level(static_cast<game_logic::missions::MissionLevelType>(level));
        entry->set_reward(5);
        auto* mission = entry->mutable_mission();
        mission->set_mission_type(game_logic::missions::MissionType(gameAPI::Missions::dmWarGamesPositionUpperOrEqual));
        mission->set_counter(0);
        mission->set_required_count(10);
        mission->set_optional_target(level == 1 ? 3 : INT32_MAX);
    }
    StarBase* base = runningBase(answer);
    ASSERT_NE(base, nullptr);
    gameAPI::Missions& missions = base->getMissions();
    ASSERT_TRUE(missions.isValid());
    struct Case {
        int32_t protoStatus;
        std::vector<std::string> ids;
        int32_t placeThreeOrBetter;  // counters after the answer
        int32_t anyPlace;
    };
    const Case cases[] = {
        {kFinished, {"p-1", "p-2", kSelf, "p-4"}, 1, 1},
        {kFinished, {"p-1", "p-2"}, 1, 2},
        {kFinished, {kSelf, "p-2", "p-3", kSelf}, 1, 3},
        {kActive, {kSelf}, 1, 3},
        {kFinished, {kSelf}, 2, 4},
    };
    for (const Case& c : cases) {
        std::vector<duels::TournamentPlayerScoreboardInfo> rows;
        for (const std::string& id : c.ids) rows.push_back(duels::scoreboardRow(id));
        ASSERT_TRUE(answerState(duels::tournamentState(c.protoStatus, kSelf, rows)));
        EXPECT_EQ(missions.getEntry(0)->counter, c.placeThreeOrBetter);
        EXPECT_EQ(missions.getEntry(1)->counter, c.anyPlace);
    }
}

// The reward summaries: titan, energy, medals and modules in order, at most three.
TEST_F(WarGamesTest, FiveRewardItemsGiveThreeSummaries) {
    StarBase* base = runningBase();
    ASSERT_NE(base, nullptr);
    auto state = duels::tournamentState(kFinished, kSelf, {duels::scoreboardRow(kSelf)});
    auto* reward = state.mutable_reward();
    reward->set_id(77);
    *reward->add_items() = item(rw::TITAN, 500);
    *reward->add_items() = item(rw::CRYSTALS, 10);
    auto* module = reward->add_items();
    *module = item(rw::MODULE, 0);
    module->mutable_module()->set_module_type(game_logic::modules::gatling);
    module->mutable_module()->set_tier_type(game_logic::modules::legendary);
    module->mutable_module()->set_level(4);
    *reward->add_items() = item(rw::ENERGY, 300);
    *reward->add_items() = item(rw::MEDALS, 5);
    state.mutable_last_attack()->set_destroy_percent(66);
    state.mutable_last_attack()->set_destroy_duration(120);
    ASSERT_TRUE(answerState(state));
    EXPECT_EQ(eval("war:getRewardsCount()"), "3");
    EXPECT_EQ(eval("war:getRewardName(0) .. war:getRewardCount(0) .. war:getRewardTier(0)"), "titan5000");
    EXPECT_EQ(eval("war:getRewardName(1) .. war:getRewardCount(1) .. war:getRewardTier(1)"), "module12");
    EXPECT_EQ(eval("war:getRewardName(2) .. war:getRewardCount(2) .. war:getRewardTier(2)"), "energy3000");
    EXPECT_EQ(eval("war:getRewardName(3)"), "nil");
    EXPECT_EQ(eval("war:getRewardCount(-1)"), "0");
    EXPECT_EQ(asserts.take(), (std::vector<std::string>{"index < mNumElems", "index < mNumElems"}));
    EXPECT_EQ(eval("war:getLastPercent() .. ' ' .. war:getLastDuration()"), "66 120");

    // The claim gives the items once; a second claim only logs.
    const int32_t crystals = base->getCrystals();
    run("war:requestClaimReward()");
    EXPECT_EQ(base->getCrystals(), crystals + 10);
    EXPECT_THAT(support::logOf([&] { run("war:requestClaimReward()"); }),
                HasSubstr("applyReward(index = 77) ERROR already claimed."));
    EXPECT_EQ(base->getCrystals(), crystals + 10);

    // The next answer without a reward or an attack empties both.
    ASSERT_TRUE(answerState(duels::tournamentState(kActive, kSelf, {})));
    EXPECT_EQ(eval("war:getRewardsCount()"), "0");
    EXPECT_EQ(eval("war:getLastPercent()"), "0");

    // The show-in-HUD flag stays until it is set back.
    EXPECT_EQ(eval("war:isNeedShowInHUD()"), "false");
    run("war:setNeedShowInHUD(true)");
    EXPECT_EQ(eval("war:isNeedShowInHUD() and war:isNeedShowInHUD()"), "true");
    run("war:setNeedShowInHUD(false)");
    EXPECT_EQ(eval("war:isNeedShowInHUD()"), "false");
}

// The skip price: an event's own price, else the remaining time's crystals over the coefficient, at least 1.
TEST_F(WarGamesTest, TheSkipPriceFollowsTheRemainingTime) {
    ASSERT_NE(runningBase(), nullptr);
    // The remaining seconds whose crystal price is the cost, with a few seconds of margin on either side.
    auto secondsCosting = [](int32_t cost) {
        for (int32_t s = 60; s < 7 * 86400; ++s)
            if (gameAPI::resources::getNumCrystalsForTime(s - 5) == cost &&
                gameAPI::resources::getNumCrystalsForTime(s + 5) == cost)
                return s;
        return -1;
    };
    struct Case {
        const char* name;
        int32_t cost;  // crystals of the remaining time; -1: none
        bool event;
        uint32_t crystalsReward;
        uint32_t eventPrice;
        const char* price;
    };
    const Case cases[] = {
        {"35 crystals of time", 35, false, 0, 0, "3"},
        {"15 crystals of time", 15, false, 0, 0, "1"},
        {"the countdown is over", -1, false, 0, 0, "1"},
        {"an event with a crystal reward and price 0", 35, true, 50, 0, "0"},
        {"an event with a crystal reward", 35, true, 50, 12, "12"},
        {"an event without a crystal reward", 35, true, 0, 12, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = duels::tournamentState(kCountdown, kSelf, {duels::scoreboardRow(kSelf)});
        const int64_t now = game_tools::getServerTime();
        const int32_t remaining = c.cost < 0 ? -100 : secondsCosting(c.cost);
        ASSERT_NE(remaining, -1);
        state.set_countdown_timestamp(static_cast<uint32_t>(now + remaining));
        state.set_is_event(c.event);
        state.set_crystals_reward(c.crystalsReward);
        state.set_event_skip_price(c.eventPrice);
        ASSERT_TRUE(answerState(state));
        EXPECT_EQ(eval("war:getCrystalsNumForFinishCountdown()"), c.price);
    }
}

// The skip is sent and paid only in the countdown with enough crystals; a failed skip gives the price back.
TEST_F(WarGamesTest, TheSkipIsPaidOnlyWhenSentAndGivenBackWhenItFails) {
    StarBase* base = runningBase();
    ASSERT_NE(base, nullptr);
    const int32_t crystals = base->getCrystals();
    auto countdown = duels::tournamentState(kCountdown, kSelf, {duels::scoreboardRow(kSelf)});
    countdown.set_is_event(true);
    countdown.set_crystals_reward(50);
    countdown.set_event_skip_price(40);

    // Refused: another status, or too few crystals. Nothing is sent or spent.
    ASSERT_TRUE(answerState(duels::tournamentState(kActive, kSelf, {duels::scoreboardRow(kSelf)})));
    run("war:requestSkipCountdown()");
    auto expensive = countdown;
    expensive.set_event_skip_price(static_cast<uint32_t>(crystals) + 1);
    ASSERT_TRUE(answerState(expensive));
    run("war:requestSkipCountdown()");
    const std::string refusal = "!\"Can't skip countdown. Status not 'wgsCountdown' or not enough crystals.\"";
    EXPECT_EQ(asserts.take(), (std::vector<std::string>{refusal, refusal}));
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(requestsTo(kSkip).empty());
    EXPECT_EQ(base->getCrystals(), crystals);

    // Sent once while pending, paid once; the failed answer gives the price back.
    ASSERT_TRUE(answerState(countdown));
    server.setAnswer(kSkip, GameServer::failure(500, "internal", "down"));
    run("war:requestSkipCountdown()\nwar:requestSkipCountdown()");
    EXPECT_EQ(base->getCrystals(), crystals - 40);
    ASSERT_TRUE(pumpUntil([&] { return base->getCrystals() == crystals; }));
    EXPECT_EQ(requestsTo(kSkip).size(), 1u);

    // A skip that succeeds keeps the price spent.
    server.setAnswer(kSkip, GameServer::success(""));
    run("war:requestSkipCountdown()");
    ASSERT_TRUE(pumpUntil([&] { return requestsTo(kSkip).size() == 2; }));
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(base->getCrystals(), crystals - 40);
    EXPECT_EQ(requestsTo(kSkip)[1].envelope.args_size(), 0);
}

// Every state answer tells the scripts: also a failed or unparsable one, which keeps the state.
TEST_F(WarGamesTest, TheScriptsAreToldAfterEveryStateAnswer) {
    ASSERT_NE(runningBase(), nullptr);
    ASSERT_TRUE(answerState(duels::tournamentState(kActive, kSelf, {duels::scoreboardRow(kSelf)})));
    ASSERT_TRUE(answerState(GameServer::failure(500, "internal", "down")));
    EXPECT_EQ(eval("war:getStatus()"), "2");
    logCapture.start();
    ASSERT_TRUE(answerState(GameServer::success("\x2a\x02\x0a\x00")));
    EXPECT_THAT(logCapture.take(),
                HasSubstr("onEvent(EVENT_GS_REQUEST_FINISHED):error in ParseFromArray(), response is mStateHandle."));
    EXPECT_EQ(eval("war:getScoreboardSize()"), "1");
    server.setBehaviour(kState, support::Behaviour::http500);
    ASSERT_TRUE(answerState(duels::tournamentState(kFinished, kSelf, {})));
    EXPECT_EQ(eval("war:getStatus()"), "2");
    EXPECT_EQ(requestsTo(kState).size(), 4u);
}

// Rows without a star base, and a tournament kept past its base, answer neutral values.
TEST_F(WarGamesTest, RowsWithoutAStarBaseAnswerNeutralValues) {
    EXPECT_EQ(eval("StarBaseHelper:getWarGames()"), "nil");
    EXPECT_EQ(eval("StarBaseHelper:isWarGamesUnlocked()"), "false");
    EXPECT_EQ(eval("WarGames:getStatus()"), "nil");
    EXPECT_EQ(eval("WarGames_AttackInfo:getMatchId()"), "nil");
    ASSERT_NE(runningBase(), nullptr);
    ASSERT_TRUE(answerState(duels::tournamentState(kActive, kSelf, {duels::scoreboardRow(kSelf, 50)})));
    run("attack = war:getPlayerBestAttack(0)");
    EXPECT_EQ(eval("attack:getDestroyPercent()"), "50");
    game::shutdown();
    gameAPI::profile::releaseStarBase();
    EXPECT_EQ(eval("war:getStatus()"), "nil");
    EXPECT_EQ(eval("attack:getDestroyPercent()"), "nil");
    run("war:requestCurrentState()\nwar:requestSkipCountdown()\nwar:setNeedShowInHUD(true)");
    EXPECT_EQ(eval("StarBaseHelper:getWarGames()"), "nil");
}

}  // namespace
}  // namespace war_games_test
