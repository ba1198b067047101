// The own base's match-log lists against the test game server, driven from a real script state: the request and
// its named callback, the answer's entries, the refusals, and every class-level function without a star base.

#include <lua.hpp>


#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevConvert.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLogList.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLogScriptExport.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLogsHelperScriptExport.h"
#include "sources/gameAPI/logic/Revenge/RevengeHelperScriptExport.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/proto/pvp_match.pb.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/export_reference.h"
#include "tests/support/lua/lua_script.h"
#include "tests/support/model_scripts/model_interface.h"

namespace match_logs_test {
namespace {

using game_logic::pvp_match::PVPMatch;
using game_logic::pvp_match::PVPMatchLog;
using gameAPI::MatchLogList;
using gameAPI::StarBase;
using support::GameServer;
namespace builder = support::profile_builder;

// The request path both answers and counts: setAnswer installs the reply under it, and requestsTo
// finds the sent requests by it.
constexpr const char* kMatchLog = "proto_gs_api/star_base/owner/match_log";
// The own player's id. An entry with it as attacker fits the attack list, and one with it as
// defender fits the defence list.
constexpr const char* kSelf = "player-0001";

// Builds one record from the sample attack answer. Both player blocks are copied from that answer,
// while the two ids come from the arguments, so a test decides which list the entry fits through
// the ids alone.
PVPMatch entry(const std::string& id, const std::string& attacker, const std::string& defender, uint32_t time) {
    const auto answer = builder::answerForMode(gameAPI::modeAttack);
    PVPMatch match;
    match.set_match_id(id);
    match.set_time(time);
    *match.mutable_attacker() = answer.attack_mode_data().attacker_info();
    *match.mutable_defender() = answer.player_info();
    match.set_attacker_player_id(attacker);
    match.set_defender_player_id(defender);
    match.set_num_stars(1);
    match.set_num_trophies(3);
    match.set_destroyed_percent(40);
    match.set_is_attacker_win(false);
    // Odd times make new entries, so a test picks the flag through the time: 7 gives a new log, 4
    // gives one already seen.
    match.set_is_new(time % 2 == 1);
    return match;
}

// Serialises the records in the order given, as the body of a server answer. The index checks
// below rely on that order.
std::string logOf(const std::vector<PVPMatch>& matches) {
    PVPMatchLog log;
    for (const PVPMatch& match : matches) *log.add_matches() = match;
    return log.SerializeAsString();
}

// The search resumes one character after each hit, so overlapping hits count as well: "aa" occurs
// twice in "aaa".
size_t occurrences(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

// Runs each test in a started session with a live Lua state, because the helpers under test are
// called from scripts and report back to script functions.
class MatchLogListTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        gameAPI::session::start();
        support::registerModelInterface();
        // The Lua state has to exist before the first run(), since run() fetches it through
        // getLuaState().
        luaZev::create(nullptr);
        events.listen({EVENT_STAR_BASE_READY});
        // The two functions add different amounts, so the one counter tells which was called: 1
        // means the global function ran once, 11 means each ran once.
        run("calls = 0\nfunction onLogs() calls = calls + 1 end\n"
            "Screen = {}\nfunction Screen.onLogs() calls = calls + 10 end\n");
    }
    void TearDown() override {
        // The state is destroyed before the session rig comes down, the reverse of the order in
        // SetUp.
        luaZev::destroy();
        SessionRig::TearDown();
    }

