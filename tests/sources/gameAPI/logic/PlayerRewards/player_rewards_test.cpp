// The star base's reward lists against the test game server, driven from a real script state: the event-reward
// request and its merged answers, what the scripts hear, the claims and their actions (also from inside a claim's
// call, and with the base ending there), the profile's list, the seen flag, the request given up with its base,
// and every helper row without a star base.

#include <lua.hpp>


#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/Achievements/AchievementsScriptExport.h"
#include "sources/gameAPI/logic/Events/EventsScriptExport.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerReward.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerRewardItem.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerRewards.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerRewardsScriptExport.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "tests/sources/gameAPI/logic/PlayerRewards/reward_messages.h"
#include "tests/sources/gameAPI/logic/claim_ending_rig.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/export_reference.h"
#include "tests/support/lua/lua_script.h"
#include "tests/support/model_scripts/model_interface.h"
#include "tests/support/profile_builder/reward_answers.h"

namespace player_rewards_test {
namespace {

using gameAPI::StarBase;
using support::GameServer;
using namespace reward_test;
namespace builder = support::profile_builder;
using Strings = std::vector<std::string>;

// Runs the reward lists of a star base through the Lua helper PlayerRewardsHelper against the test
// server. A test enters an own base with a prepared profile, sets the server's answer for this
// path, starts a load or a claim from a script, and pumps frames until the answer or the actions
// have arrived. In the helper's calls list 1 holds the profile's rewards and list 2 the ones asked
// for from the server. The last namespace claims a reward whose first payment makes a script end
// the base, and checks what is still given.
constexpr const char* kListPath = support::reward_answers::kPlayerRewardsPath;

// Packs the rewards in the given order into the bytes of one list answer. Repeated ids are kept,
// which the merge test needs.
std::string bodyOf(const std::vector<rewards::PlayerReward>& list) {
    rewards::PlayerRewards answer;
    for (const rewards::PlayerReward& reward : list) *answer.add_rewards() = reward;
    return answer.SerializeAsString();
}

class PlayerRewardsTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        gameAPI::session::start();
        support::registerModelInterface();
        luaZev::create(nullptr);
        // Entering a base ends with this event, so the listening is set up before a test enters
        // one.
        events.listen({EVENT_STAR_BASE_READY});
        // The star base's script handler records what it hears.
        run("heard = {}\n"
            "Handler = setmetatable({}, {__index = function(t, name)\n"
            "  return function(self, ...)\n"
            "    local line = name\n"
            "    for _, v in ipairs({...}) do line = line .. ' ' .. tostring(v) end\n"
            "    heard[#heard + 1] = line\n"
            "  end\n"
            "end})\n");
    }
    void TearDown() override {
        luaZev::destroy();
        SessionRig::TearDown();
    }

