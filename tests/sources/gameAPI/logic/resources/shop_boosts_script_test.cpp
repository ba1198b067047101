// The script classes ResourcesShop, MiniBoostsHelper, MiniBoosts and UnlocksHelper on the sample own base of a
// session: store crystal packs through the purchase facade, resource packs and boosts bought for crystals, and
// the unlock states, with the queued actions decoded as the server reads them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoostsScriptExport.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/logic/Unlocks/UnlocksHelperScriptExport.h"
#include "sources/gameAPI/logic/resources/ResourcesShopScriptExport.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/script_run.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/export_reference.h"
#include "tests/support/model_scripts/model_interface.h"

namespace session_test {
namespace {

using gameAPI::StarBase;
using gameAPI::resources::rtTitan;
using script_run::run;
using star_base_test::SentAction;
using Texts = std::vector<std::string>;

// Item names handed to the store, in order of the requests. It is global because the callback that
// fills it captures nothing, and SetUp clears it so that no test sees the items of another.
std::vector<std::string> gStoreStarts;

// Tests call the script classes through Lua text given to run(), which returns the results joined
// by commas, and then compare the base, the queued actions, the assertions and the calls the
// scripts heard.
class ShopBoostsScriptTest : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        platform::setGetNetworkReachabilityCallback([] { return 1; });
        // Stands in for the platform store. It notes the item and reports a started purchase, but
        // never calls the result callback, so no purchase completes and no crystals are credited.
        platform::setStartPurchaseCallback(
            [](const platform::PurchaseProduct*, const char* item, bool, platform::PurchaseResultCallback) {
                gStoreStarts.emplace_back(item);
                return true;
            });
        gStoreStarts.clear();
        support::registerModelInterface();
        scripts = std::make_unique<star_base_test::ScriptHandler>();
        gameAPI::session::start();
        events.listen({EVENT_STAR_BASE_READY});
    }
    void TearDown() override {
        // The base is released before the handler is destroyed, because the base's listener was
        // made by that handler.
        gameAPI::profile::releaseStarBase();
        scripts.reset();
        SessionRig::TearDown();
    }

    // Enters the sample base with the given crystals. Actions and script calls caused by entering
    // are dropped, so a test sees only its own. The result can be null, so callers check it first.
    StarBase* enter(int32_t crystals) {
        builder::ProfileData answer = builder::sampleOwnBase();
        answer.mutable_player_info()->set_crystals(crystals);
        StarBase* base = enterOwnBase(answer);
        if (base) base->setListener(scripts->makeListener());
        star_base_test::takeActions();
        scripts->take();
        return base;
    }

    std::unique_ptr<star_base_test::ScriptHandler> scripts;
};

TEST_F(ShopBoostsScriptTest, NamesFollowTheReferenceLists) {
    // Each comparison covers the whole list: a script method added, removed or renamed must be
    // changed in the reference list too.
    EXPECT_EQ(support::registeredMethods<ResourcesShop>(), support::referenceNames("ResourcesShop"));
    EXPECT_EQ(support::registeredMethods<MiniBoostsHelper>(), support::referenceNames("MiniBoostsHelper"));
    EXPECT_EQ(support::registeredMethods<gameAPI::MiniBoosts>(), support::referenceNames("MiniBoosts"));
    EXPECT_EQ(support::registeredMethods<UnlocksHelper>(), support::referenceNames("UnlocksHelper"));
}

TEST_F(ShopBoostsScriptTest, WithoutAStarBaseRowsAnswerNeutralValues) {
    // Without a base, buying and finishing have no effect, and the value and end time read 0. The
    // price 30, the value 10, the duration 24 and the minimum headquarters level 3 are still
    // answered, as they need no base.
    EXPECT_EQ(run("MiniBoostsHelper:onBuy(4, 2) MiniBoostsHelper:onFinish(0, -1) "
                  "return MiniBoostsHelper:getBoostValue(4, 2), MiniBoostsHelper:getBoostEndTimestamp(4, 2), "
                  "MiniBoostsHelper:getBoostPrice(4, 2), MiniBoostsHelper:config_getBoostValue(4, 2), "
                  "MiniBoostsHelper:config_getBoostDuration(4, 2), MiniBoostsHelper:config_getMinHQLevel()"),
              "0,0,30,10,24,3");
    // The count is -1 when there is no base. A full storage answers 0 instead, as the resource
    // pack test shows, so scripts can tell the two apart.
    EXPECT_EQ(run("return ResourcesShop:getShopItemResourceCount('titan_pack_small'), "
                  "ResourcesShop:canBuyResource('titan_pack_small'), ResourcesShop:buyResource('titan_pack_small')"),
              "-1,false,false");
    // Type 17 lies outside the range 1 to 16 and still counts as unlocked, while an existing type
    // such as 5 reads state 0.
    EXPECT_EQ(run("return UnlocksHelper:getState(5), UnlocksHelper:isUnlockedState(17), UnlocksHelper:getState(0)"),
              "0,true,0");
    EXPECT_EQ(asserts.take(), (Texts{"starBase", "starBase", "starBase"})) << "a temporary record answers";
}

