/*
 * Runs in-app purchases through the store's payment queue and answers the engine through
 * callbacks. The engine reaches the single instance through hooks that the constructor installs. A
 * request sets the mode, the callback and mResponseProcessed = false; the store's answers are then
 * routed by that mode, and closeSession returns to idle, answering a purchase, restore or product
 * request that is still open. A bought product keeps its transaction unfinished, and its session
 * open, until consumePurchase. Paid transactions that arrive with no purchase or restore running
 * are remembered and handed over by collectForgottenPurchases.
 */
#include "ZEVEngine/ios/services/PurchaseCenter.h"

#include <algorithm>

#include "ZEVEngine/ios/services/record_text.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

// Set by the constructor and cleared by the destructor. The hooks are plain functions without a
// context argument, so they find the object here and return false while it is null.
PurchaseCenter* gInstance = nullptr;

// Null entries in the id array are dropped; if no id is left, requestProductInfo refuses the empty
// list. The second array and its count are not used.
bool requestProductInfoHook(const char* const* productIds, int32_t numProducts, const char* const*, int32_t,
                            platform::ProductInfoCallback onAnswer) {
    std::vector<std::string> ids;
    for (int32_t i = 0; productIds && i < numProducts; ++i) {
        if (productIds[i]) ids.emplace_back(productIds[i]);
    }
    return gInstance && gInstance->requestProductInfo(ids, onAnswer);
}

// False means that nothing was started and onResult will not be called. After true the answer
// comes through onResult, possibly before this call returns.
bool startPurchaseHook(const platform::PurchaseProduct* product, const char* itemName, bool consumable,
                       platform::PurchaseResultCallback onResult) {
    return gInstance && product && gInstance->startPurchase(product->productId.c_str(), itemName, consumable, onResult);
}

bool consumePurchaseHook(const platform::PurchaseProduct* product, const char* itemName,
                         platform::PurchaseResultCallback onResult) {
    return gInstance && product && gInstance->consumePurchase(product->productId.c_str(), itemName, onResult);
}

bool restorePurchasesHook(platform::PurchaseResultCallback onResult) {
    return gInstance && gInstance->restorePurchases(onResult);
}

// A subscription update is bought as a plain non-consumable purchase of the new product.
bool updateSubscriptionHook(const platform::PurchaseProduct* product, const char* itemName, const char*,
                            platform::PurchaseResultCallback onResult) {
    return startPurchaseHook(product, itemName, false, onResult);
}

bool collectForgottenPurchasesHook(platform::PurchaseResultCallback onResult) {
    return gInstance && gInstance->collectForgottenPurchases(onResult);
}

void installHooks(bool install) {
    platform::setRequestProductInfoCallback(install ? &requestProductInfoHook : nullptr);
    platform::setStartPurchaseCallback(install ? &startPurchaseHook : nullptr);
    platform::setConsumePurchaseCallback(install ? &consumePurchaseHook : nullptr);
    platform::setRestorePurchasesCallback(install ? &restorePurchasesHook : nullptr);
    platform::setUpdateSubscriptionCallback(install ? &updateSubscriptionHook : nullptr);
    platform::setCollectForgottenPurchasesCallback(install ? &collectForgottenPurchasesHook : nullptr);
}

// A result record for the transaction; false when its product identifier is no ASCII text.
bool fillResult(platform::PurchaseResult& result, uint32_t status, const storekit::Transaction& transaction) {
    const bool res = services::copyAscii(result.product, transaction.productIdentifier);
    ZEV_ASSERT(res);
    result.status = status;
    // The receipt is not copied: the record points into the transaction, which must stay alive
    // until the callback reading the record has returned.
    result.receipt = transaction.receipt.data();
    result.receiptSize = static_cast<uint32_t>(transaction.receipt.size());
    return res;
}

// Restored counts as paid just like purchased; purchasing, deferred and failed do not.
bool isPaid(const storekit::Transaction& transaction) {
    return transaction.state == storekit::tsPurchased || transaction.state == storekit::tsRestored;
}

}  // namespace

// The instance pointer is set before the hooks that read it. The observer is added last, because
// the store may deliver transactions left in the queue as soon as it has one.
PurchaseCenter::PurchaseCenter(storekit::Store& store) : mStore(store) {
    ZEV_ASSERT(gInstance == nullptr);
    gInstance = this;
    installHooks(true);
    mStore.addObserver(this);
}