    static void run(const std::string& code) { support::runLua(luaZev::getLuaState(), code); }
    // What the script handler heard about the reward lists since the last call.
    static Strings heard() {
        Strings lines;
        // Taking empties the script's list, so lines without "Rewards", such as onCrystalsChange,
        // are dropped here and cannot be read later.
        for (std::string& line : support::takeHeard(luaZev::getLuaState()))
            if (line.find("Rewards") != std::string::npos) lines.push_back(std::move(line));
        return lines;
    }
    // Looks for the closing line without emptying the list, so it can be polled on each pump while
    // heard() still finds all lines afterwards.
    bool heardAllLoaded() {
        lua_State* L = luaZev::getLuaState();
        lua_getglobal(L, "heard");
        bool found = false;
        // The table stays on top of the stack between turns, because the string pushed by
        // lua_rawgeti is popped again; that keeps index -1 valid in the loop condition.
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)) && !found; ++i) {
            lua_rawgeti(L, -1, i);
            found = std::string(lua_tostring(L, -1)) == "onAllRewardsLoaded";
            lua_pop(L, 1);
        }
        // Removes the table itself. Without it each poll would leave one more value on the Lua
        // stack.
        lua_pop(L, 1);
        return found;
    }
    // Asks for the event rewards from the scripts and waits for the scripts to hear the answer.
    Strings loadEvents(int32_t eventType) {
        // The assert in the script stops the test if the load is refused; without a request the
        // wait below could not end well.
        run("assert(PlayerRewardsHelper:loadEventsRewardsList(" + std::to_string(eventType) + "))");
        EXPECT_TRUE(pumpUntil([&] { return heardAllLoaded(); }));
        // Also clears the closing line, so that the next load does not take it for its own answer.
        return heard();
    }
    StarBase* ownBase(builder::ProfileData answer) {
        StarBase* base = enterOwnBase(answer);
        // A failed entry is passed on as null, and the tests check for it before they use the
        // base.
        if (!base) return nullptr;
        lua_State* L = luaZev::getLuaState();
        lua_getglobal(L, "Handler");
        auto* listener = new GameAPIEventHandler();
        // luaL_ref pops the Handler table and keeps it in the registry, so the stack is level
        // again and the listener holds a reference number.
        listener->setLuaRef(luaL_ref(L, LUA_REGISTRYINDEX));
        // Attached after the base has been entered, so calls made during entry do not reach this
        // handler.
        base->setListener(listener);
        return base;
    }
    StarBase* ownBase() { return ownBase(builder::answerForMode(gameAPI::modeOwn)); }
};

TEST_F(PlayerRewardsTest, TheEventListMergesAnswersByIdAndTellsTheScripts) {
    ASSERT_NE(ownBase(), nullptr);
    // Used twice in the first answer, with reward 102 between, to show that a repeated id within
    // one answer still makes one record.
    rewards::PlayerReward league = leagueReward(101, 1, 0);
    server.setAnswer(kListPath, GameServer::success(bodyOf({league, reward(102, rewards::WAR_REWARD), league})));
    run("assert(PlayerRewardsHelper:loadEventsRewardsList(3))\n"
        "assert(PlayerRewardsHelper:loadEventsRewardsList(3), 'pending: true without a request')");
    ASSERT_TRUE(pumpUntil([&] { return heardAllLoaded(); }));
    EXPECT_EQ(heard(), Strings({"onRewardsLoaded true", "onAllRewardsLoaded"}));
    const auto requests = requestsTo(kListPath);
    // Two loads were asked for, but the second found the first one pending and sent nothing.
    ASSERT_EQ(requests.size(), 1u);
    // The event type travels as four bytes, lowest first: 3 is 03 00 00 00. The length is given
    // because the zero bytes would otherwise end the text after one byte.
    EXPECT_EQ(requests[0].arg("event_type"), std::optional<std::string>(std::string("\x03\0\0\0", 4)));
    run("assert(PlayerRewardsHelper:getCount(2) == 2, 'one id twice: one record')\n"
        "assert(PlayerRewardsHelper:getRewardType(2, 0) == 3 and PlayerRewardsHelper:getLeagueGroupId(2, 0) == 'group-0')\n"
        "assert(not PlayerRewardsHelper:getRewardClaimed(2, 1))\n"
        "assert(not PlayerRewardsHelper:isPlayerSee(), 'an unclaimed event reward')\n");

    // A known id takes the answer's claimed flag; a new id is added; a record the answer leaves out stays.
    server.setAnswer(kListPath, GameServer::success(bodyOf({reward(101, rewards::LEAGUE_REWARD, true),
                                                           reward(105, rewards::COMPENSATION, true)})));
    EXPECT_EQ(loadEvents(-2), Strings({"onRewardsLoaded true", "onAllRewardsLoaded"}));
    // -2 in the same four bytes is FE FF FF FF, so negative types are sent unchanged as two's
    // complement.
    EXPECT_EQ(requestsTo(kListPath).back().arg("event_type"), std::optional<std::string>("\xfe\xff\xff\xff"));
    // The records are now 101, 102 and 105. Record 101 has become claimed but still answers league
    // group 1 from the first answer, and 102, missing from the second answer, keeps its place. So
    // 105 is at position 2.
    run("assert(PlayerRewardsHelper:getCount(2) == 3)\n"
        "assert(PlayerRewardsHelper:getRewardClaimed(2, 0) and PlayerRewardsHelper:getLeagueRewardGroup(2, 0) == 1)\n"
        "assert(PlayerRewardsHelper:getRewardType(2, 2) == 0)\n");
}

