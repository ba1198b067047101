// Purchases of the session: the store stand-in's results (event 67) applied to the own base, heard by a real
// script listener and sent to the test game server; the advisor upgrade's store payload.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "ZEVEngine/native/common/purchase.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/platform.h"
#include "sources/gameAPI/game_analytics.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"
#include "sources/gameAPI/logic/purchases/item_purchases.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/purchases/purchase_items.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/profile/session_rig.h"

namespace session_test {
namespace {

using gameAPI::StarBase;
namespace profile = gameAPI::profile;

// Product named for replacement in the last subscription update. It is a global because the
// platform callback that fills it captures nothing; SetUp clears it for each test.
std::string gReplacedProduct;

// Runs a whole session with an own base, a script listener and the test game server. A test fires
// a store result as an event, then checks the three places it can show: the base's state, the
// callbacks the script heard and the actions the server received.
class PurchaseItemsTest : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        // The configuration is changed before the session starts, since startup has to run on past
        // the point where the file is rewritten.
        switchExceptionReportsOn();
        platform::setGetNetworkReachabilityCallback([] { return 1; });
        platform::setIsSubscriptionSupportedCallback([] { return true; });
        platform::setIsSubscriptionUpdateSupportedCallback([] { return true; });
        platform::setUpdateSubscriptionCallback(
            [](const platform::PurchaseProduct*, const char*, const char* replaced, platform::PurchaseResultCallback) {
                gReplacedProduct = replaced;
                return true;
            });
        gReplacedProduct.clear();
        game_analytics::init();
        gameAPI::session::start();
        events.listen({EVENT_STAR_BASE_READY});
        base = enterOwnBase(builder::sampleOwnBase());
        ASSERT_NE(base, nullptr);
        base->setListener(scripts.makeListener());
    }
    void TearDown() override {
        // Transfers still running are given time to end before analytics and the session are taken
        // down.
        pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; });
        game_analytics::shutdown();
        SessionRig::TearDown();
    }

    // The sample configuration keeps exception reports off.
    void switchExceptionReportsOn() {
        // Startup is held after this step so the stored file can be rewritten, then carried on
        // through luaZev::init. If the pattern did not match, the text would be written back
        // unchanged and the test that counts exception reports would fail.
        stopAfter("purchase::init");
        const std::string path = "configs/config.plist";
        const std::string text = std::regex_replace(storage->readFile(file::stData, path),
                                                    std::regex("<key>handle_errors</key>\\s*<false/>"),
                                                    "<key>handle_errors</key><true/>");
        storage->writeFile(file::stData, path, text);
        ASSERT_TRUE(startThrough("luaZev::init"));
    }

    // What the store stand-in reports for a finished purchase.
    void storeReports(int32_t result, const char* item, const char* transaction = "T-1") {
        purchase::PurchaseFinished finished{result, item, transaction};
        // The result is applied while the event is being fired, so a test can check the base and
        // the script right after this call without pumping.
        event::fire(EVENT_PURCHASE_FINISHED, &finished);
    }

    // Waits until the game API queue is empty, then gathers the actions of all owner requests the
    // server has kept. Nothing is removed, so a test that calls this more than once must clear the
    // server's requests in between.
    std::vector<game_logic::user_actions::StarBaseUserAction> sentActions() {
        pumpUntil([] { return profile::getGameAPIQueue()->count == 0; });
        std::vector<game_logic::user_actions::StarBaseUserAction> all;
        for (const auto& request : requestsTo(kOwnerActions))
            for (const auto& action : actionsOf(request)) all.push_back(action);
        return all;
    }

    star_base_test::ScriptHandler scripts;
    StarBase* base = nullptr;
};

TEST_F(PurchaseItemsTest, CrystalPacksGrantTheirAmountAndSendTheBoughtCrystals) {
    struct Case {
        const char* item;
        int32_t crystals;  // "crys2500" has a configured "amount"
    };
    // The first pack grants the 1200 of its name; the second grants its configured 2600, not 2500.
    // The script and the server must both be told the granted amount.
    for (const Case& c : {Case{"crys1200", 1200}, Case{"crys2500", 2600}}) {
        SCOPED_TRACE(c.item);
        server.clearRequests();
        const int32_t before = base->getCrystals();
        storeReports(purchase::prPurchased, c.item);
        EXPECT_EQ(base->getCrystals(), before + c.crystals);
        // The script hears of the changed balance before the success, so its success handler
        // already sees the new crystals.
        EXPECT_EQ(scripts.take(), std::vector<std::string>({"onCrystalsChange " + std::to_string(c.crystals) +
                                                                " buy crystals",
                                                            std::string("onPurchaseSuccess ") + c.item}));
        const auto actions = sentActions();
        ASSERT_EQ(actions.size(), 1u) << "sent at once";
        EXPECT_EQ(actions[0].name(), "buy_crystals");
        ASSERT_EQ(actions[0].args_size(), 3);
        EXPECT_EQ(actions[0].args(0).int_value(), c.crystals);
        EXPECT_EQ(actions[0].args(1).string_value(), "T-1");
        EXPECT_EQ(actions[0].args(2).string_value(), c.item);
    }
}