// The session is closed first, while the instance and its hooks still exist, so that a pending
// purchase, restore or product request gets an answer.
PurchaseCenter::~PurchaseCenter() {
    closeSession();
    mStore.removeObserver(this);
    installHooks(false);
    if (gInstance == this) gInstance = nullptr;
}

PurchaseCenter* PurchaseCenter::get() { return gInstance; }

// Ends the session in whatever mode it is. If the answer is still due it is given here: a purchase
// gets one record with its product and item name, a restore gets what was gathered so far, a
// product request gets an empty list, and a forgotten collection gets none. These callbacks run
// before the mode is reset, so the centre is not idle yet while they run.
void PurchaseCenter::closeSession() {
    if (mRequest) mStore.cancelProductsRequest(mRequest);
    mRequest = 0;
    if (!mResponseProcessed && mMode != mIdle) {
        // Set before answering, because processRestoredProducts calls closeSession again. The
        // inner call must see the answer as given, or the two would call each other without end.
        mResponseProcessed = true;
        switch (mMode) {
            case mPurchasing:
                if (mProductId.empty()) {
                    if (mFinishCallback) mFinishCallback(nullptr, 0);
                } else {
                    platform::PurchaseResult failed{};
                    services::copyAscii(failed.product, mProductId);
                    std::memcpy(failed.itemName, mItemName.c_str(), mItemName.length() + 1);
                    if (mFinishCallback) mFinishCallback(&failed, 1);
                }
                break;
            case mRestoring: processRestoredProducts(); break;
            case mRequestingProductInfo: processProductInfos({}); break;
            default: break;
        }
    }
    mMode = mIdle;
    mRequestProductInfoFinishCallback = nullptr;
    mFinishCallback = nullptr;
    mProductId.clear();
    mItemName.clear();
    mItemIsConsumable = false;
    mAwaitingConsumption = false;
}

bool PurchaseCenter::requestProductInfo(const std::vector<std::string>& productIds,
                                        platform::ProductInfoCallback callback) {
    if (isBusy() || !callback || productIds.empty()) return false;
    mMode = mRequestingProductInfo;
    mRequestProductInfoFinishCallback = callback;
    mResponseProcessed = false;
    mRequest = mStore.startProductsRequest(productIds, this);
    // Zero means that no request was started. mRequest is then 0 as well, so the handler called
    // with 0 passes its check for stale requests and closes the session; the callback has run
    // before true is returned.
    if (!mRequest) productsRequestDidFail(0, "the store could not start the request");
    return true;
}

// Buying takes two steps: the product is looked up first, and its payment is added when the
// response arrives. A purchase still waiting for consumption is set aside before the checks, so
// this happens even if the new one is then refused, for instance for an empty product id.
bool PurchaseCenter::startPurchase(const std::string& productId, const char* itemName, bool consumable,
                                   platform::PurchaseResultCallback callback) {
    if (mMode == mPurchasing && mAwaitingConsumption) abandonWaitingPurchase();
    if (isBusy() || !callback || productId.empty() || !mStore.canMakePayments()) return false;
    mMode = mPurchasing;
    mProductId = productId;
    const uint32_t nameLength = simple_string_impl::strlen(itemName);
    // A name of 100 bytes keeps its first 63, one of 20 is kept whole. The records later copy it
    // with its terminator, which makes 64 bytes at most.
    mItemName.assign(itemName ? itemName : "", nameLength < 64 ? nameLength : 63);
    mItemIsConsumable = consumable;
    mFinishCallback = callback;
    mResponseProcessed = false;
    mRequest = mStore.startProductsRequest({productId}, this);
    if (!mRequest) productsRequestDidFail(0, "the store could not start the request");
    return true;
}

void PurchaseCenter::productsRequestDidReceiveResponse(storekit::RequestId request,
                                                       const std::vector<storekit::Product>& products) {
    // An answer to a cancelled or replaced request no longer matches mRequest and must not touch
    // the session running now.
    if (request != mRequest) return;
    if (!mStore.canMakePayments()) {
        ZEV_LOG_INFO("PurchaseCenter: productsRequest: payments disabled\n");
        closeSession();
        return;
    }
    if (products.empty()) {
        ZEV_LOG_INFO("PurchaseCenter: productsRequest: have no products\n");
        closeSession();
        return;
    }
    switch (mMode) {
        case mRequestingProductInfo:
            processProductInfos(products);
            // The answer has been given, so this resets the session without a second callback.
            closeSession();
            break;
        case mPurchasing:
            // The session stays open after this; the outcome arrives through
            // paymentQueueUpdatedTransactions.
            for (const storekit::Product& product : products) mStore.addPayment(product);
            break;
        default:
            ZEV_ASSERT(!"Unknown product response!");
            ZEV_LOG_ERROR("PurchaseCenter: Unknown product response!\n");
            closeSession();
            break;
    }
}

