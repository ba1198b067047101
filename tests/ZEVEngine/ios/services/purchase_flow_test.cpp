#include <gtest/gtest.h>

#include "tests/ZEVEngine/ios/services/purchase_rig.h"

namespace {

using namespace purchase_rig;
using support::Behaviour;

class PurchaseFlowTest : public PurchaseRig {
protected:
    size_t unfinished(const char* productId) const {
        size_t count = 0;
        for (const storekit::TransactionPtr& t : store.transactions()) count += t->productIdentifier == productId;
        return count;
    }
};

TEST_F(PurchaseFlowTest, ConsumableIsValidatedThenConsumedAndReportedOnce) {
    validator.answerAlways(ReceiptValidator::accept("SERVER-TX"));
    ASSERT_TRUE(purchase::start("crystals_small"));
    EXPECT_EQ(purchase::getPurchaseState("crystals_small"), purchase::PurchaseState::sPurchasing);
    EXPECT_EQ(waitAlerts(), std::vector<bool>{true});
    store.answerProductRequests();
    ASSERT_TRUE(store.settlePayment(storekit::tsPurchased));
    const std::string receipt(store.transactions()[0]->receipt.begin(), store.transactions()[0]->receipt.end());
    EXPECT_EQ(purchase::getPurchaseState("crystals_small"), purchase::PurchaseState::sValidating);

    ASSERT_TRUE(pumpUntilFinished(1));
    const std::vector<Arg> expected = {{"bundle_id", kBundleId}, {"product_id", kCrystals}, {"receipt_data", receipt}};
    EXPECT_EQ(validator.seen(), std::vector<std::vector<Arg>>{expected});

    // A consumable reports no transaction id; its store transaction is finished.
    ASSERT_EQ(finished().size(), 1u);
    EXPECT_EQ(finished()[0].result, purchase::prPurchased);
    EXPECT_EQ(finished()[0].itemName, "crystals_small");
    EXPECT_EQ(finished()[0].transactionId, "");
    EXPECT_EQ(unfinished(kCrystals), 0u);
    EXPECT_EQ(store.finishedTransactions().size(), 1u);
    EXPECT_EQ(waitAlerts(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(purchase::canStartPurchase());
    EXPECT_FALSE(center->isBusy());
}

// The paid transaction of a non-consumable stays unfinished until the server accepted its receipt.
TEST_F(PurchaseFlowTest, NonConsumableIsFinishedOnlyAfterAcceptance) {
    validator.answerAlways(ReceiptValidator::accept("TX-PREMIUM-1"));
    gameServer.pushBehaviour(purchase::kValidationAction, Behaviour::hang);
    buy("premium_pass");
    ASSERT_TRUE(pumpUntil([this] { return !validations().empty(); }));
    EXPECT_EQ(unfinished(kPremium), 1u);
    EXPECT_TRUE(finished().empty());
    gameServer.releaseHangs();
    ASSERT_TRUE(pumpUntilFinished(1));
    EXPECT_EQ(finished()[0].result, purchase::prPurchased);
    EXPECT_EQ(finished()[0].transactionId, "TX-PREMIUM-1");
    EXPECT_EQ(unfinished(kPremium), 0u);
    EXPECT_TRUE(purchase::getItemProduct("premium_pass")->owned);

    // A queue of owned products only shows no wait alert.
    waitAlerts().clear();
    ASSERT_TRUE(purchase::start("premium_pass"));
    EXPECT_TRUE(waitAlerts().empty());
}

// A refused or lost validation fails the purchase, and the paid transaction returns through a collection.
TEST_F(PurchaseFlowTest, FailedValidationKeepsThePaymentForTheNextCollection) {
    struct Case {
        const char* name;
        const char* item;
        const char* product;
        Behaviour behaviour;
        int32_t code;  // the server's refusal when it answers
    };
    const Case cases[] = {
        {"refused non-consumable", "premium_pass", kPremium, Behaviour::answer, 12345},
        {"refused consumable", "crystals_small", kCrystals, Behaviour::answer, 12345},
        {"reset consumable", "crystals_small", kCrystals, Behaviour::reset, 0},
        {"server error consumable", "crystals_small", kCrystals, Behaviour::http500, 0},
        // Fails when the request layer gives up on it (its queue's timeout).
        {"hanging consumable", "crystals_small", kCrystals, Behaviour::hang, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.code) validator.answerNext(ReceiptValidator::refuse(c.code));
        if (c.behaviour != Behaviour::answer) gameServer.pushBehaviour(purchase::kValidationAction, c.behaviour);
        buy(c.item);
        ASSERT_TRUE(pumpUntilFinished(1, std::chrono::seconds(40)));
        EXPECT_EQ(finished()[0].result, purchase::prFailed);
        EXPECT_EQ(finished()[0].itemName, c.item);
        EXPECT_EQ(unfinished(c.product), 1u);
        EXPECT_FALSE(purchase::getItemProduct(c.item)->owned);
        EXPECT_TRUE(purchase::canStartPurchase());
        // A held request reaches the receipt check once let go; the client gave up on it already.
        gameServer.releaseHangs();
        ASSERT_TRUE(pumpUntil([this] { return validator.seen().size() == 1; }));

        validator.answerAlways(ReceiptValidator::accept("TX-LATER"));
        ASSERT_TRUE(purchase::collectForgotten());
        ASSERT_TRUE(pumpUntilFinished(2));
        EXPECT_EQ(finished()[1].result, purchase::prPurchased);
        const std::vector<std::vector<Arg>> sent = validator.seen();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_FALSE(argOf(sent[0], "collect_forgotten").has_value());
        // The same paid transaction comes again, marked as collected.
        EXPECT_EQ(argOf(sent.back(), "receipt_data"), argOf(sent[0], "receipt_data"));
        EXPECT_EQ(argOf(sent.back(), "collect_forgotten"), std::string(1, '\1'));
        EXPECT_EQ(unfinished(c.product), 0u);
    }
}

// The reported result by product kind, how the store reported the transaction and what the server said.
TEST_F(PurchaseFlowTest, ResultFollowsTheProductKindTheStoreStateAndTheServerCode) {
    struct Case {
        const char* name;
        const char* item;
        const char* product;
        storekit::TransactionState state;
        int32_t code;  // 0: success
        int32_t result;
    };
    const Case cases[] = {
        {"consumable already consumed", "crystals_small", kCrystals, storekit::tsPurchased, purchase::kCodeAlreadyConsumed, purchase::prAlreadyConsumed},
        {"non-consumable already consumed", "premium_pass", kPremium, storekit::tsPurchased, purchase::kCodeAlreadyConsumed, purchase::prPurchased},
        {"consumable already validated", "crystals_small", kCrystals, storekit::tsPurchased, purchase::kCodeAlreadyValidated, purchase::prPurchased},
        {"non-consumable already granted", "premium_pass", kPremium, storekit::tsPurchased, purchase::kCodeAlreadyGranted, purchase::prPurchased},
        {"restored non-consumable", "premium_pass", kPremium, storekit::tsRestored, 0, purchase::prRestored},
        {"restored consumable", "crystals_small", kCrystals, storekit::tsRestored, 0, purchase::prPurchased},
        {"restored non-consumable already consumed", "premium_pass", kPremium, storekit::tsRestored, purchase::kCodeAlreadyConsumed, purchase::prRestored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        validator.answerAlways(c.code ? ReceiptValidator::refuse(c.code) : ReceiptValidator::accept("TX-R"));
        // After a first collection, a transaction of an earlier run is collected as it arrives.
        ASSERT_TRUE(purchase::collectForgotten());
        store.arriveTransaction(c.product, c.state);
        ASSERT_TRUE(pumpUntilFinished(1));
        EXPECT_EQ(finished()[0].result, c.result);
        EXPECT_EQ(finished()[0].itemName, c.item);
        // Only a server-accepted non-consumable reports the server's transaction id.
        const bool reportsId = !c.code && c.product == std::string(kPremium);
        EXPECT_EQ(finished()[0].transactionId, reportsId ? "TX-R" : "");
        EXPECT_EQ(unfinished(c.product), 0u);
    }
}

// A temporary refusal is asked again at once, with the same arguments.
TEST_F(PurchaseFlowTest, TemporaryRefusalTwiceThenAcceptanceGrantsOnce) {
    validator.answerNext(ReceiptValidator::refuse(purchase::kCodeRetry), 2);
    validator.answerAlways(ReceiptValidator::accept("TX-3"));
    buy("crystals_small");
    ASSERT_TRUE(pumpUntilFinished(1));
    support::pumpFor(std::chrono::milliseconds(200));
    ASSERT_EQ(finished().size(), 1u);
    EXPECT_EQ(finished()[0].result, purchase::prPurchased);
    const std::vector<std::vector<Arg>> sent = validator.seen();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], sent[0]);
    EXPECT_EQ(sent[2], sent[0]);
    EXPECT_EQ(store.finishedTransactions().size(), 1u);
}

// Still refused at the third attempt: not a valid purchase. The payment waits in the store for a collection.
TEST_F(PurchaseFlowTest, TemporaryRefusalThreeTimesFailsAndTheCollectionGrantsLater) {
    validator.answerNext(ReceiptValidator::refuse(purchase::kCodeRetry), 3);
    buy("crystals_small");
    ASSERT_TRUE(pumpUntilFinished(1));
    EXPECT_EQ(finished()[0].result, purchase::prFailed);
    EXPECT_EQ(validator.seen().size(), 3u);
    EXPECT_EQ(unfinished(kCrystals), 1u);

    validator.answerAlways(ReceiptValidator::accept("TX-4"));
    ASSERT_TRUE(purchase::collectForgotten());
    ASSERT_TRUE(pumpUntilFinished(2));
    EXPECT_EQ(finished()[1].result, purchase::prPurchased);
    EXPECT_EQ(finished()[1].itemName, "crystals_small");
    const std::vector<std::vector<Arg>> sent = validator.seen();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(argOf(sent[3], "collect_forgotten"), std::string(1, '\1'));
    EXPECT_EQ(unfinished(kCrystals), 0u);
}

TEST_F(PurchaseFlowTest, SecondStartWhileAPurchaseIsQueuedIsRefused) {
    ASSERT_TRUE(purchase::start("crystals_small"));
    logCapture.start();
    EXPECT_FALSE(purchase::start("premium_pass"));
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Fail to start purchase for item 'premium_pass', because service is busy..."), std::string::npos);
    EXPECT_EQ(store.pendingProductRequests(), 1u);
}

// The store's payment sheet cancelled: one failed result, and the centre is free for the next purchase.
TEST_F(PurchaseFlowTest, CancelledPaymentReportsFailureAndLeavesTheCentreIdle) {
    ASSERT_TRUE(purchase::start("crystals_small"));
    store.answerProductRequests();
    ASSERT_TRUE(store.settlePayment(storekit::tsFailed));
    ASSERT_EQ(finished().size(), 1u);
    EXPECT_EQ(finished()[0].result, purchase::prFailed);
    EXPECT_EQ(finished()[0].itemName, "crystals_small");
    EXPECT_EQ(center->getMode(), PurchaseCenter::mIdle);
    EXPECT_TRUE(store.transactions().empty());
    EXPECT_TRUE(validations().empty());
    EXPECT_TRUE(purchase::start("premium_pass"));
}

}  // namespace
