#pragma once

#include <string>
#include <vector>

#include "ZEVEngine/native/common/purchase.h"
#include "ZEVEngine/native/core/platform.h"
#include "frameworks/StoreKit/store_kit.h"

// The store back-end of the purchase service: product requests, payments, consumption of validated
// purchases, restores and the transactions paid but never finished ("forgotten"). One instance, which
// installs the store hooks and observes the payment queue while it lives; one store operation at a time.
// A purchased transaction stays unfinished in the store until the engine consumes it after the game server
// accepted its receipt, so a purchase whose validation failed comes back as a forgotten one.
class PurchaseCenter final : private storekit::ProductsRequestDelegate, private storekit::PaymentTransactionObserver {
public:
    enum Mode : int32_t {
        mPurchasing = 0,
        mRestoring,
        mRequestingProductInfo,
        mCollectingForgotten,
        mIdle,
    };

    explicit PurchaseCenter(storekit::Store& store);
    ~PurchaseCenter();
    PurchaseCenter(const PurchaseCenter&) = delete;
    PurchaseCenter& operator=(const PurchaseCenter&) = delete;

    static PurchaseCenter* get();

    Mode getMode() const { return mMode; }
    bool isBusy() const { return mMode != mIdle; }
    // Ends the current operation, delivering what it owes.
    void closeSession();

    bool requestProductInfo(const std::vector<std::string>& productIds, platform::ProductInfoCallback callback);
    bool startPurchase(const std::string& productId, const char* itemName, bool consumable,
                       platform::PurchaseResultCallback callback);
    // Finishes the store transaction of a purchase the game server accepted; the consumed result reaches the
    // callback before this returns.
    bool consumePurchase(const std::string& productId, const char* itemName, platform::PurchaseResultCallback callback);
    bool restorePurchases(platform::PurchaseResultCallback callback);
    bool collectForgottenPurchases(platform::PurchaseResultCallback callback);

private:
    struct RestoredInfo {
        std::string product;
        std::vector<uint8_t> receipt;
    };

    void productsRequestDidReceiveResponse(storekit::RequestId request,
                                           const std::vector<storekit::Product>& products) override;
    void productsRequestDidFail(storekit::RequestId request, const std::string& error) override;
    void productsRequestDidFinish(storekit::RequestId request) override;
    void paymentQueueUpdatedTransactions(const std::vector<storekit::TransactionPtr>& transactions) override;
    void paymentQueueRestoreFailed(const std::string& error) override;
    void paymentQueueRestoreFinished() override;
    bool paymentQueueShouldAddStorePayment(const storekit::Product& product) override;

    void processProductInfos(const std::vector<storekit::Product>& products);
    void processPurchaseTransactions(const std::vector<storekit::TransactionPtr>& transactions);
    void collectRestoredProducts(const std::vector<storekit::TransactionPtr>& transactions);
    void processRestoredProducts();
    // The engine starts a purchase or a collection only once its own queue is empty, so a purchase still
    // waiting for its consumption then was given up (its validation failed): it becomes a forgotten one.
    void abandonWaitingPurchase();
    bool isForgotten(const storekit::TransactionPtr& transaction) const;

    storekit::Store& mStore;
    storekit::RequestId mRequest = 0;
    Mode mMode = mIdle;
    platform::ProductInfoCallback mRequestProductInfoFinishCallback = nullptr;
    platform::PurchaseResultCallback mFinishCallback = nullptr;
    bool mResponseProcessed = true;
    std::string mProductId;
    SimpleString<64> mItemName;
    bool mItemIsConsumable = false;
    bool mAwaitingConsumption = false;
    std::vector<RestoredInfo> mRestoredProducts;
    std::vector<storekit::TransactionPtr> mForgottenPurchases;
    bool mForgottenPurchasesChecked = false;
};
