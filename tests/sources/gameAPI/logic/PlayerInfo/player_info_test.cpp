// The player record, its league and its rank: loading rules, the scripts' view and the acts it sends.

#include <gmock/gmock.h>
#include <lua.hpp>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevConvert.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfoScriptExport.h"
#include "sources/gameAPI/logic/PlayerLeague/PlayerLeague.h"
#include "sources/gameAPI/logic/PlayerLeague/PlayerLeagueScriptExport.h"
#include "sources/gameAPI/logic/Ratings/PlayerRank.h"
#include "sources/gameAPI/logic/Ratings/PlayerRankScriptExport.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/support/export_reference.h"
#include "tests/support/lua/lua_script.h"
#include "tests/support/model_scripts/model_interface.h"
#include "tests/support/profile_builder/meta_answers.h"

namespace star_base_test {
namespace {

using gameAPI::PlayerInfo;
using gameAPI::PlayerLeague;
using testing::HasSubstr;
using Strings = std::vector<std::string>;
namespace meta = support::meta_answers;

// Builds player records as protocol messages and checks what PlayerInfo, its league and its rank
// make of them. A record is loaded either alone, with a null star base, or through loadOwn() as
// part of the own base, which is needed where crystals change or actions are sent. Script tests
// create the Lua state first, call the record through run() and destroy the state at the end.
// Expected asserts are taken from the rig and compared by their text, so a refused value is
// checked together with its report.
class PlayerInfoTest : public StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        support::registerModelInterface();
    }

    // Runs the chunk with the record as the global "player"; answers its one result as text.
    std::string run(PlayerInfo* player, const char* chunk) {
        // Needs luaZev::create() to have run in the test. The global is replaced on each call, so
        // one test may pass different records.
        lua_State* L = luaZev::getLuaState();
        luaPushObject(L, player, "luaL_PlayerInfo");
        lua_setglobal(L, "player");
        return support::evalLuaChunk(L, chunk);
    }

    // The own base with the record.
    StarBase* loadOwn(const game_logic::player_info::PlayerInfo& info) {
        // Replaces the whole player_info of the builder's answer, so fields the test leaves unset
        // are absent and not filled from the default profile.
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        *answer.mutable_player_info() = info;
        return load(answer);
    }

    // Takes the protocol's type numbers, which differ from the model's ResourceType: antimatter is
    // 4 here, while 3 is already out of range for the model.
    static void addResource(game_logic::player_info::PlayerInfo& info, int32_t protoType, uint32_t count) {
        auto* resource = info.add_resources();
        resource->set_type(static_cast<game_logic::resources::ResourcesType>(protoType));
        resource->set_count(count);
    }
    // The count is unsigned in the protocol but is checked as a signed number on loading, so
    // values from 0x80000000 up arrive negative.
    static void addCapacity(game_logic::player_info::PlayerInfo& info, int32_t protoType, uint32_t count) {
        auto* capacity = info.add_resource_max_counts();
        capacity->set_type(static_cast<game_logic::resources::ResourcesType>(protoType));
        capacity->set_max_count(count);
    }
};

TEST_F(PlayerInfoTest, ClassesRegisterTheReferenceNames) {
    EXPECT_EQ(support::registeredMethods<PlayerInfo>(), support::referenceNames("PlayerInfo"));
    EXPECT_EQ(support::registeredMethods<PlayerLeague>(), support::referenceNames("PlayerLeague"));
    EXPECT_EQ(support::registeredMethods<PlayerRank>(), support::referenceNames("PlayerRank"));
    EXPECT_EQ(support::registeredMethods<PlayerRating>(), support::referenceNames("PlayerRating"));
    // Pins the size of the reference list itself; two empty lists would also compare equal above.
    EXPECT_EQ(support::referenceNames("PlayerInfo").size(), 21u);
}

TEST_F(PlayerInfoTest, NamesAreCutAtAWholeCharacterWithAWarning) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    struct Case {
        std::string received;
        std::string stored;
        bool warned;
    };
    // Lengths are bytes, not characters. Up to 63 bytes pass unchanged; a longer name keeps at
    // most 60 bytes plus three dots. With 59 letters the euro sign would end at byte 62, so it is
    // dropped whole; with 57 it ends exactly at 60 and stays. An empty name becomes "Nomad"
    // without a warning.
    const Case cases[] = {
        {std::string(70, 'a'), std::string(60, 'a') + "...", true},
        {std::string(63, 'b'), std::string(63, 'b'), false},
        {std::string(59, 'c') + euro + std::string(10, 'c'), std::string(59, 'c') + "...", true},
        {std::string(57, 'd') + euro + std::string(10, 'd'), std::string(57, 'd') + euro + "...", true},
        {"", "Nomad", false},
    };
    for (const Case& c : cases) {
        PlayerInfo player(nullptr, false);
        // Capture has to start before load(), since the warning is written while the name is read.
        logCapture.start();
        EXPECT_TRUE(player.load(meta::playerInfo(c.received)));
        const std::string log = logCapture.take();
        EXPECT_EQ(player.getName(), c.stored) << c.received;
        // The warning reports the received size in bytes, 70 for the first case, not the size
        // after the cut.
        EXPECT_EQ(log.find("PlayerInfo: WARNING: playerName length( " + std::to_string(c.received.size()) +
                           " ) > 64 !") != std::string::npos,
                  c.warned)
            << log;
    }
}