TEST_F(ShopBoostsScriptTest, AStoreCrystalPackGoesToTheStoreAndSpendsNothing) {
    StarBase* base = enter(100);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(run("return ResourcesShop:canBuyResource('crys500'), ResourcesShop:buyResource('crys500')"), "true,true");
    // One entry exactly: canBuyResource only asks, and just buyResource goes to the store.
    EXPECT_EQ(gStoreStarts, Texts{"crys500"});
    EXPECT_EQ(base->getCrystals(), 100);
    EXPECT_TRUE(star_base_test::takeActions().empty());
}

TEST_F(ShopBoostsScriptTest, AResourcePackTakesWhatTheStoragesHold) {
    // Installed before the base is entered. The only pack offers 50 % of the storage capacity in
    // titan.
    star_base_test::setDocument(ctResourcePackShop,
                                "<key>titan_half</key><dict><key>resource</key><string>titan</string>"
                                "<key>size</key><integer>50</integer></dict>");
    StarBase* base = enter(1000);
    ASSERT_NE(base, nullptr);
    const int32_t capacity = base->getResourceCapacity(rtTitan);
    // Half of a capacity above 6000 is more than 3000, so the 3000 of free space left by the next
    // step is the tighter limit and decides the size of the pack.
    ASSERT_GT(capacity, 6000);
    ASSERT_TRUE(base->addResource(rtTitan, base->getResourceFreeSpace(rtTitan) - 3000));
    // Type 0 is titan, the amount is cut to the 3000 that fit, and the price of 9 crystals is for
    // that cut amount.
    EXPECT_EQ(run("return ResourcesShop:getShopItemResourceType('titan_half'), "
                  "ResourcesShop:getShopItemResourceCount('titan_half'), ResourcesShop:getShopItemCrystalCost('titan_half')"),
              "0,3000,9");
    EXPECT_EQ(run("return ResourcesShop:buyResource('titan_half')"), "true");
    // 1000 - 9 = 991.
    EXPECT_EQ(base->getCrystals(), 991);
    EXPECT_EQ(base->getResourceFreeSpace(rtTitan), 0);
    const std::vector<SentAction> actions = star_base_test::takeActions();
    ASSERT_EQ(star_base_test::actionNames(actions), Texts{"resource_buy_v2"});
    // The action names titan by its protocol number 1, while the script call above answers 0 for
    // the same resource. Amount and price are the ones quoted before.
    EXPECT_EQ(star_base_test::intArgs(actions[0]), (std::vector<int32_t>{1, 3000, 9}));

    EXPECT_EQ(run("return ResourcesShop:getShopItemResourceCount('titan_half'), "
                  "ResourcesShop:canBuyResource('titan_half'), ResourcesShop:buyResource('titan_half')"),
              "0,false,false") << "a full storage takes nothing and pays nothing";
    // Asking about a full storage is silent. The single assertion comes from trying to buy all the
    // same.
    EXPECT_EQ(asserts.take(), Texts{"can"});
    EXPECT_EQ(base->getCrystals(), 991);
    EXPECT_TRUE(star_base_test::takeActions().empty());
}

