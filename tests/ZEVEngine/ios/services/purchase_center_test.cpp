/*
 * Follows store transactions through the purchase centre, from arrival or payment to the moment
 * they are finished. A paid transaction stays open after it has been reported, and only
 * consumption or a completed collection by the engine finishes it, so an unfinished one is
 * reported again later. The centre does one job at a time, shown by its mode, and refuses other
 * requests until it is idle. Most tests call the platform hooks directly and record the results,
 * while one lets the engine's own service collect and validate.
 */
#include <gtest/gtest.h>

#include "tests/ZEVEngine/ios/services/purchase_rig.h"

namespace {

using namespace purchase_rig;

// The store purchase centre by its hooks, with the engine's service as its caller where it needs one.
class PurchaseCenterTest : public PurchaseRig {
protected:
    static std::vector<platform::PurchaseResult>& results() {
        static std::vector<platform::PurchaseResult> list;
        return list;
    }
    static std::vector<std::string>& receipts() {
        static std::vector<std::string> list;
        return list;
    }
    static void onResults(const platform::PurchaseResult* r, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            results().push_back(r[i]);
            // The stored result keeps only a pointer to the receipt, so its bytes are copied here,
            // during the callback. Both lists grow together, and the same index refers to the same
            // result.
            receipts().emplace_back(static_cast<const char*>(r[i].receipt), r[i].receiptSize);
        }
    }
    // The lists are static and outlast a test, so they are emptied for each one.
    void SetUp() override {
        PurchaseRig::SetUp();
        results().clear();
        receipts().clear();
    }
};

TEST_F(PurchaseCenterTest, ForgottenTransactionsWaitForTheFirstCollectionAndLaterOnesTriggerIt) {
    const storekit::TransactionPtr early = store.arriveTransaction(kPremium, storekit::tsPurchased);
    store.arriveTransaction(kCrystals, storekit::tsFailed);
    // Nothing is reported before the first collection; a failed one is finished at once.
    EXPECT_TRUE(validations().empty());
    // Two transactions arrived and one is left: the failed one is gone, while the paid one waits
    // to be collected.
    EXPECT_EQ(store.transactions().size(), 1u);

    ASSERT_TRUE(platform::collectForgottenPurchases(&onResults));
    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(results()[0].status, platform::psPurchased);
    EXPECT_STREQ(results()[0].product, kPremium);
    // The store knows only products, so a transaction that no purchase started in this run has no
    // item name.
    EXPECT_STREQ(results()[0].itemName, "");
    EXPECT_EQ(receipts()[0], std::string(early->receipt.begin(), early->receipt.end()));
    EXPECT_EQ(center->getMode(), PurchaseCenter::mIdle);

    // After a collection a newly paid transaction makes the centre ask the engine to collect at once; the
    // earlier one, still unfinished, comes again with it.
    store.arriveTransaction(kCrystals, storekit::tsPurchased);
    // Two results are expected for one new transaction, because the direct collection above
    // reported premium_pass without finishing it.
    ASSERT_TRUE(pumpUntilFinished(2));
    // Here the item names are filled in, since the engine finds the item that belongs to each
    // product.
    EXPECT_EQ(finished()[0].itemName, "premium_pass");
    EXPECT_EQ(finished()[1].itemName, "crystals_small");
    EXPECT_EQ(finished()[1].result, purchase::prPurchased);
    const std::vector<std::vector<Arg>> sent = validator.seen();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(argOf(sent[1], "product_id"), std::string(kCrystals));
    // The flag is sent as a single byte with the value 1, not as the character '1'.
    EXPECT_EQ(argOf(sent[1], "collect_forgotten"), std::string(1, '\1'));
    EXPECT_TRUE(store.transactions().empty());
}

TEST_F(PurchaseCenterTest, ConsumingWithoutAPaidTransactionAnswersNo) {
    platform::PurchaseProduct product;
    product.productId = kCrystals;
    logCapture.start();
    EXPECT_FALSE(platform::consumePurchase(&product, "crystals_small", &onResults));
    // A transaction that was never paid is not finished for it.
    ASSERT_TRUE(platform::startPurchase(&product, "crystals_small", true, &onResults));
    // Answering the product request takes the purchase as far as an open transaction, but the
    // payment is not settled.
    store.answerProductRequests();
    // Refused for another reason than the first time: the transaction now exists but is in the
    // wrong state, hence the second log text. Finishing it here would drop a payment still in
    // progress.
    EXPECT_FALSE(platform::consumePurchase(&product, "crystals_small", &onResults));
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("PurchaseCenter: fail to consume, transaction with name 'com.zev.crystals1' not found"),
              std::string::npos);
    EXPECT_NE(log.find("invalid state for consuming"), std::string::npos);
    EXPECT_TRUE(results().empty());
    EXPECT_EQ(store.transactions().size(), 1u);
    EXPECT_TRUE(store.finishedTransactions().empty());
}

// A paid consumable keeps the centre in mPurchasing until it is consumed. A product request
// accepted in between would disturb that purchase, so it is refused and the mode must not change.
TEST_F(PurchaseCenterTest, ProductRequestWhileAConsumableWaitsIsRefused) {
    platform::PurchaseProduct product;
    product.productId = kCrystals;
    ASSERT_TRUE(platform::startPurchase(&product, "crystals_small", true, &onResults));
    store.answerProductRequests();
    ASSERT_TRUE(store.settlePayment(storekit::tsPurchased));
    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(results()[0].status, platform::psPurchased);
    EXPECT_STREQ(results()[0].itemName, "crystals_small");

    const char* ids[] = {kPremium};
    EXPECT_FALSE(platform::requestProductInfo(ids, 1, nullptr, 0, &purchase::onProductInfo));
    EXPECT_EQ(center->getMode(), PurchaseCenter::mPurchasing);

    // Its consumption ends the purchase with one consumed result.
    ASSERT_TRUE(platform::consumePurchase(&product, "crystals_small", &onResults));
    ASSERT_EQ(results().size(), 2u);
    EXPECT_EQ(results()[1].status, platform::psConsumed);
    // The consumed result carries the same receipt as the purchased one, so the two can be
    // matched.
    EXPECT_EQ(receipts()[1], receipts()[0]);
    EXPECT_EQ(center->getMode(), PurchaseCenter::mIdle);
    EXPECT_TRUE(store.transactions().empty());
}

TEST_F(PurchaseCenterTest, RestoreReportsRestoredTransactionsWithoutItems) {
    store.arriveTransaction(kPremium, storekit::tsPurchased);
    ASSERT_TRUE(center->restorePurchases(&onResults));
    // Refused because the restore is still running; its results are delivered only by
    // finishRestore().
    EXPECT_FALSE(platform::collectForgottenPurchases(&onResults));
    store.finishRestore();
    ASSERT_EQ(results().size(), 1u);
    // The transaction arrived as purchased but is reported as psRestored, so the status tells the
    // caller which request brought it.
    EXPECT_EQ(results()[0].status, platform::psRestored);
    EXPECT_STREQ(results()[0].product, kPremium);
    EXPECT_STREQ(results()[0].itemName, "");
    EXPECT_EQ(center->getMode(), PurchaseCenter::mIdle);
}

}  // namespace