void PurchaseCenter::productsRequestDidFail(storekit::RequestId request, const std::string& error) {
    if (request != mRequest) return;
    ZEV_LOG_ERROR("PurchaseCenter: Failed to connect with error: %s\n", error.c_str());
    // The request is over, so its id is dropped first and closeSession does not cancel it.
    mRequest = 0;
    closeSession();
}

// Leaves the mode alone: a purchase goes on after its product request has finished and waits for
// its transaction.
void PurchaseCenter::productsRequestDidFinish(storekit::RequestId request) {
    if (request == mRequest) mRequest = 0;
}

// With an empty list, as closeSession passes it, the callback gets null and 0. The array is local,
// so the engine must copy what it wants to keep before the callback returns.
void PurchaseCenter::processProductInfos(const std::vector<storekit::Product>& products) {
    std::vector<platform::ProductInfo> infos;
    for (const storekit::Product& product : products) {
        platform::ProductInfo info{};
        const bool res = services::copyAscii(info.productId, product.identifier);
        ZEV_ASSERT(res);
        services::copyUtf8(info.title, product.localizedTitle);
        services::copyUtf8(info.price, storekit::formatPrice(product));
        infos.push_back(info);
    }
    mResponseProcessed = true;
    if (mRequestProductInfoFinishCallback) {
        mRequestProductInfoFinishCallback(infos.empty() ? nullptr : infos.data(), static_cast<int32_t>(infos.size()));
    }
}

void PurchaseCenter::paymentQueueUpdatedTransactions(const std::vector<storekit::TransactionPtr>& transactions) {
    if (mMode == mRestoring) {
        collectRestoredProducts(transactions);
        return;
    }
    if (mMode == mPurchasing) {
        processPurchaseTransactions(transactions);
        return;
    }
    // No purchase or restore is running here. New failed transactions are finished at once, the
    // other new ones are remembered, including those still pending.
    bool paidArrived = false;
    for (const storekit::TransactionPtr& transaction : transactions) {
        if (!transaction || isForgotten(transaction)) continue;
        if (transaction->state == storekit::tsFailed) {
            mStore.finishTransaction(transaction);
            continue;
        }
        ZEV_LOG_INFO("PurchaseCenter: Unknown transaction '%s' with state %ld found, add to forgotten...\n",
                     transaction->productIdentifier.c_str(), static_cast<long>(transaction->state));
        mForgottenPurchases.push_back(transaction);
        paidArrived |= isPaid(*transaction);
    }
    // Until the first collectForgottenPurchases, arrivals just wait in the list. After it, a paid
    // arrival triggers a collection at once, while a pending one alone does not.
    if (mForgottenPurchasesChecked && paidArrived) purchase::collectForgotten();
}

