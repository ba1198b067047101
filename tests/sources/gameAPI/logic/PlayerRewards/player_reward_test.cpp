// One reward record: what it keeps of its message, and what its claim gives the own base and sends.

#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerReward.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerRewardItem.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "tests/sources/gameAPI/logic/PlayerRewards/reward_messages.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

using gameAPI::PlayerReward;
using gameAPI::PlayerRewardItem;
using namespace reward_test;
using Strings = std::vector<std::string>;

// Loads hand-built reward messages into PlayerReward and PlayerRewardItem and applies them to a
// freshly loaded star base. The first tests read back what a record keeps, the later ones compare
// the base, the lines heard by the script handler, the log and the queued actions before and after
// a claim. Loading a base leaves lines and actions behind, so the tests that check these take them
// once before the claim. The capacity is odd on purpose of the percentages: 10 % and 50 % of it
// are not whole numbers.
constexpr int32_t kCapacity = 12345;

class PlayerRewardTest : public StarBaseTest {
protected:
    // An own base whose headquarters hold 12,345 titan and energy and nothing yet.
    StarBase* ownBase() {
        // Sets the capacity for the first two headquarters levels before the base is loaded; the
        // expectation below confirms that the loaded base uses it.
        for (int32_t level = 0; level < 2; ++level) setLevelValue(ctMining, "headquarters", level, "capacity", kCapacity);
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        // The league that the promotion cases further down count as the current one.
        answer.mutable_player_info()->set_league_id(2);
        StarBase* base = load(answer);
        EXPECT_EQ(base->getResourceCapacity(gameAPI::resources::rtTitan), kCapacity);
        return base;
    }
};

TEST_F(PlayerRewardTest, ARecordKeepsElevenItemsAndCountsEveryModuleForTheChips) {
    rewards::PlayerReward message = reward(7, rewards::CHIPS_REMOVE);
    // Thirteen modules with message tiers 1, 2, 3 in turn: tier 1 comes at i = 0, 3, 6, 9 and 12,
    // so five times, and tiers 2 and 3 four times each.
    for (int32_t i = 0; i < 13; ++i) *message.add_items() = moduleItem(1 + i % 3);
    auto* chips = message.mutable_chips_remove_info();
    // Tier 1 is listed twice, with 4 and 1, to show that the counts of one tier add up to 5
    // instead of the last one winning. Tier 2 is left out and must read 0.
    for (const auto& [tier, count] : {std::pair{1, 4}, {3, 2}, {1, 1}}) {
        auto* chip = chips->add_chips();
        chip->set_tier_type(static_cast<game_logic::modules::TierType>(tier));
        chip->set_count(count);
    }
    PlayerReward record;
    record.load(message);
    EXPECT_EQ(record.getId(), 7);
    EXPECT_EQ(record.getItemsCount(), 11);
    // The sum is 13 although 11 items are kept: the two modules that no longer fit as items still
    // count for the chips.
    EXPECT_EQ(record.getChipsModulesCount(0) + record.getChipsModulesCount(1) + record.getChipsModulesCount(2), 13);
    EXPECT_EQ(record.getChipsModulesCount(0), 5);
    EXPECT_EQ(std::vector<int32_t>({record.getChipsCount(0), record.getChipsCount(1), record.getChipsCount(2)}),
              std::vector<int32_t>({5, 0, 2}));
    ASSERT_NE(record.getItemModule(10), nullptr);
    // Message tiers start at 1 and record tiers at 0: the item at i = 10 was made with 1 + 10 % 3
    // = 2 and reads back as 1.
    EXPECT_EQ(record.getItemModule(10)->getTier(), 1);

    // Positions and tiers outside the record answer the fixed values.
    EXPECT_EQ(record.getItemType(11), PlayerRewardItem::kNoType);
    EXPECT_EQ(record.getItemCount(11), 0);
    // Position 11 is the first one past the 11 kept items, so this is the upper edge of the range;
    // the -1 calls check the lower one.
    EXPECT_EQ(record.getItemModule(11), nullptr);
    EXPECT_EQ(record.getItemMiniBoost(11).kind, 7);
    EXPECT_EQ(record.getItemMiniBoost(11).subIndex, -1);
    EXPECT_EQ(record.getItemVisualizationType(-1), 0);
    EXPECT_EQ(record.getChipsCount(3), 0);
    EXPECT_EQ(record.getChipsModulesCount(-1), 0);

    // A copy holds modules of its own.
    PlayerReward copy = record;
    // The original is cleared before the copy is read. If both shared their modules, the copy
    // would lose them here.
    record.clear();
    EXPECT_EQ(record.getItemsCount(), 0);
    EXPECT_EQ(record.getChipsCount(0), 0);
    ASSERT_NE(copy.getItemModule(0), nullptr);
    EXPECT_EQ(copy.getItemModule(0)->getTier(), 0);
}

