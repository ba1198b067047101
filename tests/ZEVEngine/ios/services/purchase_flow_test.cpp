#include <gtest/gtest.h>

#include "tests/ZEVEngine/ios/services/purchase_rig.h"

namespace {

using namespace purchase_rig;
using support::Behaviour;
using support::GameServer;

class PurchaseFlowTest : public PurchaseRig {
protected:
    void acceptWith(const std::string& transactionId) {
        gameServer.setAnswer(purchase::kValidationAction,
                             GameServer::success(support::xmlPlist("<dict>" + key("transaction_id", transactionId) + "</dict>")));
    }
    void refuseWith(int32_t code) {
        gameServer.setAnswer(purchase::kValidationAction, GameServer::failure(code, "PurchaseError", "refused"));
    }
    size_t unfinished(const char* productId) const {
        size_t count = 0;
        for (const storekit::TransactionPtr& t : store.transactions()) count += t->productIdentifier == productId;
        return count;
    }
};

TEST_F(PurchaseFlowTest, ConsumableIsValidatedThenConsumedAndReportedOnce) {
    acceptWith("SERVER-TX");
    ASSERT_TRUE(purchase::start("crystals_small"));
    EXPECT_EQ(purchase::getPurchaseState("crystals_small"), purchase::PurchaseState::sPurchasing);
    EXPECT_EQ(waitAlerts(), std::vector<bool>{true});
    store.answerProductRequests();
    ASSERT_TRUE(store.settlePayment(storekit::tsPurchased));
    const std::string receipt(store.transactions()[0]->receipt.begin(), store.transactions()[0]->receipt.end());
    EXPECT_EQ(purchase::getPurchaseState("crystals_small"), purchase::PurchaseState::sValidating);

    ASSERT_TRUE(pumpUntilFinished(1));
    ASSERT_EQ(validations().size(), 1u);
    const std::vector<Arg> expected = {{"bundle_id", kBundleId}, {"product_id", kCrystals}, {"receipt_data", receipt}};
    EXPECT_EQ(argList(validations()[0]), expected);
    EXPECT_TRUE(store.isIssuedReceipt(receipt, kCrystals));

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
    acceptWith("TX-PREMIUM-1");
    gameServer.pushBehaviour(purchase::kValidationAction, Behaviour::hang);
    buy("premium_pass");
    ASSERT_TRUE(pumpUntil([this] { return gameServer.requestCount() >= 1 && !validations().empty(); }));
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
    };
    const Case cases[] = {
        {"refused non-consumable", "premium_pass", kPremium, Behaviour::answer},
        {"reset consumable", "crystals_small", kCrystals, Behaviour::reset},
        {"server error consumable", "crystals_small", kCrystals, Behaviour::http500},
        // Fails when the request layer gives up on it (its queue's timeout).
        {"hanging consumable", "crystals_small", kCrystals, Behaviour::hang},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        refuseWith(12345);
        if (c.behaviour != Behaviour::answer) gameServer.pushBehaviour(purchase::kValidationAction, c.behaviour);
        buy(c.item);
        ASSERT_TRUE(pumpUntilFinished(1, std::chrono::seconds(40)));
        EXPECT_EQ(finished()[0].result, purchase::prFailed);
        EXPECT_EQ(finished()[0].itemName, c.item);
        EXPECT_EQ(unfinished(c.product), 1u);
        EXPECT_FALSE(purchase::getItemProduct(c.item)->owned);
        EXPECT_TRUE(purchase::canStartPurchase());

        acceptWith("TX-LATER");
        ASSERT_TRUE(purchase::collectForgotten());
        ASSERT_TRUE(pumpUntilFinished(2));
        EXPECT_EQ(finished()[1].result, purchase::prPurchased);
        const std::vector<support::RecordedRequest> sent = validations();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_FALSE(sent[0].arg("collect_forgotten").has_value());
        EXPECT_EQ(sent.back().arg("collect_forgotten"), std::string(1, '\1'));
        EXPECT_TRUE(store.isIssuedReceipt(*sent.back().arg("receipt_data"), c.product));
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
        if (c.code) {
            refuseWith(c.code);
        } else {
            acceptWith("TX-R");
        }
        // After a first collection, a transaction of an earlier run is collected as it arrives.
        ASSERT_TRUE(purchase::collectForgotten());
        store.arriveTransaction(c.product, c.state);
        ASSERT_TRUE(pumpUntilFinished(1));
        EXPECT_EQ(finished()[0].result, c.result);
        EXPECT_EQ(finished()[0].itemName, c.item);
        EXPECT_EQ(unfinished(c.product), 0u);
    }
}

// A temporary refusal is asked again at once, with the same arguments.
TEST_F(PurchaseFlowTest, TemporaryRefusalTwiceThenAcceptanceGrantsOnce) {
    refuseWith(purchase::kCodeRetry);
    gameServer.pushBehaviour(purchase::kValidationAction, Behaviour::answer, 2);
    gameServer.pushBehaviour(purchase::kValidationAction, Behaviour::hang);
    buy("crystals_small");
    ASSERT_TRUE(pumpUntil([this] { return validations().size() == 3; }));
    acceptWith("TX-3");
    gameServer.releaseHangs();
    ASSERT_TRUE(pumpUntilFinished(1));
    support::pumpFor(std::chrono::milliseconds(200));
    ASSERT_EQ(finished().size(), 1u);
    EXPECT_EQ(finished()[0].result, purchase::prPurchased);
    const std::vector<support::RecordedRequest> sent = validations();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(argList(sent[1]), argList(sent[0]));
    EXPECT_EQ(argList(sent[2]), argList(sent[0]));
    EXPECT_EQ(store.finishedTransactions().size(), 1u);
}

// Still refused at the third attempt: not a valid purchase. The payment waits in the store for a collection.
TEST_F(PurchaseFlowTest, TemporaryRefusalThreeTimesFailsAndTheCollectionGrantsLater) {
    refuseWith(purchase::kCodeRetry);
    buy("crystals_small");
    ASSERT_TRUE(pumpUntilFinished(1));
    EXPECT_EQ(finished()[0].result, purchase::prFailed);
    EXPECT_EQ(validations().size(), 3u);
    EXPECT_EQ(unfinished(kCrystals), 1u);

    acceptWith("TX-4");
    ASSERT_TRUE(purchase::collectForgotten());
    ASSERT_TRUE(pumpUntilFinished(2));
    EXPECT_EQ(finished()[1].result, purchase::prPurchased);
    EXPECT_EQ(finished()[1].itemName, "crystals_small");
    const std::vector<support::RecordedRequest> sent = validations();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3].arg("collect_forgotten"), std::string(1, '\1'));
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