TEST_F(PlayerRewardsTest, AFailedOrUnreadableAnswerChangesNothingAndSaysSo) {
    ASSERT_NE(ownBase(), nullptr);
    server.setAnswer(kListPath, GameServer::success(support::reward_answers::sampleEventRewardsBody()));
    EXPECT_EQ(loadEvents(0), Strings({"onRewardsLoaded true", "onAllRewardsLoaded"}));
    // Four loaded records are the state that each failure below has to leave untouched.
    run("assert(PlayerRewardsHelper:getCount(2) == 4)");

    struct Case {
        const char* what;
        // The whole response, so a row can fail as a refused request or as a successful one whose
        // body cannot be parsed.
        gs_protocol::Response answer;
        // Part of the log line that tells the two ways of failing apart; the scripts hear the same
        // lines for both.
        const char* line;
    };
    const std::vector<Case> cases = {
        {"a server error", GameServer::failure(500, "internal", "down"), "response isn't completed"},
        {"bytes that are no reward list", GameServer::success(std::string("\x0a\x05\x08", 3)),
         "error in ParseFromArray()"},
        {"a reward without its id", GameServer::success(std::string("\x0a\x02\x48\x01", 4)),
         "error in ParseFromArray()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.setAnswer(kListPath, c.answer);
        logCapture.start();
        // The closing line comes after a failure too. A script that waits for it is released, and
        // false in the line before tells it that nothing was loaded.
        EXPECT_EQ(loadEvents(0), Strings({"onRewardsLoaded false", "onAllRewardsLoaded"}));
        EXPECT_NE(logCapture.take().find(c.line), std::string::npos);
        run("assert(PlayerRewardsHelper:getCount(2) == 4)");
    }
}

TEST_F(PlayerRewardsTest, ClaimsPayOnceAndQueueTheirActions) {
    builder::ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    *answer.add_player_rewards() = reward(7, rewards::COMPENSATION);
    *answer.mutable_player_rewards(0)->add_items() = item(rewards::ANTIMATTER, 40);
    *answer.mutable_player_rewards(0)->add_items() = moduleItem(2);
    *answer.add_player_rewards() = reward(8, rewards::COMPENSATION, true);
    // List 1 now holds reward 7, with antimatter and a module, and reward 8, which is already
    // claimed.
    StarBase* base = ownBase(answer);
    ASSERT_NE(base, nullptr);
    server.setAnswer(kListPath, GameServer::success(support::reward_answers::sampleEventRewardsBody()));
    loadEvents(3);
    const int32_t antimatter = base->getAntimatter();
    const int32_t crystals = base->getCrystals();
    // The promotion below needs the player in the league of the sample reward, so the starting
    // league is made certain first.
    ASSERT_EQ(base->getPlayerInfo().getLeague().getLeagueId(), 0);

    // The league reward of the player's league pays, promotes and stays claimed in EVENTS.
    logCapture.start();
    run("PlayerRewardsHelper:applyReward(2, 0)\nPlayerRewardsHelper:applyReward(2, 0)\n"
        "assert(PlayerRewardsHelper:getCount(2) == 4 and PlayerRewardsHelper:getRewardClaimed(2, 0))\n");
    // The record is still at position 0 after the first claim, so the second call meets it again
    // and is refused by its claimed flag.
    EXPECT_NE(logCapture.take().find("applyReward(index = 101) ERROR already claimed."), std::string::npos);
    // Claimed twice, paid once: 50 crystals and a single step from league 0 to league 1.
    EXPECT_EQ(base->getCrystals(), crystals + 50);
    EXPECT_EQ(base->getPlayerInfo().getLeague().getLeagueId(), 1);

    // A NEW record leaves its list when claimed; a claimed one leaves without paying.
    run("PlayerRewardsHelper:applyReward(1, 0)\n"
        "assert(PlayerRewardsHelper:getCount(1) == 1 and PlayerRewardsHelper:getRewardClaimed(1, 0))\n"
        "PlayerRewardsHelper:applyReward(1, 0)\n"
        "assert(PlayerRewardsHelper:getCount(1) == 0)\n"
        "PlayerRewardsHelper:applyReward(1, 0)\nPlayerRewardsHelper:applyReward(3, 0)\n");
    // The first call pays reward 7 and removes it, which moves reward 8 to position 0. The second
    // removes 8 without paying. The last two, on an empty list and on list 3, do nothing, so the
    // total gain is 40.
    EXPECT_EQ(base->getAntimatter(), antimatter + 40);

    // Both claims reach the server in the next batch.
    auto claimedIds = [&] {
        // Collects the ids over all owner action requests, since the claims need not arrive in one
        // request.
        std::vector<int32_t> ids;
        for (const auto& request : requestsTo(session_test::kOwnerActions))
            for (const auto& action : actionsOf(request))
                if (action.name() == "claim_reward") ids.push_back(action.args(0).int_value());
        return ids;
    };
    EXPECT_TRUE(pumpUntil([&] { return claimedIds().size() == 2; }));
    // In the order of claiming. The repeated claim of 101 and the removal of the claimed reward 8
    // must not send an action.
    EXPECT_EQ(claimedIds(), std::vector<int32_t>({101, 7}));
    // The module item is not added here: the inventory asks the server for the player's modules once.
    auto reloads = [&] {
        size_t count = 0;
        // ends_with gives a bool, which adds 1 for a matching path and 0 for others.
        for (const auto& request : server.requests()) count += request.path.ends_with("/player_modules");
        return count;
    };
    EXPECT_TRUE(pumpUntil([&] { return reloads() == 1; }));
}

TEST_F(PlayerRewardsTest, ClaimsMadeFromInsideAClaimsCallPayEachRewardOnce) {
    builder::ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    *answer.add_player_rewards() = reward(7, rewards::COMPENSATION);
    *answer.mutable_player_rewards(0)->add_items() = item(rewards::CRYSTALS, 30);
    *answer.mutable_player_rewards(0)->add_items() = item(rewards::ANTIMATTER, 5);
    *answer.add_player_rewards() = reward(8, rewards::COMPENSATION);
    *answer.mutable_player_rewards(1)->add_items() = item(rewards::ANTIMATTER, 40);
    StarBase* base = ownBase(answer);
    ASSERT_NE(base, nullptr);
    // Balances are kept from before the claims, as the profile may bring some of both.
    const int32_t crystals = base->getCrystals();
    const int32_t antimatter = base->getAntimatter();
    // Told of the first reward's crystals, the scripts claim the first NEW reward: the next one by then.
    run("local again = true\n"
        "function Handler:onCrystalsChange()\n"
        "  if again then again = false; PlayerRewardsHelper:applyReward(1, 0) end\n"
        "end\n");
    // Reward 7 leaves the list before its items are paid, so when its 30 crystals call the
    // handler, position 0 is reward 8. That inner claim pays 40 antimatter, then the outer one
    // goes on with its own 5. The flag in the handler limits this to one inner claim.
    run("PlayerRewardsHelper:applyReward(1, 0)\n"
        "assert(PlayerRewardsHelper:getCount(1) == 0, PlayerRewardsHelper:getCount(1))\n");
    EXPECT_EQ(base->getCrystals(), crystals + 30);
    // 5 comes from the outer claim and 40 from the inner one; a reward paid twice or an outer
    // claim cut short would change the sum.
    EXPECT_EQ(base->getAntimatter(), antimatter + 5 + 40);
    std::vector<int32_t> claimed;
    ASSERT_TRUE(pumpUntil([&] {
        // Each poll reads all requests from the start, so the list is emptied first or ids would
        // be counted again.
        claimed.clear();
        for (const auto& request : requestsTo(session_test::kOwnerActions))
            for (const auto& action : actionsOf(request))
                if (action.name() == "claim_reward") claimed.push_back(action.args(0).int_value());
        // Waits for two or more, so that an extra claim shows as a difference below instead of as
        // a timeout.
        return claimed.size() >= 2;
    }));
    // The outer claim comes first, so its action was queued before its items were paid and the
    // inner claim began.
    EXPECT_EQ(claimed, std::vector<int32_t>({7, 8}));
}

TEST_F(PlayerRewardsTest, ABaseReleasedWhileItsEventRewardsAreAskedForGivesTheRequestUp) {
    ASSERT_NE(ownBase(), nullptr);
    // The server takes the request but does not answer, which keeps the load open while the base
    // goes away.
    server.setBehaviour(kListPath, support::Behaviour::hang);
    // Transfers left from entering the base must end first; otherwise the count of zero below
    // would not speak of this request alone.
    ASSERT_TRUE(pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; }));
    run("assert(PlayerRewardsHelper:loadEventsRewardsList(3))");
    // The base is released once the request has reached the server, so a transfer really under way
    // is given up and not one still waiting to start.
    ASSERT_TRUE(pumpUntil([&] { return requestsTo(kListPath).size() == 1; }));
    gameAPI::profile::releaseStarBase();
    EXPECT_TRUE(pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; }, std::chrono::seconds(5)))
        << "the hanging transfer is given up";
    // Lets the server drop the held request, after the check, so that this cannot be what ended
    // the transfer.
    server.releaseHangs();
}

