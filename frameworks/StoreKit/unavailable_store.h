#pragma once

#include "frameworks/StoreKit/store_kit.h"

namespace storekit {

// The store of a device without one: it cannot make payments, holds no transactions and starts no request.
class UnavailableStore final : public Store {
public:
    bool canMakePayments() const override { return false; }
    void addObserver(PaymentTransactionObserver*) override {}
    void removeObserver(PaymentTransactionObserver*) override {}
    std::vector<TransactionPtr> transactions() const override { return {}; }
    void addPayment(const Product&) override {}
    void finishTransaction(const TransactionPtr&) override {}
    void restoreCompletedTransactions() override {}
    RequestId startProductsRequest(const std::vector<std::string>&, ProductsRequestDelegate*) override { return 0; }
    void cancelProductsRequest(RequestId) override {}
};

}  // namespace storekit
