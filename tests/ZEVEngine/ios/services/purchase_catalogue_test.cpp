/*
 * Checks the item catalogue that purchase offers and how it changes when the store answers a
 * product request. Prices start from configured defaults and are replaced only by what the store
 * returns, so an empty answer, a failure or an unavailable store leaves them usable. While a
 * request is pending no purchase can start, and one request is allowed per run. The fixture
 * supplies several stores, and useStore() switches between them within a test.
 */
#include <gtest/gtest.h>

#include "frameworks/UIKit/RunLoop.h"
#include "tests/ZEVEngine/ios/services/purchase_rig.h"

namespace {

using namespace purchase_rig;

using PurchaseCatalogueTest = PurchaseRig;

TEST_F(PurchaseCatalogueTest, CatalogueKeepsItemsWithProductsAndDefaultsUntilTheStoreAnswers) {
    // Two items share the first one's product record.
    EXPECT_EQ(purchase::getItemProduct("crystals_small"), purchase::getItemProduct("crystals_small_promo"));
    // The price comes from the shared product record, while the default price belongs to the item
    // itself, so the promo item differs from crystals_small only in the latter.
    EXPECT_STREQ(purchase::getItemPrice("crystals_small_promo"), "0.99 USD");
    EXPECT_STREQ(purchase::getItemDefaultPrice("crystals_small_promo"), "promo price");
    EXPECT_TRUE(purchase::getItemProduct("crystals_small")->consumable);
    EXPECT_EQ(purchase::getItemCustomInfo("crystals_small").getElem("amount").getInt(0), 100);
    // The platform's own key wins over the default one.
    EXPECT_STREQ(purchase::getItemProduct("premium_pass")->productId.c_str(), kPremium);

    logCapture.start();
    // Lookups that fail answer with null, an empty string or an invalid value according to their
    // type, so callers have to check before using the product.
    EXPECT_EQ(purchase::getItemProduct("a_disabled"), nullptr);
    EXPECT_STREQ(purchase::getItemPrice("no_product"), "");
    EXPECT_FALSE(purchase::getItemCustomInfo("no_product").isValid());
    EXPECT_FALSE(purchase::start("no_product"));
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Try to buy to unknown item with name 'no_product'"), std::string::npos) << log;

    ASSERT_TRUE(purchase::updateProductInfo());
    EXPECT_EQ(store.pendingProductRequests(), 1u);
    EXPECT_STREQ(purchase::getItemPrice("crystals_small"), "0.99 USD");
    EXPECT_FALSE(purchase::start("crystals_small")) << "busy while the store is asked";
    store.answerProductRequests();
    EXPECT_EQ(productsUpdated(), 1);
    // The store's own price text replaces the default, so "0.99 USD" becomes "$0.99".
    EXPECT_STREQ(purchase::getItemPrice("crystals_small"), "$0.99");
    EXPECT_STREQ(purchase::getItemProduct("crystals_small")->title.c_str(), "Crystal handful");
    EXPECT_TRUE(purchase::getItemProduct("premium_pass")->hasStoreInfo);
    // Once per run.
    EXPECT_FALSE(purchase::updateProductInfo());
    EXPECT_EQ(store.pendingProductRequests(), 0u);
}

// A product answer without products, or a failed request, still ends the request: event 66, defaults kept.
TEST_F(PurchaseCatalogueTest, EmptyOrFailedProductAnswerPostsTheUpdateAndKeepsDefaults) {
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failed" : "empty");
        // Each round needs a new run, because the product request is allowed only once. The
        // framework has already called SetUp, so tearing down first keeps the calls paired, and
        // the last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        useStore(emptyStore);
        ASSERT_TRUE(purchase::updateProductInfo());
        if (fail) {
            emptyStore.failProductRequests("offline");
        } else {
            emptyStore.answerProductRequests();
        }
        EXPECT_EQ(productsUpdated(), 1);
        EXPECT_STREQ(purchase::getItemPrice("crystals_small"), "0.99 USD");
        EXPECT_FALSE(purchase::getItemProduct("crystals_small")->hasStoreInfo);
        // An answer without products uses up the run's single request just as a good one does, yet
        // purchases are possible again.
        EXPECT_FALSE(purchase::updateProductInfo());
        EXPECT_TRUE(purchase::canStartPurchase());
    }
}

TEST_F(PurchaseCatalogueTest, ProductionStoreStartsNothing) {
    useStore(unavailableStore);
    EXPECT_FALSE(purchase::start("crystals_small"));
    EXPECT_FALSE(purchase::start("premium_pass"));
    // Reading this value after the refused start shows that the item did not enter any purchase
    // state.
    EXPECT_EQ(purchase::getPurchaseState("crystals_small"), purchase::PurchaseState::numPurchaseStates);
    EXPECT_FALSE(purchase::collectForgotten());
    // Titles and prices: the store answers on the run loop's next turn without products, and the defaults stay.
    logCapture.start();
    EXPECT_TRUE(purchase::updateProductInfo());
    // The request was accepted but is answered only by runDue(), so the update event must not have
    // been posted yet.
    EXPECT_EQ(productsUpdated(), 0);
    EXPECT_FALSE(purchase::canStartPurchase()) << "busy while the store is asked";
    RunLoop::main().runDue();
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("PurchaseCenter: productsRequest: payments disabled"), std::string::npos) << log;
    // Disabled payments are an expected condition here, so they are logged without the error
    // marker.
    EXPECT_EQ(log.find("[!!!ERROR!!!]"), std::string::npos) << log;
    EXPECT_EQ(productsUpdated(), 1);
    EXPECT_STREQ(purchase::getItemPrice("premium_pass"), "4.99 USD");
    EXPECT_TRUE(purchase::canStartPurchase());
    // The refused purchases must leave nothing behind: no finished result, no waiting alert and no
    // receipt sent for validation.
    EXPECT_TRUE(finished().empty());
    EXPECT_TRUE(waitAlerts().empty());
    EXPECT_TRUE(validations().empty());
}

TEST_F(PurchaseCatalogueTest, SubscriptionsAreRefusedOnThisPlatform) {
    logCapture.start();
    EXPECT_FALSE(purchase::start("vip"));
    EXPECT_FALSE(purchase::startWithPayload("vip", "premium_pass"));
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Try to subscribe 'vip' was failed, because subscriptions are not supported here."),
              std::string::npos)
        << log;
    // The refusal comes before the store is asked, so no request is left pending and other
    // purchases can still start.
    EXPECT_EQ(store.pendingProductRequests(), 0u);
    EXPECT_TRUE(purchase::canStartPurchase());
}

TEST_F(PurchaseCatalogueTest, NoPurchaseStartsWithoutNetwork) {
    // Zero marks the network as unreachable. The check comes first in each call, so the store
    // receives no request.
    reachable() = 0;
    EXPECT_FALSE(purchase::canStartPurchase());
    EXPECT_FALSE(purchase::start("crystals_small"));
    EXPECT_FALSE(purchase::updateProductInfo());
    EXPECT_EQ(store.pendingProductRequests(), 0u);
}

}  // namespace