TEST_F(PlayerRewardsTest, TheProfileListIsOrderedByKind) {
    builder::ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    // Added with type 13 first, while the script expects the types 0, 11, 8, 13. That is neither
    // the order of adding nor of the numbers: 11 comes before 8.
    for (const auto type : {rewards::VALUABLE_CARGO, rewards::COMPENSATION, rewards::WAR_TUTORIAL,
                            rewards::LEAGUE_TUTORIAL})
        *answer.add_player_rewards() = reward(static_cast<uint32_t>(10 + type), type);
    // An unapplied reward of this kind does not make isPlayerSee false; the next test shows the
    // kind that does.
    answer.add_not_applied_rewards(rewards::RAID);
    ASSERT_NE(ownBase(answer), nullptr);
    run("local order = {}\n"
        "for i = 0, PlayerRewardsHelper:getCount(1) - 1 do order[#order + 1] = PlayerRewardsHelper:getRewardType(1, i) end\n"
        "assert(table.concat(order, ' ') == '0 11 8 13', table.concat(order, ' '))\n"
        "assert(PlayerRewardsHelper:isPlayerSee(), 'nothing unseen')\n");
}

TEST_F(PlayerRewardsTest, AnUnseenLeagueRewardOfTheProfileHoldsForTheWholeBase) {
    builder::ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    // This alone makes isPlayerSee false, although no reward record is in a list yet.
    answer.add_not_applied_rewards(rewards::LEAGUE_REWARD);
    ASSERT_NE(ownBase(answer), nullptr);
    run("assert(not PlayerRewardsHelper:isPlayerSee())");
    // The loaded league reward is already claimed, so it gives no reason of its own for an unseen
    // state. The flag must stay false because of the profile.
    server.setAnswer(kListPath, GameServer::success(bodyOf({reward(1, rewards::LEAGUE_REWARD, true)})));
    loadEvents(3);
    run("assert(PlayerRewardsHelper:getRewardClaimed(2, 0) and not PlayerRewardsHelper:isPlayerSee())");
}

