// The daily-reward cycle: loading days and their rewards, taking a day with what it gives, the countdown to the
// next day, and from a real script state against the test game server: a day waiting for its building and a
// new cycle after the last day, a broken answer that keeps the cycle, and days whose grant's call ends the base
// or reports the building again.

#include <lua.hpp>

#include <optional>

#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameAPI/logic/DailyRewards/DailyRewards.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "tests/sources/gameAPI/logic/claim_ending_rig.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/model_scripts/model_interface.h"
#include "tests/support/profile_builder/meta_answers.h"

namespace star_base_test {
namespace {

using gameAPI::DailyRewards;
using game_logic::daily_rewards::DailyReward;
using Strings = std::vector<std::string>;

// The reset time lies 100 seconds after the server's start time, which is where the remaining 100
// seconds in the load test come from.
ProfileData ownAnswer() {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addAllUnlocks(answer.mutable_player_info());
    answer.set_reset_rewards_time(static_cast<uint32_t>(kServerStart + 100));
    return answer;
}

// The taken field is set only for a taken day; otherwise it stays absent, as it may be in an
// answer.
DailyReward* addDay(ProfileData& answer, bool available, bool taken) {
    DailyReward* day = answer.add_daily_rewards();
    day->set_available(available);
    if (taken) day->set_taken(true);
    return day;
}

using DailyRewardsTest = StarBaseTest;

// Feeds the loader more than it keeps: 31 days for 30 places, and on day 0 five resources and a
// unit production for three. The extra entries are dropped and the rest of the cycle stays usable.
TEST_F(DailyRewardsTest, LoadKeepsThirtyDaysOfThreeRewards) {
    ProfileData answer = ownAnswer();
    for (int i = 0; i < 31; ++i) addDay(answer, true, false);
    for (int i = 0; i < 5; ++i) {
        auto* resources = answer.mutable_daily_rewards(0)->add_resources_rewards();
        resources->set_resources_type(game_logic::resources::TITAN);
        // Percents 10 to 14 mark the order, so the 12 at index 2 below shows that the first three
        // were kept.
        resources->set_percent(10 + i);
    }
    answer.mutable_daily_rewards(0)->set_unit_production_accelerate(1);
    // This day is available and taken at once, and taken wins. Day 2 says it is not available and
    // day 3 says nothing, which counts as the same.
    answer.mutable_daily_rewards(1)->set_taken(true);
    answer.mutable_daily_rewards(2)->set_available(false);
    answer.mutable_daily_rewards(3)->clear_available();
    // Index 30 was valid for the 31 days sent but is past the 30 that are kept, so no day is
    // marked and getCurrentDay falls back to 0.
    answer.set_daily_reward_index(30);
    DailyRewards& rewards = load(answer)->getDailyRewards();

    // The whole load raises one assertion, although several entries are dropped.
    EXPECT_EQ(asserts.take(), (Texts{"canAdd()"}));
    ASSERT_TRUE(rewards.isValid());
    EXPECT_EQ(rewards.getDaysCount(), 30u);
    EXPECT_EQ(rewards.getDay(0)->rewards.size(), 3u) << "five resources: three kept, nothing else fits";
    EXPECT_EQ(rewards.getDay(0)->rewards[2].percent, 12);
    const int32_t states[] = {DailyRewards::dsCanTake, DailyRewards::dsTaken, DailyRewards::dsNotAvailable,
                              DailyRewards::dsNotAvailable};
    for (uint32_t day = 0; day < 4; ++day) EXPECT_EQ(rewards.getDay(day)->state, states[day]) << day;
    for (uint32_t day = 0; day < 30; ++day) EXPECT_FALSE(rewards.getDay(day)->isCurrent) << "the index is past the days";
    EXPECT_EQ(rewards.getCurrentDay(), 0);
    EXPECT_EQ(rewards.getUpdateTableRemainingTime(), 100);

    // A current index on a day that cannot be taken marks none; no days at all is no cycle.
    gameAPI::profile::releaseStarBase();
    // Back to 30 days, so that this load raises no assertion and the final check of the list can
    // expect it to be empty.
    answer.mutable_daily_rewards()->RemoveLast();
    answer.set_daily_reward_index(2);
    EXPECT_FALSE(load(answer)->getDailyRewards().getDay(2)->isCurrent);
    gameAPI::profile::releaseStarBase();
    answer.clear_daily_rewards();
    EXPECT_FALSE(load(answer)->getDailyRewards().isValid());
    EXPECT_TRUE(asserts.take().empty());
}

}  // namespace
}  // namespace star_base_test

