// The player's own actions on the star base: buying resources and shop items, purchased crystals, taking
// reinforcements out of a star port, chat reports, the rate window, rewarded-video speed-ups and the video count.

#include <gmock/gmock.h>
#include <lua.hpp>

#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/logic/buildings/military/StarPort.h"
#include "sources/gameAPI/logic/buildings/military/TechCenter.h"
#include "sources/gameAPI/logic/units/units.h"
#include "tests/sources/gameAPI/logic/army_rig.h"

namespace star_base_test {
namespace {

using gameAPI::StarPort;
using gameAPI::TechCenter;
using gameAPI::resources::rtTitan;
using Strings = std::vector<std::string>;

// Tests share one pattern: build a base, empty the action queue, call the action on StarBase, then
// compare the base's state, the queued actions and the recorded asserts. Both takeActions() and
// asserts.take() drain what they return, so a check placed after an earlier take sees just what
// happened in between. Moving or dropping a take changes what the later checks cover.
class StarBaseActionsTest : public ArmyTest {
protected:
    StarBase* ownBase() {
        // Queued actions are drained after the load, so the first take in a test holds the test's
        // own calls and nothing left from setting up.
        StarBase* base = load(armyBase());
        takeActions();
        return base;
    }

    // A string argument as the server reads it.
    static std::string textArg(const SentAction& action, size_t index) {
        // A short argument list gives a marker text instead of an index past the end, so a missing
        // argument shows up as a failed comparison rather than undefined behaviour.
        return index < action.args.size() ? action.args[index].string_value() : "<missing>";
    }
};

TEST_F(StarBaseActionsTest, BuyingResourcesPaysOnlyForWhatTheStoragesTake) {
    StarBase* base = ownBase();
    const int32_t crystals = base->getCrystals();
    const int32_t free = base->getResourceFreeSpace(rtTitan);
    // The purchase below takes 1000, so the base must start with more room than that for the first
    // buy to succeed and still leave space to overrun.
    ASSERT_GT(free, 1000);

    // A zero amount trips the "can" assert. It is taken here so that the last check of the test
    // can demand that no other assert was recorded.
    EXPECT_FALSE(base->buyResource(rtTitan, 0)) << "a price of 0 buys nothing";
    EXPECT_EQ(asserts.take(), Strings{"can"});

    // The price is worked out before the purchase, from the same cost function, and is then used
    // both for the balance and for the third argument of the action.
    const int32_t price = gameAPI::resources::getCrystalCost(rtTitan, 1000);
    ASSERT_TRUE(base->buyResource(rtTitan, 1000));
    EXPECT_EQ(base->getCrystals(), crystals - price);
    EXPECT_EQ(base->getResourceFreeSpace(rtTitan), free - 1000);
    auto actions = takeActions();
    ASSERT_EQ(actionNames(actions), Strings{"resource_buy_v2"});
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{1, 1000, price}));