TEST_F(PlayerRewardTest, DetailsFollowTheMessageAndALoadDropsTheOldOnes) {
    rewards::PlayerReward message = reward(3, rewards::RATE_GAME_REWARD, true);
    message.set_add_timestamp(1234);
    message.mutable_compensation_info()->set_title("Sorry");
    message.mutable_compensation_info()->set_description("For the downtime");
    // The message carries a compensation text as well as this one; for a RATE_GAME_REWARD record
    // the title and description must come from here.
    message.mutable_rate_game_info()->set_title("Thanks");
    message.mutable_rate_game_info()->set_description("For rating");
    message.mutable_ratings_season_info()->set_grade(static_cast<game_logic::ratings::Grade>(200));
    message.mutable_ratings_season_info()->set_medals(40);
    message.mutable_war_info()->set_corporation_id("corp-1");
    *message.mutable_league_tournament_info() = leagueReward(0, 1, 4).league_tournament_info();
    auto* item = message.add_items();
    *item = reward_test::item(rewards::DRONES, 2, rewards::SILVER_CHEST);
    // One day and two hours are 86400 + 7200 = 93600 seconds, the value expected below.
    item->set_drones_duration("1d2h");
    PlayerReward record;
    record.load(message);
    EXPECT_STREQ(record.getTitle(), "Thanks");
    EXPECT_STREQ(record.getDescription(), "For rating");
    EXPECT_EQ(record.getSeasonRank(), 19);
    EXPECT_EQ(record.getSeasonMedals(), 40u);
    EXPECT_STREQ(record.getOldWarCorporationId(), "corp-1");
    EXPECT_EQ(record.getLeagueRewardGroup(), 1);
    // The group id follows the last argument given to leagueReward, here 4.
    EXPECT_STREQ(record.getLeagueGroupId(), "group-4");
    EXPECT_TRUE(record.isClaimed());
    EXPECT_EQ(record.getAddTimestamp(), 1234u);
    EXPECT_EQ(record.getItemDronesDuration(0), 93600);
    EXPECT_EQ(record.getItemVisualizationType(0), rewards::SILVER_CHEST);

    // The holders clear and load again: a message without details leaves none of the old ones behind, so a
    // stale league group cannot promote on a later claim.
    record.clear();
    // Clearing keeps the id and the claimed flag, so a cleared record can still tell which reward
    // it was and that it has been claimed.
    EXPECT_EQ(record.getId(), 3);
    EXPECT_TRUE(record.isClaimed());
    record.load(reward(4, rewards::PVP_DUEL_REWARD));
    EXPECT_STREQ(record.getTitle(), "");
    EXPECT_EQ(record.getLeagueRewardGroup(), 0);
    EXPECT_EQ(record.getLeagueLeague(), 0u);
    EXPECT_EQ(record.getSeasonRank(), 0);
    EXPECT_STREQ(record.getOldWarCorporationId(), "");
    // The flag was still true after clear, so it is the load that takes it from the new message.
    EXPECT_FALSE(record.isClaimed());
    EXPECT_EQ(record.getEventType(), rewards::PVP_DUEL_REWARD);
}

struct ItemCase {
    const char* what;
    rewards::RewardItem item;
    // Titan, energy, force units and drones are compared as totals, since the base starts without
    // them. Crystals and antimatter are compared as differences, because the profile may bring
    // some.
    int32_t titan, energy, crystals, antimatter, forceUnits, drones;
    // The exact lines the script handler must hear, in order, without the drone spawn lines that
    // the test filters out.
    Strings heard;
};