TEST_F(PlayerRewardsTest, EveryRowAnswersNeutrallyWithoutAStarBase) {
    // Compares the registered names with the reference list, so a method added, lost or renamed on
    // one side fails here before the calls below.
    EXPECT_EQ(support::registeredMethods<player_rewards_export::PlayerRewardsHelper>(),
              support::referenceNames("PlayerRewardsHelper"));
    // No base is entered in this test. For a missing reward or item the type calls answer 14 and
    // 10, the end values of their enums, and a missing reward counts as claimed. getItemModule is
    // checked apart from the table because a Lua table cannot hold nil as an expected answer.
    EXPECT_EQ(support::registeredMethods<events_export::EventsHelper>(), support::referenceNames("EventsHelper"));
    EXPECT_EQ(support::registeredMethods<achievements_export::AchievementsHelper>(),
              support::referenceNames("AchievementsHelper"));
    // Every row called with plausible arguments; none may fail or touch a base.
    run("local function check(class, expected)\n"
        "  for name, answer in pairs(expected) do\n"
        "    local got = class[name](class, 2, 0, 0)\n"
        "    assert(got == answer, name .. ': ' .. tostring(got))\n"
        "  end\n"
        "end\n"
        "check(PlayerRewardsHelper, {loadEventsRewardsList = false, isPlayerSee = false, getCount = 0,\n"
        "  getRewardType = 14, getRewardClaimed = true, getAddTimestamp = 0, getItemsCount = 0,\n"
        "  getItemRewardVisualizationType = 0, getItemType = 10, getItemPrizeCount = 0, getItemDronesDuration = 0,\n"
        "  getCompensationTitle = '', getCompensationDescription = '', getChipsCount = 0, getChipsModulesCount = 0,\n"
        "  getSeasonMedals = 0, getSeasonRank = 0, getSeasonYear = 0, getSeasonMonth = 0, getLeagueRewardGroup = 0,\n"
        "  getLeaguePlace = 0, getLeagueLeague = 0, getLeagueGroupId = '', getTournamentRewardGroup = 0,\n"
        "  getTournamentPlace = 0, getTournamentWinCriteria = 0, getTournamentCriteriaValue = 0, getTournamentId = 0,\n"
        "  getTournamentForTopPlayer = false, getTournamentGroupId = '', getWarPlayerPlace = 0,\n"
        "  getWarCorporationPlace = 0, getOldWarRewardGroup = 0, getOldWarPlace = 0, getOldWarWarId = 0,\n"
        "  getOldWarCorporationId = ''})\n"
        "assert(PlayerRewardsHelper:getItemModule(2, 0, 0) == nil)\n"
        "PlayerRewardsHelper:applyReward(2, 0)\n"
        "check(EventsHelper, {getNum = 0, getType = '', getTime = 0, getAction = ''})\n"
        "check(AchievementsHelper, {getNum = 0, getName = '', getNumStars = 0, getProgress = 0,\n"
        "  getCompletePercent = 0, canClaimReward = false, claimReward = false})\n");
}