    // More than the storages hold is refused before a crystal is spent.
    logCapture.start();
    // Only free - 1000 is left after the first purchase, so asking for the old free amount
    // overruns by exactly 1000. This refusal goes to the log and not through an assert, unlike the
    // zero amount.
    EXPECT_FALSE(base->buyResource(rtTitan, free));
    EXPECT_THAT(logCapture.take(), testing::HasSubstr("do not fit the storages"));
    EXPECT_EQ(base->getCrystals(), crystals - price);
    EXPECT_TRUE(takeActions().empty());
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(StarBaseActionsTest, AShopItemIsItsShareOfTheCapacityWithinTheFreeSpace) {
    // The size is a percentage of the total capacity: 50 of 10,000 asks for 5,000 titan. The
    // second item has a negative size to exercise the invalid case.
    setDocument(ctResourcePackShop,
                "<key>titan_half</key><dict><key>resource</key><string>titan</string><key>size</key><integer>50</integer></dict>"
                "<key>broken</key><dict><key>resource</key><string>titan</string><key>size</key><integer>-1</integer></dict>");
    ProfileData answer = armyBase();
    // Two storages of 5,000 each holding 7,000 together: 3,000 free.
    setLevelValue(ctMining, "titan_storage", 4, "capacity", 5000);
    // Each titan storage is set to 3,500, which makes the 7,000 in total. Index 0 requires that
    // the storage already has a resource entry in the built answer.
    for (auto& build : *answer.mutable_star_base()->mutable_builds()) {
        if (build.type() != builder::wireType(Building::btTitanStorage)) continue;
        build.mutable_resources(0)->set_count(3500);
    }
    // With its own capacity at 0 the headquarters adds nothing, so the total is exactly the two
    // storages: 2 x 5,000 = 10,000.
    setLevelValue(ctMining, "headquarters", 5, "capacity", 0);
    StarBase* base = load(answer);
    ASSERT_EQ(base->getResourceCapacity(rtTitan), 10000);
    ASSERT_EQ(base->getResourceFreeSpace(rtTitan), 3000);
    // Half of 10,000 would be 5,000, but only 3,000 fit, so the count is cut to the free space. An
    // invalid size gives -1, which stays distinct from a valid item that has no room.
    EXPECT_EQ(base->getShopItemResourceCount("titan_half"), 3000);
    EXPECT_EQ(base->getShopItemResourceCount("broken"), -1);
    // The cost follows the reduced 3,000 and not the nominal 5,000, so the player does not pay for
    // titan that cannot be stored.
    EXPECT_EQ(base->getShopItemCrystalCost("titan_half"), gameAPI::resources::getCrystalCost(rtTitan, 3000));
    EXPECT_TRUE(base->canBuyShopItem("titan_half"));
    takeActions();
    ASSERT_TRUE(base->buyShopItem("titan_half"));
    EXPECT_EQ(base->getResourceFreeSpace(rtTitan), 0);
    // A shop item is sent under the same action name as a direct purchase of resources; there is
    // no separate shop action.
    EXPECT_EQ(actionNames(takeActions()), Strings{"resource_buy_v2"});
}

TEST_F(StarBaseActionsTest, PurchaseAndChatTextsReachTheServerWhole) {
    StarBase* base = ownBase();
    const int32_t crystals = base->getCrystals();
    // The long texts have 48, 52 and 63 characters. Comparing them in full would reveal any cut on
    // the way into the action, and the short id sent after the 63-character one would reveal
    // leftovers of a longer text.
    const std::string transaction(48, '7');
    const std::string key = "com.zevgames.korvastellanix.crystals_pack_large_2024";
    const std::string player(63, 'p');
    ASSERT_TRUE(base->addPurchasedCrystals(500, transaction.c_str(), key.c_str()));
    EXPECT_EQ(base->getCrystals(), crystals + 500);
    EXPECT_TRUE(base->ignorePlayerInChat(player.c_str()));
    EXPECT_TRUE(base->blamePlayerInChat("short-id"));
    base->hudAnalytics("onUpgradeComplete", "headquarters");
    base->rateOnPopupCloseWithoutAction();
    const auto actions = takeActions();
    // One drain covers five calls, so this also pins that actions are queued in the order of the
    // calls.
    ASSERT_EQ(actionNames(actions),
              (Strings{"buy_crystals", "chat_ignore_user", "chat_blame_user", "ui_action", "close_rate_window"}));
    EXPECT_EQ(actions[0].args[0].int_value(), 500);
    EXPECT_EQ(textArg(actions[0], 1), transaction);
    EXPECT_EQ(textArg(actions[0], 2), key);
    EXPECT_EQ(textArg(actions[1], 0), player);
    EXPECT_EQ(textArg(actions[2], 0), "short-id");
    EXPECT_EQ(textArg(actions[3], 1), "headquarters");
    // The rate window action has no arguments at all, so its name is the whole message.
    EXPECT_TRUE(actions[4].args.empty());

    // Zero crystals are refused with one assert, and neither the balance nor the queue changes.
    EXPECT_FALSE(base->addPurchasedCrystals(0, "t", "k"));
    EXPECT_EQ(asserts.take().size(), 1u);
    EXPECT_EQ(base->getCrystals(), crystals + 500);
    EXPECT_TRUE(takeActions().empty());
}

TEST_F(StarBaseActionsTest, ReinforcementsLeaveOnlyWhenTheStoreHoldsThem) {
    StarBase* base = ownBase();
    auto* port = building<StarPort>(base, kPortUID);
    ASSERT_TRUE(port->addStoredUnits(units::utGrenadier, 4));
    // Two kinds of refusal are told apart by the assert count: a unit type that is not stored or a
    // count of 0 returns false quietly, while an unknown port or a count above the store also
    // asserts.
    struct Case {
        uint32_t port;
        int32_t unitType, count;
        bool removed;
        size_t asserted;
    };
    const Case cases[] = {
        {kPortUID, units::utMarine, 1, false, 0},    // not stored
        {kPortUID, units::utGrenadier, 0, false, 0},  // nothing to take
        {999, units::utGrenadier, 1, false, 1},       // no such port
        {kPortUID, units::utGrenadier, 5, false, 1},  // more than stored
        {kPortUID, units::utGrenadier, 3, true, 0},
    };
    // The order matters: the refused cases run first against the untouched store of 4, where 5 is
    // too many, and the last case then takes 3 of them.
    for (const Case& c : cases) {
        EXPECT_EQ(base->removeReinforcementsFromStarport(static_cast<int32_t>(c.port), c.unitType, c.count), c.removed);
        // Taking the asserts in each round also empties them, so one case cannot add to the count
        // of the next.
        EXPECT_EQ(asserts.take().size(), c.asserted) << c.port << " " << c.unitType << " " << c.count;
        const auto actions = takeActions();
        if (!c.removed) {
            EXPECT_TRUE(actions.empty()) << "nothing queued for units that did not leave";
            continue;
        }
        ASSERT_EQ(actionNames(actions), Strings{"remove_reinforcements_from_starport"});
        // The unit type is sent one higher than the game's own constant. The literal 3 is the
        // count of the single case that succeeds.
        EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{static_cast<int32_t>(kPortUID), c.unitType + 1, 3}));
    }
}

