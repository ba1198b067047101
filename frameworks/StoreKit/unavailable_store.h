#pragma once

#include <map>
#include <memory>

#include "frameworks/StoreKit/store_kit.h"

namespace storekit {

// The store of a device without one: it cannot make payments and holds no transactions; a product request is
// answered on the main run loop's next turn without products, as the store answers identifiers it does not sell.
class UnavailableStore final : public Store {
public:
    bool canMakePayments() const override { return false; }
    void addObserver(PaymentTransactionObserver*) override {}
    void removeObserver(PaymentTransactionObserver*) override {}
    std::vector<TransactionPtr> transactions() const override { return {}; }
    void addPayment(const Product&) override {}
    void finishTransaction(const TransactionPtr&) override {}
    void restoreCompletedTransactions() override {}
    RequestId startProductsRequest(const std::vector<std::string>& identifiers,
                                   ProductsRequestDelegate* delegate) override;
    void cancelProductsRequest(RequestId request) override { mWaiting->erase(request); }

private:
    using Waiting = std::map<RequestId, ProductsRequestDelegate*>;

    // Shared with the calls that answer them, which find nothing once the store is gone.
    std::shared_ptr<Waiting> mWaiting = std::make_shared<Waiting>();
    RequestId mNextRequest = 1;
};

}  // namespace storekit