// Builds the records for mFinishCallback, both for a running purchase and for a forgotten
// collection. Pending states give no record: a batch with one purchasing and one purchased
// transaction reports one. Without records the callback is not called.
void PurchaseCenter::processPurchaseTransactions(const std::vector<storekit::TransactionPtr>& transactions) {
    std::vector<platform::PurchaseResult> results;
    std::vector<storekit::TransactionPtr> toFinish;
    for (const storekit::TransactionPtr& transaction : transactions) {
        if (!transaction) continue;
        const storekit::TransactionState state = transaction->state;
        if (state == storekit::tsPurchasing || state == storekit::tsDeferred) continue;
        // Relies on the enum running from tsPurchasing to tsDeferred; a value outside that range
        // is neither reported nor finished.
        if (state < storekit::tsPurchasing || state > storekit::tsDeferred) {
            ZEV_ASSERT(!"Unknown transaction state!");
            continue;
        }
        uint32_t status = platform::psFailed;
        if (state == storekit::tsPurchased) status = platform::psPurchased;
        if (state == storekit::tsRestored) status = platform::psRestored;
        if (state == storekit::tsFailed) {
            ZEV_LOG_ERROR("PurchaseCenter: transaction with name '%s' failed with error: '%s'\n",
                          transaction->productIdentifier.c_str(), transaction->error.c_str());
        }
        platform::PurchaseResult result{};
        if (!fillResult(result, status, *transaction)) continue;
        // Other products in the batch are reported to the same callback but do not affect the
        // session. If "a" is being bought and the batch holds a failed "b", the record for "b" has
        // no item name and the purchase of "a" goes on.
        const bool running = mMode == mPurchasing && transaction->productIdentifier == mProductId;
        if (running) {
            std::memcpy(result.itemName, mItemName.c_str(), mItemName.length() + 1);
            // Only a failure ends the running purchase here; a paid one waits for its consumption.
            if (state == storekit::tsFailed) {
                mResponseProcessed = true;
            } else {
                // Lets a later startPurchase or collectForgottenPurchases set this purchase aside
                // instead of finding the centre busy.
                mAwaitingConsumption = true;
            }
        }
        // Paid transactions stay unfinished until the game server accepted them.
        if (state == storekit::tsFailed) toFinish.push_back(transaction);
        results.push_back(result);
    }
    for (const storekit::TransactionPtr& transaction : toFinish) mStore.finishTransaction(transaction);
    // An ended purchase leaves the centre idle before the engine hears of it, so it may start the next one.
    const platform::PurchaseResultCallback callback = mFinishCallback;
    // closeSession clears mFinishCallback, which is why it was copied first. A purchase waiting
    // for consumption does not pass this test and keeps its session.
    if (mMode == mPurchasing && mResponseProcessed) closeSession();
    if (!results.empty() && callback) callback(results.data(), static_cast<int32_t>(results.size()));
}

// Has no busy check, since the purchase it completes may still hold the session. The first paid
// transaction of the product is taken: with a failed one ahead of a purchased one in the queue,
// the purchased one is consumed, and unpaidFound merely chooses the log text when no paid one
// exists.
bool PurchaseCenter::consumePurchase(const std::string& productId, const char* itemName,
                                     platform::PurchaseResultCallback callback) {
    if (!callback || !mStore.canMakePayments()) return false;
    const std::vector<storekit::TransactionPtr> queue = mStore.transactions();
    storekit::TransactionPtr found;
    bool unpaidFound = false;
    for (const storekit::TransactionPtr& transaction : queue) {
        if (!transaction || transaction->productIdentifier != productId) continue;
        if (isPaid(*transaction)) {
            found = transaction;
            break;
        }
        unpaidFound = true;
    }
    if (!found) {
        if (unpaidFound) {
            // Finishing an unpaid transaction would hand out what was never paid for.
            ZEV_LOG_ERROR("PurchaseCenter: transaction with name '%s' has invalid state for consuming\n", productId.c_str());
        } else {
            ZEV_LOG_ERROR("PurchaseCenter: fail to consume, transaction with name '%s' not found\n", productId.c_str());
        }
        return false;
    }
    platform::PurchaseResult result{};
    if (!fillResult(result, platform::psConsumed, *found)) return false;
    services::copyUtf8(result.itemName, itemName ? itemName : "");
    if (mMode == mPurchasing && productId == mProductId) {
        // Marks the answer as given, so closeSession does not report the purchase as failed.
        // Closing before the callback leaves the centre idle, and the callback can start the next
        // purchase.
        mResponseProcessed = true;
        closeSession();
    }
    mForgottenPurchases.erase(std::remove(mForgottenPurchases.begin(), mForgottenPurchases.end(), found),
                              mForgottenPurchases.end());
    // found keeps the transaction, and so the receipt, alive until the callback returned.
    mStore.finishTransaction(found);
    callback(&result, 1);
    return true;
}

// The store delivers the transactions in batches that gather in mRestoredProducts; the callback is
// called when the store reports the end or a failure.
bool PurchaseCenter::restorePurchases(platform::PurchaseResultCallback callback) {
    if (isBusy() || !callback || !mStore.canMakePayments()) return false;
    mMode = mRestoring;
    mFinishCallback = callback;
    mResponseProcessed = false;
    mRestoredProducts.clear();
    mStore.restoreCompletedTransactions();
    return true;
}