TEST_F(PlayerInfoTest, ThePlaceholderNameGivesAFreeRenameOnlyToTheOwnBase) {
    auto info = meta::playerInfo("Enter your name");
    info.set_count_name_selected(0);
    // No name has been selected yet and the record still carries the placeholder, so the own base
    // is granted one selection. The same message loaded outside the own base grants none.
    EXPECT_EQ(loadOwn(info)->getPlayerInfo().getNameSelectionsLeft(), 1);
    PlayerInfo guestCopy(nullptr, false);
    guestCopy.load(info);
    EXPECT_EQ(guestCopy.getNameSelectionsLeft(), 0);
}

TEST_F(PlayerInfoTest, ResourcesCapacitiesAndTypes) {
    auto info = meta::playerInfo("Vega");
    addResource(info, 1, 500);   // titan
    addResource(info, 2, 300);   // energy
    addResource(info, 4, 77);    // antimatter in the list, read from its own field
    addCapacity(info, 2, 9000);  // energy only
    info.set_antimatter(15);
    PlayerInfo player(nullptr, false);
    ASSERT_TRUE(player.load(info));
    EXPECT_TRUE(player.isValid());
    using namespace gameAPI::resources;
    EXPECT_EQ(player.getResource(rtTitan), 500);
    EXPECT_EQ(player.getCapacity(rtTitan), 500) << "a capacity not listed equals the amount";
    EXPECT_EQ(player.getCapacity(rtEnergy), 9000);
    // The amount comes from the separate antimatter field (15), but the unlisted capacity falls
    // back to the amount in the resource list (77), so the two may disagree.
    EXPECT_EQ(player.getResource(rtAntimatter), 15);
    EXPECT_EQ(player.getCapacity(rtAntimatter), 77);
    // An out-of-range type answers -1 and asserts instead of reading past the stored resources.
    EXPECT_EQ(player.getResource(static_cast<ResourceType>(3)), -1);
    EXPECT_EQ(asserts.take(), Strings{"resourceType < numResourceTypes"});

    auto negative = meta::playerInfo("Vega");
    // Read as a signed 32-bit number this is -16, which stops the load: it returns false and the
    // record stays invalid.
    addCapacity(negative, 1, 0xFFFFFFF0u);
    PlayerInfo refused(nullptr, false);
    EXPECT_FALSE(refused.load(negative));
    EXPECT_FALSE(refused.isValid());
    // A failed load does not roll back, so callers have to look at the result or isValid() and not
    // at whether fields are filled.
    EXPECT_EQ(refused.getName(), std::string("Vega")) << "what was read before the stop stays";
    EXPECT_EQ(asserts.take(), Strings{"resourceCount >= 0"});
}

TEST_F(PlayerInfoTest, LeagueLoadClampsIntoItsRanges) {
    // The top headquarters level is also the highest league, so changing the building's levels
    // moves the expected clamp below.
    const int32_t highest = gameAPI::Building::getInfo_maxLevel(gameAPI::Building::btHeadquarters);
    ASSERT_EQ(highest, 10);
    struct Case {
        uint32_t league;
        uint32_t progress;
        bool unseen;
        std::optional<uint32_t> last;
        int32_t expectedLeague, expectedProgress;
        bool seen;
        int32_t expectedLast;
        Strings asserted;
    };
    // League 50 is cut to 10 silently, while progress 150 is cut to 100 with an assert. The
    // message says "unseen" and the model answers "seen", so the flag is inverted. A missing last
    // league reads as -1.
    const Case cases[] = {
        {50, 20, false, std::nullopt, 10, 20, true, -1, {}},
        {3, 150, true, 2, 3, 100, false, 2, {"mLeagueProgress >= 0 && mLeagueProgress <= 100"}},
    };
    for (const Case& c : cases) {
        auto info = meta::playerInfo("Vega");
        info.set_league_id(c.league);
        info.set_league_progress(c.progress);
        info.set_new_league_unseen(c.unseen);
        // Left unset when the case has no value, because an absent field must be told apart from a
        // league of 0.
        if (c.last) info.set_last_league_id(*c.last);
        PlayerInfo player(nullptr, false);
        player.load(info);
        PlayerLeague& league = player.getLeague();
        EXPECT_EQ(league.getLeagueId(), c.expectedLeague);
        EXPECT_EQ(league.getLeagueProgress(), c.expectedProgress);
        EXPECT_EQ(league.isPlayerSee(), c.seen);
        EXPECT_EQ(league.getLastLeagueId(), c.expectedLast);
        EXPECT_EQ(asserts.take(), c.asserted);
    }
}