TEST_F(PlayerRewardTest, EachItemKindChangesTheBaseItsOwnWay) {
    rewards::RewardItem dronesForAnHour = item(rewards::DRONES, 2);
    dronesForAnHour.set_drones_duration("1h");
    // Shares of the capacity are cut down to whole units: 10 % of 12345 is 1234.5 and gives 1234,
    // 50 % is 6172.5 and gives 6172. The other kinds are given as plain amounts.
    const std::vector<ItemCase> cases = {
        {"titan: 10 % of the capacity", item(rewards::TITAN, 10), 1234, 0, 0, 0, 0, 0, {"onChangeResourcesCount"}},
        {"energy: 50 % of the capacity", item(rewards::ENERGY, 50), 0, 6172, 0, 0, 0, 0, {"onChangeResourcesCount"}},
        {"crystals with the compensation reason", item(rewards::CRYSTALS, 25), 0, 0, 25, 0, 0, 0,
         {"onCrystalsChange 25 compensation"}},
        {"antimatter", item(rewards::ANTIMATTER, 9), 0, 0, 0, 9, 0, 0, {"onChangeResourcesCount"}},
        {"reinforcement", item(rewards::REINFORCEMENT, 3), 0, 0, 0, 0, 3, 0, {}},
        {"medals change nothing", item(rewards::MEDALS, 100), 0, 0, 0, 0, 0, 0, {}},
        {"no drones for 0", item(rewards::DRONES, 0), 0, 0, 0, 0, 0, 0, {}},
        {"two drones", dronesForAnHour, 0, 0, 0, 0, 0, 2, {}},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptHandler handler;
        StarBase* base = ownBase();
        base->setListener(handler.makeListener());
        // Drops what was heard up to here, so the comparison sees the lines of the item alone.
        handler.take();
        const int32_t crystals = base->getCrystals();
        const int32_t antimatter = base->getAntimatter();
        PlayerRewardItem record;
        record.load(c.item);
        // Applies the item directly, without a reward around it, so no claim check and no claim
        // action take part in this test.
        record.apply(*base);
        EXPECT_EQ(base->getResource(gameAPI::resources::rtTitan), c.titan);
        EXPECT_EQ(base->getResource(gameAPI::resources::rtEnergy), c.energy);
        EXPECT_EQ(base->getCrystals() - crystals, c.crystals);
        EXPECT_EQ(base->getAntimatter() - antimatter, c.antimatter);
        EXPECT_EQ(base->getPlayerInfo().getForceUnitCounter(), c.forceUnits);
        EXPECT_EQ(base->getDrones().getAdditionalDronesCount(), c.drones);
        for (int32_t i = 0; i < c.drones; ++i)
            EXPECT_EQ(base->getDrones().getAdditionalDrone(i)->endTime, kServerStart + 3600);
        Strings heard = handler.take();
        // Spawn lines are removed before the comparison, which is why the drones row expects an
        // empty list; its drones are checked by count and end time above.
        std::erase_if(heard, [](const std::string& line) { return line.starts_with("onSpawnAdditionalDron"); });
        EXPECT_EQ(heard, c.heard);
        // The base is released at the end of the turn, so the next case loads its own and starts
        // again without titan, energy and drones.
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(PlayerRewardTest, AGoldNicknameAndAMiniBoostTakeEffect) {
    StarBase* base = ownBase();
    rewards::RewardItem boost = item(rewards::MINI_BOOST, 1);
    boost.set_mini_boost(game_logic::mini_boosts::GRAB_TITAN);
    rewards::PlayerReward message = reward(5, rewards::COMPENSATION);
    *message.add_items() = boost;
    *message.add_items() = item(rewards::GOLD_NICK_NAME, 1);
    *message.add_items() = item(rewards::MINI_BOOST, 1);  // without a boost type: left out with a line
    PlayerReward record;
    record.load(message);
    // Loading the record gives nothing yet; the boost appears in the base with apply.
    EXPECT_EQ(base->getMiniBoosts().getCount(), 0);
    logCapture.start();
    record.apply(*base);
    // The untyped boost is the last of three items. It leaves a log line and adds nothing, so the
    // count below is 1 and not 2.
    EXPECT_NE(logCapture.take().find("mini boost item without a mini boost type"), std::string::npos);
    EXPECT_EQ(base->getMiniBoosts().getCount(), 1);
    gameAPI::MiniBoost::Key key = 0;
    // The base finds its boosts by key and not by the message's enum value, so the key is looked
    // up first.
    ASSERT_TRUE(gameAPI::MiniBoost::getParamInfo(game_logic::mini_boosts::GRAB_TITAN, &key));
    EXPECT_NE(base->getMiniBoosts().findBoost(key), nullptr);
    EXPECT_TRUE(base->getPlayerInfo().getPlayerRank().isCurrentRankGold());
    // The balance must still be the one of the profile: neither the boost nor the gold name may be
    // charged for.
    EXPECT_EQ(base->getCrystals(), static_cast<int32_t>(builder::answerForMode(gameAPI::modeOwn).player_info().crystals()))
        << "granted, not bought";
}

TEST_F(PlayerRewardTest, AClaimSendsItsActionOnceAndGivesItsItemsOnce) {
    StarBase* base = ownBase();
    // Empties the queue of actions left by loading, so that claim_reward is the sole action found
    // after the claim.
    takeActions();
    rewards::PlayerReward message = reward(41, rewards::COMPENSATION);
    *message.add_items() = item(rewards::ANTIMATTER, 5);
    PlayerReward record;
    record.load(message);
    const int32_t antimatter = base->getAntimatter();
    logCapture.start();
    EXPECT_TRUE(record.apply(*base));
    // The second claim is refused by the record's own claimed flag: it returns false, logs the
    // error, and the antimatter stays at plus 5 with a single action queued.
    EXPECT_FALSE(record.apply(*base));
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("applyReward(index = 41) claimed."), std::string::npos);
    EXPECT_NE(log.find("applyReward(index = 41) ERROR already claimed."), std::string::npos);
    EXPECT_TRUE(record.isClaimed());
    EXPECT_EQ(base->getAntimatter(), antimatter + 5);
    const std::vector<SentAction> actions = takeActions();
    ASSERT_EQ(actionNames(actions), Strings({"claim_reward"}));
    EXPECT_EQ(actions[0].args[0].name(), "reward_id");
    // The action names the reward by its id, 41, and not by a position in a list.
    EXPECT_EQ(intArgs(actions[0]), std::vector<int32_t>({41}));

    // A guest's base refuses the claim cleanly: nothing given, nothing queued, and the reward stays to be claimed.
    gameAPI::profile::releaseStarBase();
    StarBase* guest = load(builder::answerForMode(gameAPI::modeGuest));
    takeActions();
    PlayerReward other;
    *message.add_items() = item(rewards::CRYSTALS, 9);
    // The message now holds antimatter and crystals, so a claim that was wrongly paid would move
    // both balances compared below.
    other.load(message);
    const int32_t guestAntimatter = guest->getAntimatter();
    const int32_t guestCrystals = guest->getCrystals();
    logCapture.start();
    EXPECT_FALSE(other.apply(*guest));
    EXPECT_NE(logCapture.take().find("applyReward(index = 41) ERROR the star base is not the player's own."),
              std::string::npos);
    EXPECT_FALSE(other.isClaimed());
    EXPECT_EQ(guest->getAntimatter(), guestAntimatter);
    EXPECT_EQ(guest->getCrystals(), guestCrystals);
    // The refusal is reported in the log and by the return value; it must not raise an assertion.
    EXPECT_TRUE(asserts.take().empty());
    EXPECT_TRUE(takeActions().empty());
    // Checked besides the taken actions, so that nothing waits in the batch for a later send
    // either.
    EXPECT_TRUE(gameAPI::protocol::getBatch().items().empty());
}

struct LeagueCase {
    const char* what;
    // Reward group of the message; of the two groups used here, group 1 promotes and group 2 does
    // not.
    int32_t group;
    // League the reward was earned in. It has to equal the player's league for a promotion.
    uint32_t league;
    int32_t after;
};

TEST_F(PlayerRewardTest, OnlyAPromotingRewardOfTheCurrentLeagueRaisesIt) {
    // The base is in league 2. The first row meets both conditions and gives 2 + 1 = 3; the other
    // rows break one condition each and stay at 2.
    const std::vector<LeagueCase> cases = {
        {"group 1 of the current league", 1, 2, 3},
        {"group 1 of another league", 1, 1, 2},
        {"group 2 of the current league", 2, 2, 2},
    };
    for (const LeagueCase& c : cases) {
        SCOPED_TRACE(c.what);
        StarBase* base = ownBase();
        // The rows rest on this starting league, so the test stops here if the loaded base has
        // another one.
        ASSERT_EQ(base->getPlayerInfo().getLeague().getLeagueId(), 2);
        PlayerReward record;
        record.load(leagueReward(9, c.group, c.league));
        record.apply(*base);
        EXPECT_EQ(base->getPlayerInfo().getLeague().getLeagueId(), c.after);
        gameAPI::profile::releaseStarBase();
    }
}

}  // namespace
}  // namespace star_base_test
