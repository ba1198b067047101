#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "frameworks/StoreKit/store_kit.h"

namespace storekit {

// A store that tests script: its products, when product requests answer, what becomes of each payment and
// which transactions arrive on their own. Receipts are opaque bytes the store issues for a product; whether a
// receipt is one of them can be asked from any thread.
class ScriptedStore final : public Store {
public:
    void addProduct(const Product& product);
    void setCanMakePayments(bool can) { mCanMakePayments = can; }

    // Answers every waiting product request with the known products among its identifiers.
    void answerProductRequests();
    void failProductRequests(const std::string& error);
    size_t pendingProductRequests() const { return mRequests.size(); }

    // Moves the oldest payment still purchasing to the state and tells the observers; a purchased or
    // restored one gets a fresh receipt. False when no payment waits.
    bool settlePayment(TransactionState state);
    size_t pendingPayments() const;
    // A transaction that arrives without a payment of this program (an earlier run's, or bought in the store).
    TransactionPtr arriveTransaction(const std::string& productId, TransactionState state);
    // The restore of completed transactions ends: the restorable ones are reported, then the end.
    void finishRestore();

    // The bytes were issued by this store for the product.
    bool isIssuedReceipt(const std::string& receipt, const std::string& productId) const;
    const std::vector<std::string>& finishedTransactions() const { return mFinished; }

    bool canMakePayments() const override { return mCanMakePayments; }
    void addObserver(PaymentTransactionObserver* observer) override;
    void removeObserver(PaymentTransactionObserver* observer) override;
    std::vector<TransactionPtr> transactions() const override { return mQueue; }
    void addPayment(const Product& product) override;
    void finishTransaction(const TransactionPtr& transaction) override;
    void restoreCompletedTransactions() override { mRestoring = true; }
    bool isRestoring() const { return mRestoring; }
    RequestId startProductsRequest(const std::vector<std::string>& identifiers,
                                   ProductsRequestDelegate* delegate) override;
    void cancelProductsRequest(RequestId request) override;

private:
    struct Request {
        RequestId id;
        std::vector<std::string> identifiers;
        ProductsRequestDelegate* delegate;
    };

    TransactionPtr makeTransaction(const std::string& productId, TransactionState state);
    void issueReceipt(Transaction& transaction);
    void notify(const std::vector<TransactionPtr>& transactions);

    bool mCanMakePayments = true;
    bool mRestoring = false;
    std::map<std::string, Product> mProducts;
    std::vector<Request> mRequests;
    RequestId mNextRequest = 1;
    std::vector<PaymentTransactionObserver*> mObservers;
    std::vector<TransactionPtr> mQueue;
    std::vector<std::string> mFinished;
    uint32_t mNextTransaction = 1;
    uint32_t mNextReceipt = 1;

    mutable std::mutex mIssuedMutex;
    std::multimap<std::string, std::string> mIssued;  // receipt -> product
};

}  // namespace storekit