namespace daily_rewards_server_test {
namespace {

using gameAPI::Building;
using gameAPI::DailyRewards;
using gameAPI::StarBase;
using game_logic::daily_rewards::DailyReward;
using support::GameServer;
using Strings = std::vector<std::string>;
namespace builder = support::profile_builder;

constexpr uint32_t kEndOfDay = 2000000000u;

DailyReward* addDay(builder::ProfileData& answer, bool available) {
    DailyReward* day = answer.add_daily_rewards();
    day->set_available(available);
    return day;
}

constexpr const char* kUpdateDailyRewards = "proto_gs_api/star_base/owner/update_daily_rewards";

// Runs the cycle in a real session: requests go to the test game server, and answers arrive while
// frames are pumped. Scripts and C++ work on the same base.
class DailyRewardsServerTest : public session_test::SessionRig {
protected:
    // The session starts and the classes are registered before the handler table is made.
    void SetUp() override {
        SessionRig::SetUp();
        gameAPI::session::start();
        support::registerModelInterface();
        scripts.emplace();
        events.listen({EVENT_STAR_BASE_READY});
    }
    void TearDown() override {
        // The script state goes first, while the session it was made in still exists.
        scripts.reset();
        SessionRig::TearDown();
    }
    // Runs a chunk and returns the value on top of the stack as text. A chunk has to return a
    // value, as one slot is read and popped. Globals such as rewards stay in the state for later
    // chunks.
    std::string run(const std::string& code) {
        lua_State* L = luaZev::getLuaState();
        if (luaL_dostring(L, code.c_str()) != 0) {
            // The text is copied before the pop, because Lua may free the string once it is off
            // the stack.
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        // lua_tostring gives null for booleans and tables, which would read as "?" here. That is
        // why the chunks below wrap such values in tostring.
        std::string result = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return result;
    }
    // Counts the requests for a new cycle, so a test can tell one request from a repeated one.
    size_t asked() const { return requestsTo(kUpdateDailyRewards).size(); }
    // The user actions the server received, as "name int-args...".
    Strings sentActions() const {
        // Joins the actions of several requests into one list in the order received, so a test
        // need not know how they were grouped.
        Strings sent;
        for (const auto& request : requestsTo(session_test::kOwnerActions))
            for (const auto& action : actionsOf(request)) {
                std::string line = action.name();
                for (const auto& arg : action.args()) line += " " + std::to_string(arg.int_value());
                sent.push_back(line);
            }
        return sent;
    }
    builder::ProfileData ownAnswer() const {
        builder::ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        builder::addAllUnlocks(answer.mutable_player_info());
        answer.set_reset_rewards_time(kEndOfDay);
        return answer;
    }
    // The script state with a handler table, made after the game's classes are registered.
    std::optional<star_base_test::ScriptHandler> scripts;

    // Two days: the first taken, the last current and waiting for a new titan mine.
    DailyRewards& lastDayBase() {
        // The build reward uses the server's number for the building type, hence wireType. The
        // returned reference belongs to the base and ends with it.
        builder::ProfileData answer = ownAnswer();
        answer.add_daily_rewards()->set_taken(true);
        auto* last = answer.add_daily_rewards();
        last->set_available(true);
        last->set_crystals(40);
        last->add_build_rewards()->set_build_type(
            game_logic::builds::BuildType(builder::wireType(gameAPI::Building::btTitanMine)));
        answer.set_daily_reward_index(1);
        gameAPI::StarBase* base = enterOwnBase(answer);
        EXPECT_NE(base, nullptr);
        return base->getDailyRewards();
    }
};

// Claiming a day with a building reward gives nothing yet; it moves the day to state 2, waiting.
// The matching building then moves it to state 1, taken, and pays the 40 crystals. As this was the
// last day, a new cycle is requested.
TEST_F(DailyRewardsServerTest, ABuildingDayWaitsAndTheLastDayAsksForANewCycle) {
    // The answer is set before the day can finish, since finishing it sends the request.
    server.setAnswer(kUpdateDailyRewards,
                     GameServer::success(support::meta_answers::dailyRewardsAnswer(kEndOfDay).SerializeAsString()));
    DailyRewards& rewards = lastDayBase();
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    const int32_t crystals = base->getCrystals();
    EXPECT_EQ(run("rewards = DailyRewardsHelper:getDailyRewardsHelper()\n"
                  "rewards:claimReward(1)\n"
                  "return rewards:getDayState(1) .. ' ' .. rewards:getBuildingType(1, 0)"),
              "2 " + std::to_string(gameAPI::Building::btTitanMine));
    // A building of another type leaves the day waiting.
    EXPECT_EQ(run("rewards:onBuildBuilding(" + std::to_string(gameAPI::Building::btTitanStorage) +
                  ")\nreturn rewards:getDayState(1)"),
              "2");
    EXPECT_EQ(base->getCrystals(), crystals) << "nothing given before the building";
    EXPECT_EQ(run("rewards:onBuildBuilding(" + std::to_string(gameAPI::Building::btTitanMine) +
                  ")\nreturn rewards:getDayState(1)"),
              "1");
    EXPECT_EQ(base->getCrystals(), crystals + 40);
    // The old cycle has two days and the answer seven, so the count shows when the new one has
    // replaced it. That takes frames, hence the pumping.
    ASSERT_TRUE(pumpUntil([&] { return rewards.getDaysCount() == 7; })) << "the new cycle";
    EXPECT_EQ(asked(), 1u);
    EXPECT_EQ(run("return rewards:getCurrentDay() .. ' ' .. tostring(rewards:checkCanTakeCurrentDay())"), "0 true");
    for (const auto& request : server.requests())
        for (const auto& action : actionsOf(request))
            EXPECT_NE(action.name(), "claim_daily_reward") << "a building day is not claimed by action";

    // Bad indexes answer their fallbacks; a handle outlives its base as nil.
    EXPECT_EQ(run("return rewards:getDayState(99) .. ' ' .. rewards:getPowerUpType(0, 5) .. ' ' .. "
                  "rewards:getResourceType(0, 5) .. ' ' .. rewards:getPowerUpTarget(0, 5)"),
              "3 7 2 -1");
    // Four reads with bad indexes raise four assertions, one for each call.
    EXPECT_EQ(asserts.take(), (Texts{"false", "false", "false", "false"}));
    // The script still holds its handle when the base goes. Both the handle and a fresh request
    // for the helper must then answer nil.
    gameAPI::profile::releaseStarBase();
    EXPECT_EQ(run("return tostring(rewards:getDaysCount()) .. ' ' .. tostring(DailyRewardsHelper:getDailyRewardsHelper())"),
              "nil nil");
}

// A new cycle that cannot be read must not wipe the old one: the two days stay, with the last one
// taken.
TEST_F(DailyRewardsServerTest, ABrokenAnswerKeepsTheCycle) {
    const std::string whole = support::meta_answers::dailyRewardsAnswer(kEndOfDay).SerializeAsString();
    // Without its last byte the message ends inside a field, so protobuf cannot parse it, while
    // the server still reports success.
    server.setAnswer(kUpdateDailyRewards, GameServer::success(whole.substr(0, whole.size() - 1)));
    DailyRewards& rewards = lastDayBase();
    logCapture.start();
    // The claim comes first, because a building finishes a day only once that day is waiting for
    // it.
    rewards.claimReward(1);
    rewards.onBuildBuilding(gameAPI::Building::btTitanMine);
    // Waits until the request was received and no transfer is open. The ten frames after it leave
    // time for the answer to be handled and for a second request to show up.
    ASSERT_TRUE(pumpUntil([&] { return asked() == 1 && zev_curl::getNumActiveHandles() == 0; }));
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_NE(logCapture.take().find("the daily rewards answer can't be parsed, the cycle is kept"),
              std::string::npos);
    EXPECT_EQ(asked(), 1u);
    EXPECT_TRUE(rewards.isValid());
    EXPECT_EQ(rewards.getDaysCount(), 2u);
    EXPECT_EQ(rewards.getDay(1)->state, DailyRewards::dsTaken);
}

// Claims a day with six kinds of gifts and checks each on the base, then runs the countdown until
// the next day opens.
TEST_F(DailyRewardsServerTest, TakingADayGivesItsRewards) {
    // An odd capacity shows the rounding: 50 percent of 1,001 is 500.5, and 500 is given.
    star_base_test::setLevelValue(ctMining, Building::getTypeName(Building::btHeadquarters), 1, "capacity", 1001);
    builder::ProfileData answer = ownAnswer();
    DailyReward* first = addDay(answer, true);
    auto* titan = first->add_resources_rewards();
    titan->set_resources_type(game_logic::resources::TITAN);
    titan->set_percent(50);
    first->set_mini_boost_type(5);
    first->set_unit_production_accelerate(1);
    first->set_crystals(10);
    first->set_antimatter(3);
    // These 2 crystals add to the day's own 10, which makes the 12 expected below. All six gifts
    // are given, so not all of them use one of a day's three reward places.
    first->mutable_advisor_reward()->set_crystals(2);
    // The second day is not available at first. It opens when the countdown ends, as the end of
    // the test checks.
    addDay(answer, false);
    StarBase* base = enterOwnBase(answer);
    ASSERT_NE(base, nullptr);
    base->setListener(scripts->makeListener());
    DailyRewards& rewards = base->getDailyRewards();
    ASSERT_EQ(base->getResourceCapacity(gameAPI::resources::rtTitan), 1001);
    const int32_t titanBefore = base->getResource(gameAPI::resources::rtTitan);
    const int32_t crystals = base->getCrystals();
    const int32_t antimatter = base->getAntimatter();
    const int32_t freeProductions = base->getPlayerInfo().getForceUnitCounter();
    // Drops what was heard while the test was being set up.
    scripts->take();

    ASSERT_TRUE(rewards.checkCanTakeCurrentDay());
    // The first call pays. The second finds the day taken and the third names a day past the two,
    // so both are refused with an assertion and the amounts below count one claim.
    rewards.claimReward(0);
    rewards.claimReward(0);
    rewards.claimReward(7);
    EXPECT_EQ(asserts.take(), (Texts{"false", "false"})) << "taken once";
    EXPECT_EQ(rewards.getDay(0)->state, DailyRewards::dsTaken);
    EXPECT_EQ(base->getResource(gameAPI::resources::rtTitan) - titanBefore, 500) << "50 % of 1,001";
    EXPECT_EQ(base->getCrystals(), crystals + 12);
    EXPECT_EQ(base->getAntimatter(), antimatter + 3);
    EXPECT_EQ(base->getPlayerInfo().getForceUnitCounter(), freeProductions + 1);
    EXPECT_NE(base->getMiniBoosts().findBoost(gameAPI::MiniBoost::makeKey(gameAPI::MiniBoost::mbpResourceProduce, 0)),
              nullptr);
    // Claiming starts a fresh countdown of 22 hours, replacing the reset time from the answer.
    EXPECT_EQ(rewards.getUpdateTableRemainingTime(), 22 * 3600);
    ASSERT_TRUE(pumpUntil([&] { return sentActions() == Strings{"claim_daily_reward 0"}; }));
    const Strings heard = scripts->take();
    ASSERT_FALSE(heard.empty());
    // The scripts hear that the day is reached after the calls caused by its gifts, so this line
    // is the last.
    EXPECT_EQ(heard.back(), "onDailyRewardsDayReached 0");

    // The countdown ends: the next day becomes current and can be taken.
    for (int second = 0; second < 22 * 3600; ++second) rewards.update(1.0f);
    EXPECT_EQ(rewards.getCurrentDay(), 1);
    EXPECT_TRUE(rewards.getDay(1)->isCurrent);
    EXPECT_FALSE(rewards.getDay(0)->isCurrent);
    EXPECT_TRUE(rewards.checkCanTakeCurrentDay());
    // The end of the countdown sends one action of its own, after the claim's.
    ASSERT_TRUE(pumpUntil([&] { return sentActions().size() == 2; }));
    EXPECT_EQ(sentActions()[1], "update_daily_rewards");
    // The time-is-up call comes once for the whole countdown of 79,200 steps.
    EXPECT_EQ(scripts->take(), (Strings{"onDailyRewardsTimeIsUp"}));
}

}  // namespace
}  // namespace daily_rewards_server_test

namespace claim_ending_test {
namespace {

using gameAPI::Building;

using DailyRewardsEndingTest = ClaimEndingTest;

constexpr uint32_t kEndOfDay = 2000000000u;
// With its leading slash, the form in which the list from sentAfterClaim names a request.
constexpr const char* kModules = "/proto_gs_api/star_base/owner/player_modules";
constexpr const char* kNewCycle = "/proto_gs_api/star_base/owner/update_daily_rewards";

// A first day of crystals, antimatter, a module and a mini boost, current, before a second one.
void richDay(builder::ProfileData& answer) {
    auto* day = answer.add_daily_rewards();
    day->set_available(true);
    day->set_crystals(10);
    day->set_antimatter(3);
    day->add_module_rewards()->set_tier_type(game_logic::modules::TierType(1));
    day->set_mini_boost_type(5);
    // An empty second day keeps the first from being the last, so claiming it does not ask for a
    // new cycle.
    answer.add_daily_rewards();
    answer.set_daily_reward_index(0);
    answer.set_reset_rewards_time(kEndOfDay);
}

// The crystals are the first gift, and their script call may end the base. Then the antimatter,
// the module, the mini boost, the claim action and the day-reached call must all stay away.
// Targets that keep the base alive expect each of them.
TEST_F(DailyRewardsEndingTest, ADayWhoseBaseEndsAtItsCrystalsGivesAndClaimsNothingMore) {
    for (const std::string& target : kTargets) {
        SCOPED_TRACE(target);
        StarBase* base = enterEndingAt("onCrystalsChange", target, richDay);
        ASSERT_NE(base, nullptr);
        // The claim may end the base, so the value to compare with is read before it.
        const int32_t antimatter = base->getAntimatter();
        base->getDailyRewards().claimReward(0);
        const bool ended = endsTheBase(target);
        EXPECT_EQ(base->getAntimatter(), antimatter + (ended ? 0 : 3)) << "read before the sweep";
        // The ended base is still read here, so it has to stay in memory until the later sweep.
        EXPECT_EQ(base->getMiniBoosts().getCount(), ended ? 0 : 1);
        const Strings sent = sentAfterClaim();
        EXPECT_EQ(has(sent, "claim_daily_reward"), !ended);
        EXPECT_EQ(has(sent, kModules), !ended) << "the module's reload";
        EXPECT_EQ(ending_script::count(heardLines, "onDailyRewardsDayReached"), ended ? 0 : 1);
        EXPECT_TRUE(asserts.take().empty());
        leaveBases();
    }
}

// The last day waits for a titan mine; a quest wants one too. The mine's first level completes the quest, whose
// call ends the base before the day hears of the mine.
void lastDayAndQuestForAMine(builder::ProfileData& answer) {
    // The quest asks for one build of the same type the day waits for, so a single report of a
    // finished mine concerns both.
    star_base_test::setDocument(ctQuests, "<key>main</key><array><dict><key>name</key><string>mine</string>"
                                          "<key>action</key><string>build</string><key>target</key><string>" +
                                              std::string(Building::getTypeName(Building::btTitanMine)) +
                                              "</string><key>amount</key><integer>1</integer></dict></array>");
    auto* quest = answer.add_quests();
    quest->set_name("mine");
    quest->set_group("main");
    answer.add_daily_rewards()->set_taken(true);
    auto* last = answer.add_daily_rewards();
    last->set_available(true);
    last->set_crystals(40);
    last->add_build_rewards()->set_build_type(
        game_logic::builds::BuildType(builder::wireType(Building::btTitanMine)));
    answer.set_daily_reward_index(1);
    answer.set_reset_rewards_time(kEndOfDay);
    // The mine is part of the loaded base; the test reports its first level as completed itself.
    builder::addBuild(answer, Building::btTitanMine, 30, 1, 70, 10);
}

// One report reaches the quest first and the day second. If the quest's call ends the base in
// between, the day must neither pay its 40 crystals nor request a new cycle.
TEST_F(DailyRewardsEndingTest, AMineReportedAfterItsQuestEndedTheBaseGivesTheDayNothing) {
    // The server's answers are keyed without the leading slash, while the sent list keeps it, so
    // the first character is cut off here.
    server.setAnswer(std::string(kNewCycle).substr(1),
                     support::GameServer::success(support::meta_answers::dailyRewardsAnswer(kEndOfDay).SerializeAsString()));
    for (const std::string& target : kTargets) {
        SCOPED_TRACE(target);
        StarBase* base = enterEndingAt("onQuestCompleted", target, lastDayAndQuestForAMine);
        ASSERT_NE(base, nullptr);
        // Puts the day into its waiting state. It pays nothing yet, so the balance read next is
        // still the one from before the gift.
        base->getDailyRewards().claimReward(1);
        const int32_t crystals = base->getCrystals();
        // Goes through the base, not directly to the daily rewards, because the order of quest and
        // day is what is tested.
        base->onBuildingLevelCompleted(Building::btTitanMine, 1);
        const bool ended = endsTheBase(target);
        EXPECT_EQ(base->getCrystals(), crystals + (ended ? 0 : 40)) << "read before the sweep";
        EXPECT_EQ(has(sentAfterClaim(), kNewCycle), !ended) << "the new cycle is asked for the live base only";
        EXPECT_TRUE(asserts.take().empty());
        leaveBases();
    }
}

// The mine is reported again from inside the day's own crystals call. The day must already count
// as taken by then, or the inner report would pay a second 40 and make it 80.
TEST_F(DailyRewardsEndingTest, ABuildingTheScriptsReportAgainFromTheDaysCrystalsGivesTheDayOnce) {
    StarBase* base = enterFresh([](builder::ProfileData& answer) {
        auto* day = answer.add_daily_rewards();
        day->set_available(true);
        day->set_crystals(40);
        day->add_build_rewards()->set_build_type(
            game_logic::builds::BuildType(builder::wireType(Building::btTitanMine)));
        // A second day follows, so finishing the first does not ask the server for a new cycle.
        answer.add_daily_rewards();
        answer.set_daily_reward_index(0);
        answer.set_reset_rewards_time(kEndOfDay);
    });
    ASSERT_NE(base, nullptr);
    const std::string mine = std::to_string(Building::btTitanMine);
    // Set to run once, so the script's report cannot keep calling itself if the crystals were
    // given again.
    runOnceAt("onCrystalsChange", "DailyRewardsHelper:getDailyRewardsHelper():onBuildBuilding(" + mine + ")");
    const int32_t crystals = base->getCrystals();
    base->getDailyRewards().claimReward(0);
    // This report pays the day, and the script's report runs inside it.
    base->getDailyRewards().onBuildBuilding(Building::btTitanMine);
    EXPECT_EQ(base->getCrystals(), crystals + 40);
    EXPECT_EQ(base->getDailyRewards().getDay(0)->state, gameAPI::DailyRewards::dsTaken);
    // The returned list is not needed; the call is made before heardLines is read, as in the test
    // of the rich day.
    sentAfterClaim();
    EXPECT_EQ(ending_script::count(heardLines, "onDailyRewardsDayReached"), 1);
    // A later mine of the kind finds the day taken.
    base->getDailyRewards().onBuildBuilding(Building::btTitanMine);
    // The balance has not moved since the first payment, and the late report raises no assertion
    // either.
    EXPECT_EQ(base->getCrystals(), crystals + 40);
    EXPECT_TRUE(asserts.take().empty());
}

}  // namespace
}  // namespace claim_ending_test