TEST_F(PlayerRewardsTest, TheConstantTablesCarryTheMessageNumbersInTheListedOrder) {
    luaZev::create(nullptr);
    const LuaRegList& enums = luaZev::getEnumsList();
    Strings registered;
    for (int i = 0; i < enums.size(); ++i) {
        // An entry may have no table name; it is read as empty text because a std::string must not
        // be built from a null pointer.
        const std::string table = enums[i].table ? enums[i].table : "";
        // Keeps the constants of the three reward tables in the order of registration, whatever
        // else is registered between them.
        if (table == "PlayerRewardItem" || table == "PlayerReward" || table == "PlayerRewards")
            registered.push_back(table + "." + enums[i].name);
    }
    Strings listed;
    // The tables are walked in the order in which they have to be registered, so the comparison
    // below covers the order of tables and names and not just their presence.
    for (const char* table : {"PlayerRewardItem", "PlayerReward", "PlayerRewards"})
        for (const std::string& name : support::referenceNames(std::string(table) + ".constants"))
            listed.push_back(table + ("." + name));
    EXPECT_EQ(registered, listed);
    // The names were compared above, this checks sample values. The END entries stand one past the
    // last value: BRONZE_CHEST is 3 and its END 4, VALUABLE_CARGO is 13 and its END 14.
    run("assert(PlayerRewardItem.TITAN == 2 and PlayerRewardItem.RewardItemType_END == 10)\n"
        "assert(PlayerRewardItem.BRONZE_CHEST == 3 and PlayerRewardItem.RewardVisualizationType_END == 4)\n"
        "assert(PlayerReward.VALUABLE_CARGO == 13 and PlayerReward.RewardEventType_END == 14)\n"
        "assert(PlayerRewards.NEW == 1 and PlayerRewards.EVENTS == 2 and PlayerRewards.RewardsListType_END == 3)\n");
}

}  // namespace
}  // namespace player_rewards_test