void PurchaseCenter::collectRestoredProducts(const std::vector<storekit::TransactionPtr>& transactions) {
    for (const storekit::TransactionPtr& transaction : transactions) {
        if (!transaction) continue;
        if (transaction->state == storekit::tsRestored) {
            // The identifier and receipt are kept apart from the transaction, which is finished
            // now but reported when the restore ends.
            mRestoredProducts.push_back({transaction->productIdentifier, transaction->receipt});
        }
        if (transaction->state != storekit::tsPurchasing) mStore.finishTransaction(transaction);
    }
}

void PurchaseCenter::paymentQueueRestoreFinished() {
    ZEV_LOG_INFO("PurchaseCenter: Transactions restore finished!\n");
    if (mMode == mRestoring) processRestoredProducts();
}

void PurchaseCenter::paymentQueueRestoreFailed(const std::string& error) {
    ZEV_LOG_ERROR("PurchaseCenter: Transactions restore finished with error: '%s'!\n", error.c_str());
    // What arrived before the error is still handed over: with two products gathered, the callback
    // gets two records. The alert is shown whatever the mode.
    if (mMode == mRestoring) processRestoredProducts();
    platform::showAlert("Error", error.c_str(), nullptr);
}

void PurchaseCenter::processRestoredProducts() {
    std::vector<platform::PurchaseResult> results;
    for (const RestoredInfo& info : mRestoredProducts) {
        platform::PurchaseResult result{};
        const bool res = services::copyAscii(result.product, info.product);
        ZEV_ASSERT(res);
        if (res) {
            result.status = platform::psRestored;
            result.receipt = info.receipt.data();
            result.receiptSize = static_cast<uint32_t>(info.receipt.size());
        }
        results.push_back(result);
    }
    mResponseProcessed = true;
    if (mFinishCallback) mFinishCallback(results.empty() ? nullptr : results.data(), static_cast<int32_t>(results.size()));
    // Cleared after the callback, because the records point at the receipts in this list.
    mRestoredProducts.clear();
    closeSession();
}

// A purchase waiting for consumption is moved to the forgotten list first, so this collection can
// report it too.
bool PurchaseCenter::collectForgottenPurchases(platform::PurchaseResultCallback callback) {
    if (mMode == mPurchasing && mAwaitingConsumption) abandonWaitingPurchase();
    if (isBusy() || !callback || !mStore.canMakePayments()) return false;
    mMode = mCollectingForgotten;
    mFinishCallback = callback;
    mResponseProcessed = false;
    // From now on paid transactions arriving outside a purchase or restore trigger a collection
    // themselves.
    mForgottenPurchasesChecked = true;
    // What the store still holds unfinished is reported, and stays known until it is consumed, so a purchase
    // whose validation fails again is reported again by a later collection.
    const std::vector<storekit::TransactionPtr> queue = mStore.transactions();
    // With A and B remembered and B and C in the queue, B is reported. A is dropped because the
    // store no longer holds it, and C is left out because it was not remembered.
    std::vector<storekit::TransactionPtr> forgotten;
    for (const storekit::TransactionPtr& transaction : mForgottenPurchases) {
        if (std::find(queue.begin(), queue.end(), transaction) != queue.end()) forgotten.push_back(transaction);
    }
    mForgottenPurchases = forgotten;
    // The local list is passed, so a callback that consumes a purchase, and thereby erases from
    // mForgottenPurchases, does not change the list being worked on.
    processPurchaseTransactions(forgotten);
    closeSession();
    return true;
}

// Ends a paid purchase that was not consumed without losing it: its transactions move to the
// forgotten list, where a later collection finds them.
void PurchaseCenter::abandonWaitingPurchase() {
    for (const storekit::TransactionPtr& transaction : mStore.transactions()) {
        if (transaction && transaction->productIdentifier == mProductId && isPaid(*transaction) &&
            !isForgotten(transaction)) {
            mForgottenPurchases.push_back(transaction);
        }
    }
    // Without this, closeSession would report the paid purchase as unsuccessful to its callback.
    mResponseProcessed = true;
    closeSession();
}

// Compares the transactions themselves, not their product identifiers, so two purchases of the
// same product are remembered separately.
bool PurchaseCenter::isForgotten(const storekit::TransactionPtr& transaction) const {
    return std::find(mForgottenPurchases.begin(), mForgottenPurchases.end(), transaction) != mForgottenPurchases.end();
}

// Accepts a payment begun in the store itself. If no purchase or restore is running, its
// transaction takes the path of the forgotten ones.
bool PurchaseCenter::paymentQueueShouldAddStorePayment(const storekit::Product&) { return true; }