    static void run(const char* code) { support::runLua(luaZev::getLuaState(), code); }
    // Reads a script global as an integer. lua_tointeger gives 0 for a value that isn't a number,
    // and the pop leaves the stack as it was found.
    int32_t global(const char* name) {
        lua_State* L = luaZev::getLuaState();
        lua_getglobal(L, name);
        const auto value = static_cast<int32_t>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return value;
    }
    StarBase* ownBase() { return enterOwnBase(builder::answerForMode(gameAPI::modeOwn)); }
};

TEST_F(MatchLogListTest, TheAnswerCallsTheNamedFunctionOnceAlsoWhenItFailed) {
    ASSERT_NE(ownBase(), nullptr);
    server.setAnswer(kMatchLog, GameServer::failure(500, "internal", "down"));
    logCapture.start();
    // Both calls run before the next pumped frame, so the first request is still pending when the
    // second is made, and the second is refused.
    run("assert(MatchLogsHelper:makeMatchLogsRequest('attack', nil, 'onLogs'))\n"
        "assert(not MatchLogsHelper:makeMatchLogsRequest('attack', nil, 'onLogs'), 'pending')\n");
    // Waiting for the counter proves that the named function also runs for a failed answer.
    ASSERT_TRUE(pumpUntil([&] { return global("calls") == 1; }));
    EXPECT_EQ(requestsTo(kMatchLog)[0].arg("log_type"), std::optional<std::string>("attack"));
    EXPECT_EQ(occurrences(logCapture.take(), "response(gAttackMatchLogsHandle) isn't completed!"), 1u);

    // A failed type may be asked again; a table name calls the function inside that table.
    server.setAnswer(kMatchLog, GameServer::success(logOf({entry("M-1", kSelf, "p-7", 5)})));
    // The counter stood at 1 and the function inside Screen adds 10, hence 11. The global function
    // with the same name must not run here, as that would give 2 or 12.
    run("assert(MatchLogsHelper:makeMatchLogsRequest('attack', 'Screen', 'onLogs'))");
    ASSERT_TRUE(pumpUntil([&] { return global("calls") == 11; }));
    // Number 0 is the list that the request names 'attack'. Once it is loaded, a further request
    // for it is refused, unlike after the failure above.
    run("assert(MatchLogsHelper:getNum(0) == 1)\n"
        "assert(MatchLogsHelper:getLog(0, 0):getMatchId() == 'M-1')\n"
        "assert(not MatchLogsHelper:makeMatchLogsRequest('attack', nil, 'onLogs'), 'loaded')\n");

    // After abortCallBack the answer calls nothing.
    server.setAnswer(kMatchLog, GameServer::success(logOf({entry("D-1", "p-8", kSelf, 7)})));
    // The callback is dropped after the request has gone out, so the answer still has to fill the
    // defence list, number 1.
    run("assert(MatchLogsHelper:makeMatchLogsRequest('defence', nil, 'onLogs'))\nMatchLogsHelper:abortCallBack()\n");
    // No script call will come, so the list's own loaded flag is what the test waits for.
    ASSERT_TRUE(pumpUntil([&] { return gameAPI::profile::getStarBase()->getMatchLogList().isLoaded(1); }));
    // Ten more frames give a late callback the chance to show itself. The counter must stay at 11.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(global("calls"), 11);
    // The entry's time of 7 is odd, so entry() marked it new and the count of new logs is 1.
    run("assert(MatchLogsHelper:getNum(1) == 1 and MatchLogsHelper:getNumNewLogs(1) == 1)");
    // The failed attack request, its repeat and the defence request make three. The two refused
    // calls sent nothing.
    EXPECT_EQ(requestsTo(kMatchLog).size(), 3u);

    // A log handed out before its star base went answers nothing afterwards.
    run("held = MatchLogsHelper:getLog(1, 0)\nassert(held:getTime() == 7)");
    // The script variable still refers to the log when its base is released, so its methods must
    // notice that the base is gone and return nil.
    gameAPI::profile::releaseStarBase();
    run("assert(held:getTime() == nil and held:getMatchId() == nil)");
}

TEST_F(MatchLogListTest, WrongTypesAreRefusedWithTheirLines) {
    ASSERT_NE(ownBase(), nullptr);
    logCapture.start();
    // Only types 0 and 1 exist, so 2, 5 and -1 lie outside. Such a type and an empty list give the
    // same results: a count of 0, no log, and -1 as the last index.
    run("assert(not MatchLogsHelper:makeMatchLogsRequest('raid', nil, 'onLogs'))\n"
        "assert(MatchLogsHelper:getNum(2) == 0 and MatchLogsHelper:getLog(5, 0) == nil)\n"
        "assert(MatchLogsHelper:getLastLogIndex(-1) == -1 and MatchLogsHelper:getNumNewLogs(2) == 0)\n"
        "assert(MatchLogsHelper:getLastLogIndex(0) == -1 and MatchLogsHelper:getLog(0, 0) == nil)\n");
    EXPECT_EQ(occurrences(logCapture.take(), "Wrong type('raid')! Valid types: 'attack', 'defence'"), 1u);
    // The unknown name is refused before anything reaches the server.
    EXPECT_TRUE(requestsTo(kMatchLog).empty());
    const auto raised = asserts.take();
    // Four of the calls used a type outside the two lists. The check asks for at least three of
    // these assertions, not an exact number.
    EXPECT_GE(std::count(raised.begin(), raised.end(), std::string("type < numLogTypes")), 3);
}

// The answer's entries: at most 20, wrong ones logged and left out, the last log by time.
TEST_F(MatchLogListTest, TheAnswerKeepsTwentyFittingEntries) {
    StarBase* base = ownBase();
    ASSERT_NE(base, nullptr);
    // The base's own list is never loaded here. The last line of the test checks that loading the
    // separate lists left it empty.
    MatchLogList& list = base->getMatchLogList();
    // One answer with the list it is loaded into, the number of entries kept, the index of the
    // latest one and the expected log line. A null line means the log text is not checked.
    struct Case {
        const char* name;
        std::vector<PVPMatch> matches;
        int32_t type;
        int32_t kept;
        int32_t lastIndex;
        const char* line;
    };
    std::vector<PVPMatch> many;
    // Times rise from 100 to 124 along with the index, so the latest of the 20 kept entries must
    // sit in the last slot, 19.
    for (uint32_t i = 0; i < 25; ++i) many.push_back(entry("A-" + std::to_string(i), kSelf, "p-2", 100 + i));
    // With times 5, 9 and 9 the first of the equal ones wins, index 1. A time of 0 never counts as
    // latest, so that list has one entry and still answers -1. A refused entry takes no slot: "s"
    // is dropped and "t" moves to index 0.
    const std::vector<Case> cases = {
        {"25 entries load 20", many, MatchLogList::ltAttack, 20, 19, nullptr},
        {"times 5 9 9",
         {entry("a", kSelf, "x", 5), entry("b", kSelf, "x", 9), entry("c", kSelf, "x", 9)},
         MatchLogList::ltAttack, 3, 1, nullptr},
        {"all times 0", {entry("a", kSelf, "x", 0)}, MatchLogList::ltAttack, 1, -1, nullptr},
        {"own defence in the attack list",
         {entry("s", "x", kSelf, 4), entry("t", kSelf, "x", 3)},
         MatchLogList::ltAttack, 1, 0, "Wrong match log with match_id(s), not fit with Attack log type"},
        {"own attack in the defence list",
         {entry("u", kSelf, "x", 4)},
         MatchLogList::ltDefense, 0, -1, "Wrong match log with match_id(u), not fit with Defence log type"},
        {"empty ids", {entry("e", "", "x", 4)}, MatchLogList::ltDefense, 0, -1,
         "Wrong match log with match_id(e), defenserPlayerID or attackerPlayerID is Empty!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own list on the same base, so entries from an earlier case can't add
        // to the counts.
        MatchLogList fresh(base);
        PVPMatchLog log;
        log.ParseFromString(logOf(c.matches));
        // The qualified logOf collects the lines logged while the load runs. The unqualified one
        // above serialises records.
        const std::string lines = support::logOf([&] { fresh.load(log, c.type); });
        EXPECT_EQ(fresh.getNum(c.type), c.kept);
        EXPECT_EQ(fresh.getLastLogIndex(c.type), c.lastIndex);
        if (c.line) {
            EXPECT_EQ(occurrences(lines, c.line), 1u);
        }
        // The two types are 0 and 1, so 1 - type names the other list.
        EXPECT_EQ(fresh.getNum(1 - c.type), 0) << "the other list is left alone";
    }
    EXPECT_EQ(list.getNum(0), 0);
}

TEST_F(MatchLogListTest, ClassLevelFunctionsWithoutAStarBaseCrashNothing) {
    // No base is entered in this test, so every call below has to manage without one.
    ASSERT_EQ(gameAPI::profile::getStarBase(), nullptr);
    // The answers are neutral values: 0, -1, nil, false or an empty name. The last two calls pass
    // the class table itself in place of a log.
    run("assert(MatchLogsHelper:getNum(0) == 0 and MatchLogsHelper:getLog(0, 0) == nil)\n"
        "assert(MatchLogsHelper:getLastLogIndex(0) == -1 and MatchLogsHelper:getNumNewLogs(0) == 0)\n"
        "assert(MatchLogsHelper:makeMatchLogsRequest('attack', nil, 'onLogs') == false)\n"
        "MatchLogsHelper:abortCallBack()\n"
        "assert(RevengeHelper:isLoaded() == false and RevengeHelper:getAttackPlayerRating() == nil)\n"
        "assert(RevengeHelper:getAttackPlayerLevel() == 0 and RevengeHelper:getAttackPlayerName() == '')\n"
        "assert(RevengeHelper:getBestMatchLog() == nil and RevengeHelper:getHasBeenAttackedMatchLog() == nil)\n"
        "assert(RevengeHelper:getNumNewLogs() == 0 and RevengeHelper:getDurationTime() >= 0)\n"
        "assert(MatchLog.getInfo_unitsRecreationCrystalsDiscountPercent(MatchLog) >= 0)\n"
        "assert(MatchLog.isValid(MatchLog) == nil)\n");
    EXPECT_TRUE(requestsTo(kMatchLog).empty());
    // Takes whatever assertions these calls raised without comparing them. The test only asks that
    // the calls return.
    asserts.take();
}

TEST_F(MatchLogListTest, TheClassesListTheirMethodsInOrder) {
    // Comparing whole lists covers names and order together, so a method that is moved, missing or
    // added fails the test.
    EXPECT_EQ(support::registeredMethods<match_logs_helper_export::MatchLogsHelper>(),
              support::referenceNames("MatchLogsHelper"));
    EXPECT_EQ(support::registeredMethods<gameAPI::MatchLog>(), support::referenceNames("MatchLog"));
    EXPECT_EQ(support::registeredMethods<revenge_helper_export::RevengeHelper>(),
              support::referenceNames("RevengeHelper"));
    // The fixed sizes guard the references themselves: an empty reference would otherwise match an
    // empty registration.
    EXPECT_EQ(support::referenceNames("MatchLog").size(), 67u);
    EXPECT_EQ(support::referenceNames("RevengeHelper").size(), 18u);
    EXPECT_EQ(support::referenceNames("MatchLogsHelper").size(), 7u);
}

// The battle's own match log after the attack finished: the recreation checks and requests, from scripts.
TEST_F(MatchLogListTest, LostUnitsAreRecreatedOnceAfterTheAttack) {
    constexpr const char* kAttack = "proto_gs_api/star_base/attack";
    // The attacker's block gets 300 titan, the stock that the resource check further down draws
    // on.
    auto answer = builder::answerForMode(gameAPI::modeAttack);
    auto* titan = answer.mutable_attack_mode_data()->mutable_attacker_info()->add_resources();
    titan->set_type(static_cast<game_logic::resources::ResourcesType>(
        gameAPI::resources::toProto(gameAPI::resources::rtTitan)));
    titan->set_count(300);
    server.setAnswer(std::string(kAttack) + "/preview", GameServer::success(builder::serialise(answer)));
    ASSERT_TRUE(gameAPI::profile::requestStarBaseForAttack("player-0002", false, false));
    ASSERT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
    StarBase* base = gameAPI::profile::getStarBase();
    ASSERT_NE(base, nullptr);
    // Every finish call is appended to a table, so the test can check both how often it came and
    // with which result.
    run("recreated = {}\nhandler = {onUnitsRecreationFinish = function(self, ok) "
        "recreated[#recreated + 1] = tostring(ok) end}\n");
    lua_State* L = luaZev::getLuaState();
    lua_getglobal(L, "handler");
    auto* listener = new GameAPIEventHandler();
    // luaL_ref pops the handler table and keeps it in the registry, so the listener can reach it
    // later by number.
    listener->setLuaRef(luaL_ref(L, LUA_REGISTRYINDEX));
    base->setListener(listener);

    PVPMatch match = entry("M-5", "player-0001", "player-0002", 9);
    *match.mutable_attacker() = answer.attack_mode_data().attacker_info();
    // Loot and both prices use the same resource: 100 looted, 250 for units and 150 for techs. The
    // price of 400 is covered only by the stock of 300 and the loot together.
    auto* grab = match.add_grab_resources();
    grab->set_type(titan->type());
    grab->set_count(100);
    auto* price = match.mutable_units_recreation_cost();
    price->set_type(titan->type());
    price->set_count(250);
    auto* techPrice = match.add_techs_recreation_cost();
    techPrice->set_type(titan->type());
    techPrice->set_count(150);
    match.set_units_recreation_cost_crystals(0);
    // This is a reference to the log inside the base's attack info, and the script global made
    // from it below reaches the same log, so both need the base to stay.
    gameAPI::MatchLog& log = base->getAttackInfo().getMatchLog();
    ASSERT_TRUE(log.load(match));
    toLua(L, &log);
    lua_setglobal(L, "log");

    // These checks run before the attack is finished. The record holds no units, techs or heroes,
    // so the indexed getters answer with fallbacks: type 10 for units and techs, type 3 and level
    // 0 for heroes, and a count of 0.
    run("assert(not log:canRecreateUnitsForCrystals(), 'the attack has not finished')\n"
        "assert(log:isValid() and log:getMatchId() == 'M-5' and log:getAttackerPlayerID() == 'player-0001')\n"
        "assert(log:setSharingCountdown(77) == 0 and log:sharingCountdown() == 77)\n"
        "assert(log:getSpawnedUnitType(3) == 10 and log:getSavedUnitCount(0) == 0)\n"
        "assert(log:getUsedTechType(0) == 10 and log:getUsedHeroType(0) == 3 and log:getUsedHeroLevel(0) == 0)\n"
        "assert(log:getGrabResources(0) == 100 and log:getGrabResources(5) == 0)\n"
        "assert(log:getTechsRecreationCostByResource(0) == 150 and log:getUnitsRecreationCostResourceCount() == 250)\n"
        "assert(log:getAttackerCorpCrystals() == -1 and log:isCanRecreateUnits())\n");
    // Setting the status is what turns the crystal check from refused to allowed; the record
    // itself stays the same.
    base->getAttackInfo().setStatus(gameAPI::AttackInfo::sFinished);
    // The two paths get opposite results, so the single 'false' that the handler hears has to come
    // from the instant request.
    server.setAnswer(std::string(kAttack) + "/recreate_spawn_units_instantly",
                     GameServer::failure(500, "internal", "down"));
    server.setAnswer(std::string(kAttack) + "/recreate_spawn_units", GameServer::success(""));
    // 300 owned and 100 looted titan cover 250 + 150; a record without corporation crystals allows none.
    run("assert(log:canRecreateUnitsForResource() and log:recreateUnitsForResource())\n"
        "assert(not log:canRecreateUnitsForCorporationCrystals())\n"
        "assert(log:canRecreateUnitsForCrystals() and log:recreateUnitsForCrystals())\n"
        "assert(not log:canRecreateUnitsForCrystals() and not log:recreateUnitsForCrystals(), 'pending')\n"
        "assert(log:getNumRewardChips(5) == 0 and log:getRewardModule(0) == nil)\n");
    ASSERT_TRUE(pumpUntil([&] { return !log.isRecreationPending(); }));
    // Extra frames let a second finish call arrive, if there were one, before the count is
    // checked.
    for (int i = 0; i < 10; ++i) frame();
    run("assert(#recreated == 1 and recreated[1] == 'false', table.concat(recreated, ' '))");
    const auto instant = requestsTo(std::string(kAttack) + "/recreate_spawn_units_instantly");
    // The repeated crystal request was refused while the first was pending, so only one went out.
    ASSERT_EQ(instant.size(), 1u);
    EXPECT_EQ(instant[0].arg("match_id"), std::optional<std::string>("M-5"));
    EXPECT_EQ(requestsTo(std::string(kAttack) + "/recreate_spawn_units").size(), 1u);
    // Other assertions may be among those raised. Only two are required: the one for asking again
    // while pending and the one for reward tier 5.
    const auto raised = asserts.take();
    EXPECT_NE(std::find(raised.begin(), raised.end(), "mRecreationUnitsRequest == 0"), raised.end());
    EXPECT_NE(std::find(raised.begin(), raised.end(), "tier < Module::numTiers"), raised.end());
}

}  // namespace
}  // namespace match_logs_test