TEST_F(StarBaseActionsTest, RewardedVideosSpeedUpTheirTargetAndTellTheScripts) {
    luaZev::create(nullptr);
    lua_State* L = luaZev::getLuaState();
    // The stub table stands in for the script side: each callback appends its name and the seconds
    // it was given to "heard", which is read back at the end.
    ASSERT_EQ(luaL_dostring(L, "heard = {}\n"
                               "GUICallbackCenter = {}\n"
                               "for _, name in ipairs({'onSpeedUpUpgradeForVideoAd', 'onSpeedUpUnitProductionForVideoAd',"
                               "                       'onSpeedUpTechProductionForVideoAd'}) do\n"
                               "  GUICallbackCenter[name] = function(seconds) heard[#heard + 1] = name .. ' ' .. seconds end\n"
                               "end\n"),
              0);
    StarBase* base = ownBase();
    // Each speed-up needs something running, so an upgrade, a unit order and a technology order
    // are started first. Their own actions are then drained, leaving the queue to the speed-ups.
    ASSERT_TRUE(base->getBuildingByUID(kAcademyUID)->startUpgrade());
    ASSERT_TRUE(building<StarPort>(base, kPortUID)->addUnitToProduction(units::utMarine, 2));
    ASSERT_TRUE(building<TechCenter>(base, kTechCenterUID)->addTechToProduction(0, 1));
    takeActions();

    EXPECT_TRUE(base->speedUpUpgradeForVideoAd(0, kAcademyUID));
    EXPECT_TRUE(base->speedUpUnitProductionForVideoAd(7, kPortUID));
    EXPECT_TRUE(base->speedUpTechProductionForVideoAd(3, kTechCenterUID));
    // A building of the wrong kind and an unknown uid both return false without an assert; the
    // single assert taken below comes from service 8, while 0, 7 and 3 are accepted.
    EXPECT_FALSE(base->speedUpUnitProductionForVideoAd(1, kTechCenterUID)) << "not a star port";
    EXPECT_FALSE(base->speedUpUpgradeForVideoAd(0, 4242)) << "no such building";
    EXPECT_FALSE(base->speedUpUpgradeForVideoAd(8, kAcademyUID));
    EXPECT_EQ(asserts.take(), Strings{"service >= 0 && service < platform::numAdServices"});
    EXPECT_EQ(actionNames(takeActions()),
              (Strings{"building_upgrade_force", "star_port_production_force", "technology_production_force"}));

    // Three entries of 900 seconds each are expected, so the refused calls must not have reached
    // the scripts.
    ASSERT_EQ(luaL_dostring(L, "return table.concat(heard, ',')"), 0);
    // The text belongs to the Lua state, so it has to be compared before the state is destroyed.
    EXPECT_STREQ(lua_tostring(L, -1),
                 "onSpeedUpUpgradeForVideoAd 900,onSpeedUpUnitProductionForVideoAd 900,"
                 "onSpeedUpTechProductionForVideoAd 900");
    luaZev::destroy();
}

TEST_F(StarBaseActionsTest, TheFreebieComesOnceWithTheConfiguredVideoCount) {
    StarBase* base = ownBase();
    // The threshold lies at 15 videos: 14 leaves the time at 0, and 15 sets it to one day after
    // the current server time.
    base->setVideoWatchCount(14);
    EXPECT_EQ(base->getVideoFreebieTime(), 0);
    base->setVideoWatchCount(15);
    EXPECT_EQ(base->getVideoFreebieTime(), kServerStart + 86400);
    // The clock moves on by 500 seconds so that a recalculation at 16 videos would give a
    // different time. The unchanged value proves that the freebie time is set once.
    GSProtocol::_updateServerClock(kServerStart + 500, 0);
    base->setVideoWatchCount(16);
    EXPECT_EQ(base->getVideoFreebieTime(), kServerStart + 86400);
    EXPECT_EQ(base->getVideoWatchCount(), 16);
}

TEST_F(StarBaseActionsTest, AGuestBaseSendsNoneOfThem) {
    ProfileData answer = builder::answerForMode(gameAPI::modeGuest);
    answer.set_timestamp_banned_in_chat(static_cast<uint32_t>(kServerStart + 60));
    StarBase* base = load(answer);
    // The chat call still returns true on a guest base although nothing is queued, so its result
    // does not tell whether the server will hear of it. Buying, in contrast, is refused by the
    // canChange() assert.
    EXPECT_TRUE(base->ignorePlayerInChat("someone"));
    base->hudAnalytics("a", "b");
    EXPECT_FALSE(base->buyResource(rtTitan, 100));
    EXPECT_EQ(asserts.take(), Strings{"canChange()"});
    EXPECT_TRUE(takeActions().empty());
    EXPECT_TRUE(base->isBannedInChat());
    // The ban ends at its timestamp and not one second later: at exactly +60 the player is already
    // free to chat.
    GSProtocol::_updateServerClock(kServerStart + 60, 0);
    EXPECT_FALSE(base->isBannedInChat());
}

}  // namespace
}  // namespace star_base_test