TEST_F(ShopBoostsScriptTest, BoostsAreBoughtForCrystalsAndTheScriptsAlwaysHear) {
    StarBase* base = enter(40);
    ASSERT_NE(base, nullptr);
    // The server time is handed to Lua as a global, so the script can return the end of the boost
    // as a difference and the expected text does not depend on the clock.
    lua_pushnumber(luaZev::getLuaState(), static_cast<double>(game_tools::getServerTime()));
    lua_setglobal(luaZev::getLuaState(), "serverTime");
    // The configured duration of 24 is in hours: 24 * 3600 = 86400 seconds from now.
    EXPECT_EQ(run("MiniBoostsHelper:onBuy(4, 2) return MiniBoostsHelper:getBoostValue(4, 2), "
                  "MiniBoostsHelper:getBoostEndTimestamp(4, 2) - serverTime"),
              "10,86400");
    // 40 - 30 = 10, which is too little for the next boost below.
    EXPECT_EQ(base->getCrystals(), 10);
    const std::vector<SentAction> actions = star_base_test::takeActions();
    ASSERT_EQ(star_base_test::actionNames(actions), Texts{"mini_boost_buy"});
    // A single number goes to the server for the pair 4, 2.
    EXPECT_EQ(star_base_test::intArgs(actions[0]), std::vector<int32_t>{9});
    // The order matters to scripts: the crystals have already changed when onBuyMiniboost arrives.
    EXPECT_EQ(scripts->take(), (Texts{"onCrystalsChange -30 buy mini boost", "onChangeResourcesCount", "onBuyMiniboost 4 2"}));

    EXPECT_EQ(run("return MiniBoostsHelper:getBoostValue(2, 1), MiniBoostsHelper:getBoostEndTimestamp(2, 1)"), "0,0");
    // The price exceeds the 10 crystals left, so the purchase stops at the assertion on the new
    // balance and the boost stays at 0.
    EXPECT_EQ(run("MiniBoostsHelper:onBuy(2, 1) return MiniBoostsHelper:getBoostValue(2, 1)"), "0");
    EXPECT_EQ(asserts.take(), Texts{"newCrystals >= 0"});
    EXPECT_EQ(base->getCrystals(), 10) << "too few crystals";
    EXPECT_TRUE(star_base_test::takeActions().empty());
    // onBuyMiniboost arrives even though nothing was bought, so a script must not take it as proof
    // of a purchase and has to read the boost value.
    EXPECT_EQ(scripts->take(), Texts{"onBuyMiniboost 2 1"});
}

TEST_F(ShopBoostsScriptTest, OpeningALockedFeature) {
    // Entering with no crystals shows that opening a feature costs none.
    ASSERT_NE(enter(0), nullptr);
    // Zero means not found, which works because valid types begin at 1.
    int32_t locked = 0;
    int32_t introduced = 0;
    // Picks the first locked and the first introduced feature from the sample base instead of
    // fixed numbers. The asserts below stop the test if the sample has none of either kind.
    for (int32_t type = Unlocks::MAIN; type < Unlocks::NUM; ++type) {
        const int32_t state = getCurrentUnlocks().getState(type);
        if (state == Unlocks::LOCKED && !locked) locked = type;
        if (state == Unlocks::TUTORIAL && !introduced) introduced = type;
    }
    ASSERT_NE(locked, 0);
    ASSERT_NE(introduced, 0);
    const std::string lockedText = std::to_string(locked);
    // A locked feature reads 1. One in the tutorial state already counts as unlocked.
    EXPECT_EQ(run("return UnlocksHelper:getState(" + lockedText + "), UnlocksHelper:isUnlockedState(" + lockedText +
                  "), UnlocksHelper:isUnlockedState(" + std::to_string(introduced) + ")"),
              "1,false,true");
    EXPECT_EQ(run("UnlocksHelper:openState(" + lockedText + ") return UnlocksHelper:getState(" + lockedText +
                  "), UnlocksHelper:isUnlockedState(" + lockedText + ")"),
              "3,true");
    const std::vector<SentAction> actions = star_base_test::takeActions();
    ASSERT_EQ(star_base_test::actionNames(actions), Texts{"set_unlock_state"});
    EXPECT_EQ(star_base_test::intArgs(actions[0]), (std::vector<int32_t>{locked, 3}));
    logCapture.start();
    // 17 is one past the last valid type. The answer is state 0 and unlocked, and the mistake
    // shows only in the log.
    EXPECT_EQ(run("return UnlocksHelper:getState(17), UnlocksHelper:isUnlockedState(17)"), "0,true");
    EXPECT_THAT(logCapture.take(), testing::HasSubstr("Unlock type( 17 ) incorrect! Valide range[ 1: 16 ]"));

    gameAPI::protocol::disableActions();  // no action can be queued any more
    logCapture.start();
    // The state changes to 3 locally even when the action cannot be queued. The failure is only
    // logged, so the server hears nothing of the change.
    EXPECT_EQ(run("UnlocksHelper:openState(" + std::to_string(introduced) + ") return UnlocksHelper:getState(" +
                  std::to_string(introduced) + ")"),
              "3");
    EXPECT_THAT(logCapture.take(),
                testing::HasSubstr("Failed send Action to open state_type( " + std::to_string(introduced) + " )!\n"));
    EXPECT_TRUE(star_base_test::takeActions().empty());
}

}  // namespace
}  // namespace session_test