namespace claim_ending_test {
namespace {

using namespace reward_test;

using PlayerRewardsEndingTest = ClaimEndingTest;

// A NEW promotion of the player's league paying 30 crystals, then 5 antimatter.
void promotion(builder::ProfileData& answer) {
    // The assignment returns the element inside the answer, so claim refers to the stored reward
    // and the items added below become part of the profile. Group 1 of league 0 promotes a player
    // who is in league 0.
    rewards::PlayerReward& claim = *answer.add_player_rewards() = leagueReward(7, 1, 0);
    *claim.add_items() = item(rewards::CRYSTALS, 30);
    *claim.add_items() = item(rewards::ANTIMATTER, 5);
}

TEST_F(PlayerRewardsEndingTest, AClaimWhoseBaseEndsAtItsFirstItemGivesNoBaseAnythingMore) {
    // Each target is another thing the script does to the base when it hears of the crystals. Not
    // all of them end it, so the expectations depend on endsTheBase.
    for (const std::string& target : kTargets) {
        SCOPED_TRACE(target);
        // The crystals are paid before the antimatter, so at this call one item is already given
        // and one is still to come.
        StarBase* base = enterEndingAt("onCrystalsChange", target, promotion);
        ASSERT_NE(base, nullptr);
        ASSERT_EQ(base->getPlayerInfo().getLeague().getLeagueId(), 0);
        const int32_t antimatter = base->getAntimatter();
        // Calls the list directly; Lua comes in through the listener while this call is still
        // running, and the base may end before it returns.
        base->getPlayerRewards().applyReward(gameAPI::PlayerRewards::ltNew, 0);
        const bool ended = endsTheBase(target);
        // An ended base gets none of the 5 antimatter that follow the crystals. Its object can
        // still be read here, as it goes away with the later sweep.
        EXPECT_EQ(base->getAntimatter(), antimatter + (ended ? 0 : 5)) << "read before the sweep";
        // The base after a replaced one is not promoted by the ended base's reward.
        if (StarBase* current = gameAPI::profile::getStarBase())
            EXPECT_EQ(current->getPlayerInfo().getLeague().getLeagueId(), ended ? 0 : 1);
        // The action is queued before the first item is paid, so the server learns of the claim
        // even when the base ends during the payment.
        EXPECT_TRUE(has(sentAfterClaim(), "claim_reward")) << "claimed before its items";
        EXPECT_TRUE(asserts.take().empty());
        // Clears the bases of this target, whether ended, replaced or still in use, before the
        // next one enters its own.
        leaveBases();
    }
}

}  // namespace
}  // namespace claim_ending_test