TEST_F(PlayerInfoTest, LeagueUpdatesNeverFallAndTellTheScriptsOfARise) {
    ScriptHandler handler;
    struct Case {
        int32_t league, progress;
        int32_t expectedLeague, expectedProgress;
        bool seen;
        Strings heard;
        Strings asserted;
    };
    // Starting from league 3 with progress 20, the two values are judged separately. League 2 or
    // 11 is refused, yet its progress of 40 or 30 is stored. League 4 is accepted although
    // progress 120 is refused, so the old 20 remains. A rise is what marks the league unseen and
    // calls the script; a mere progress change does neither.
    const Case cases[] = {
        {3, 40, 3, 40, true, {}, {}},
        {2, 40, 3, 40, true, {}, {"leagueId >= mLeagueId"}},
        {4, 120, 4, 20, false, {"onChangePlayerLeague"}, {"leagueProgress >= 0 && leagueProgress <= 100"}},
        {11, 30, 3, 30, true, {}, {"leagueId >= minLeagueValue && leagueId <= maxLeagueValue"}},
    };
    // A new base for each case, since an accepted update would raise the floor for the next one.
    for (const Case& c : cases) {
        auto info = meta::playerInfo("Vega");
        info.set_league_id(3);
        info.set_league_progress(20);
        StarBase* base = loadOwn(info);
        base->setListener(handler.makeListener());
        // Drops whatever the handler has heard so far, so that the later take() shows the update
        // alone.
        handler.take();
        PlayerLeague& league = base->getPlayerInfo().getLeague();
        league.update(c.league, c.progress);
        EXPECT_EQ(league.getLeagueId(), c.expectedLeague) << c.league;
        EXPECT_EQ(league.getLeagueProgress(), c.expectedProgress) << c.league;
        EXPECT_EQ(league.isPlayerSee(), c.seen) << c.league;
        EXPECT_EQ(handler.take(), c.heard) << c.league;
        EXPECT_EQ(asserts.take(), c.asserted) << c.league;
        EXPECT_TRUE(takeActions().empty()) << "an update sends nothing";
    }
}

TEST_F(PlayerInfoTest, RaisingAndSeeingTheLeague) {
    ScriptHandler handler;
    auto info = meta::playerInfo("Vega");
    info.set_league_id(9);
    info.set_league_progress(37);
    info.set_last_league_id(8);
    StarBase* base = loadOwn(info);
    base->setListener(handler.makeListener());
    // Empties the action queue after loading, so the actions compared below come from
    // setPlayerSee().
    takeActions();
    PlayerLeague& league = base->getPlayerInfo().getLeague();
    league.setPlayerSee();
    const auto actions = takeActions();
    ASSERT_EQ(actionNames(actions), Strings{"on_new_league_see"});
    EXPECT_EQ(actions[0].args[0].name(), "league_progress");
    // The action carries the current progress, 37, and not the league number.
    EXPECT_EQ(intArgs(actions[0]), std::vector<int32_t>{37});
    // Raising moves the old league into the last one: 9 becomes 10 with 9 remembered, and the new
    // league counts as unseen again.
    league.raiseLeague();
    EXPECT_EQ(league.getLeagueId(), 10);
    EXPECT_EQ(league.getLastLeagueId(), 9);
    EXPECT_FALSE(league.isPlayerSee());
    league.raiseLeague();
    EXPECT_EQ(league.getLeagueId(), 10) << "the highest league stays";
    // One call for two raises: the second is stopped at league 10 and stays silent.
    EXPECT_EQ(handler.take(), Strings{"onChangePlayerLeague"});
}

TEST_F(PlayerInfoTest, ScriptsSelectACountryInCapitalsAndSendItAsGiven) {
    luaZev::create(nullptr);
    StarBase* base = loadOwn(meta::playerInfo("Vega"));
    takeActions();
    // Points into the base's own record, not at a copy, so that what the script changes is seen
    // through the base.
    PlayerInfo* player = &base->getPlayerInfo();
    // A code must have exactly two characters. The refusal comes before anything is sent, which
    // the empty action list confirms.
    EXPECT_EQ(run(player, "return player:selectCountry('deu')"), "false");
    EXPECT_EQ(asserts.take(), Strings{"countryCode && strlen(countryCode) == 2"});
    EXPECT_TRUE(takeActions().empty());
    // The stored code is turned into capitals while the action keeps the script's spelling, so
    // "de" reads back as "DE" but is sent as "de".
    EXPECT_EQ(run(player, "return tostring(player:selectCountry('de')) .. player:getSelectedCountryCode()"), "trueDE");
    const auto actions = takeActions();
    ASSERT_EQ(actionNames(actions), Strings{"set_country_code"});
    EXPECT_EQ(actions[0].args[0].name(), "country_code");
    EXPECT_EQ(actions[0].args[0].string_value(), "de");
    luaZev::destroy();
}