// Restored and already consumed results are dropped without a word to the script, while a failure
// reaches it under the item's name. None of the three sends an action.
TEST_F(PurchaseItemsTest, RestoredAndConsumedPurchasesChangeNothingAndAFailureIsHeard) {
    const int32_t before = base->getCrystals();
    storeReports(purchase::prRestored, "crys500");
    storeReports(purchase::prAlreadyConsumed, "crys500");
    EXPECT_EQ(base->getCrystals(), before);
    EXPECT_TRUE(scripts.take().empty());
    storeReports(purchase::prFailed, "crys500");
    EXPECT_EQ(scripts.take(), std::vector<std::string>{"onPurchaseFailed crys500"});
    EXPECT_TRUE(sentActions().empty());
}

TEST_F(PurchaseItemsTest, APurchaseThatGrantsNothingIsReportedAsFailedAndAsAnException) {
    const int32_t before = base->getCrystals();
    for (const char* item : {"no_such_product", "special_offer_2_starter_pack", "dblCrys500", "advisor_premium"}) {
        SCOPED_TRACE(item);
        storeReports(purchase::prPurchased, item);
        EXPECT_EQ(scripts.take(), std::vector<std::string>{std::string("onPurchaseFailed ") + item});
        // Drops the asserts an item may raise; what counts here is the failure the script hears
        // and the exception report.
        asserts.take();
    }
    EXPECT_EQ(base->getCrystals(), before);
    EXPECT_FALSE(base->getPremiumAdvisor().isActive());
    EXPECT_TRUE(sentActions().empty());
    // One report per item, four in all. They travel asynchronously, so the test pumps until they
    // arrive.
    ASSERT_TRUE(pumpUntil([this] { return requestsTo("proto_gs_api/analytics/track_exception").size() == 4; }));
}

TEST_F(PurchaseItemsTest, AnAdvisorUpgradeReplacesTheRunningSubscription) {
    storeReports(purchase::prPurchased, "advisor", "SUB-1");
    ASSERT_TRUE(base->getPremiumAdvisor().isActive());
    EXPECT_EQ(base->getPremiumAdvisor().getLevel(), 0);
    const auto actions = sentActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].name(), "buy_premium_adviser");
    EXPECT_EQ(actions[0].args(0).string_value(), "SUB-1");
    EXPECT_EQ(actions[0].args(1).string_value(), "advisor");
    // Drops the callbacks of the first purchase, so the check below sees just those of the
    // upgrade.
    scripts.take();

    EXPECT_TRUE(gameAPI::purchases::startPurchase(profile::piAdvisorHigh));
    // The store is given its own product identifier, velk.advisor, not the item name "advisor"
    // that the result and the server action use.
    EXPECT_EQ(gReplacedProduct, "velk.advisor") << "the store replaces the level-0 subscription";
    EXPECT_EQ(scripts.take(), std::vector<std::string>{"onPurchaseStart advisor_high"});
    // The end value of the item list is no item: the start is refused with false and an assert.
    EXPECT_FALSE(gameAPI::purchases::startPurchase(profile::numPurchaseItems));
    EXPECT_FALSE(asserts.take().empty());
}

TEST(PurchaseItemNamesTest, NamesAndItemsMapBothWays) {
    EXPECT_EQ(profile::getPurchaseItemByName("crys1200"), profile::piCrystal1200);
    EXPECT_EQ(profile::getPurchaseItemByName("advisor_high"), profile::piAdvisorHigh);
    EXPECT_EQ(profile::getPurchaseItemByName("velkpromo9999"), profile::piPromo9999);
    // A name must match in full. "crys" is just the beginning of real names, so it gives
    // numPurchaseItems, the value that stands for no item.
    EXPECT_EQ(profile::getPurchaseItemByName("crys"), profile::numPurchaseItems);
    EXPECT_STREQ(profile::getPurchaseItemName(profile::piSpecialOffer2StarterPack), "special_offer_2_starter_pack");
}

}  // namespace
}  // namespace session_test