TEST_F(PlayerInfoTest, ScriptsCollectTheCorporationJoinCrystalsOnce) {
    luaZev::create(nullptr);
    auto info = meta::playerInfo("Vega");
    info.set_crystals(10);
    // Must be false for the reward to be open; the first successful call turns it to true.
    info.set_received_crystals_for_corporation_join(false);
    info.set_crystals_for_corporation_join(250);
    StarBase* base = loadOwn(info);
    takeActions();
    PlayerInfo* player = &base->getPlayerInfo();
    EXPECT_EQ(run(player, "return player:receiveCrystalsForCorporationJoin()"), "250");
    // The second call finds the reward already received and answers 0, so the crystals rise once,
    // from 10 to 260, and one action is sent for both calls.
    EXPECT_EQ(run(player, "return player:receiveCrystalsForCorporationJoin()"), "0");
    EXPECT_EQ(run(player, "return player:hasReceivedCrystalsForCorporationJoin()"), "true");
    EXPECT_EQ(base->getCrystals(), 260);
    const auto actions = takeActions();
    ASSERT_EQ(actionNames(actions), Strings{"collect_corporation_join_reward"});
    EXPECT_EQ(intArgs(actions[0]), std::vector<int32_t>{250});
    luaZev::destroy();
}

TEST_F(PlayerInfoTest, ARecordWithoutAStarBaseAnswersNeutrallyAndChangesNothing) {
    luaZev::create(nullptr);
    auto info = meta::playerInfo("Raider");
    info.set_received_crystals_for_corporation_join(false);
    // The null star base is the point of this test: calls that would act on a base must still
    // return a plain value to the script.
    PlayerInfo copy(nullptr, false);
    copy.load(info);
    EXPECT_EQ(run(&copy, "return player:receiveCrystalsForCorporationJoin()"), "0");
    // The name itself is acceptable, but the selection is refused: the script gets false and the
    // shared assert covers both reasons.
    EXPECT_EQ(run(&copy, "return player:setPlayerName('New', false)"), "false");
    EXPECT_EQ(asserts.take(), Strings{"can && playerName && *playerName"});
    // Duel data is reachable without a base too; zero wins and zero history entries join into
    // "00".
    EXPECT_EQ(run(&copy, "local d = player:getDuelInfo() return d:getTotalWins() .. d:getDuelHistoryNum()"), "00");
    // League 0, the loaded name and a count of 0 give "0Raider0", which also shows that the
    // refused rename left "Raider" in place.
    EXPECT_EQ(run(&copy, "return player:getLeague():getLeagueId() .. player:getName() .. player:countNameSelected()"),
              "0Raider0");
    EXPECT_EQ(run(&copy, "return player:getResource(7)"), "-1");
    EXPECT_EQ(asserts.take(), Strings{"resourceType < numResourceTypes"});
    luaZev::destroy();
}

TEST_F(PlayerInfoTest, RankAndRatingScriptsStoreInMemoryOnly) {
    luaZev::create(nullptr);
    lua_State* L = luaZev::getLuaState();
    // Both objects are plain locals handed to Lua by address, so they have to outlive the script
    // calls; the state is destroyed before they go out of scope.
    PlayerRank rank;
    PlayerRating rating;
    luaPushObject(L, &rank, "luaL_PlayerRank");
    lua_setglobal(L, "rank");
    luaPushObject(L, &rating, "luaL_PlayerRating");
    lua_setglobal(L, "rating");
    // The result reads 42, 42, 7, true, then 5, 3, false. Setting the medals moves both the
    // current and the next value to 42, and the rating's nick stays not gold because the script
    // leaves it alone.
    ASSERT_EQ(luaL_dostring(L, "rank:setMedals(42) rank:setRank(7) rank:setGoldNick(true) "
                               "rating:setMedals(5) rating:setRank(3) "
                               "return rank:currentMedals() .. rank:nextMedals() .. rank:currentRank() .. "
                               "tostring(rank:isCurrentRankGold()) .. rating:getMedals() .. rating:getRank() .. "
                               "tostring(rating:isNickGold())"),
              0)
        << lua_tostring(L, -1);
    // The text belongs to the Lua state, so it is compared before destroy().
    EXPECT_EQ(std::string(lua_tostring(L, -1)), "42427true53false");
    luaZev::destroy();
}

}  // namespace
}  // namespace star_base_test
