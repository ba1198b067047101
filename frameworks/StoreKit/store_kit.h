#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The store framework as the store purchase centre uses it: a payment queue with its transactions and
// observers, and product requests. Every delegate and observer call comes on the main thread.
namespace storekit {

enum TransactionState : int32_t {
    tsPurchasing = 0,
    tsPurchased = 1,
    tsFailed = 2,
    tsRestored = 3,
    tsDeferred = 4,
};

struct Product {
    std::string identifier;
    std::string localizedTitle;
    double price = 0;
    std::string currencySymbol;  // of the product's price locale
};

// The price as the product's locale shows it, e.g. "$0.99".
std::string formatPrice(const Product& product);

struct Transaction {
    std::string identifier;
    TransactionState state = tsPurchasing;
    std::string productIdentifier;
    std::vector<uint8_t> receipt;  // opaque; only the store's issuer can check it
    std::string error;             // why a failed transaction failed
};

// The store changes a transaction in place as it moves on; the others only read it.
using TransactionPtr = std::shared_ptr<Transaction>;
using RequestId = uint64_t;

class ProductsRequestDelegate {
public:
    virtual void productsRequestDidReceiveResponse(RequestId request, const std::vector<Product>& products) = 0;
    virtual void productsRequestDidFail(RequestId request, const std::string& error) = 0;
    virtual void productsRequestDidFinish(RequestId request) = 0;

protected:
    ~ProductsRequestDelegate() = default;
};

class PaymentTransactionObserver {
public:
    virtual void paymentQueueUpdatedTransactions(const std::vector<TransactionPtr>& transactions) = 0;
    virtual void paymentQueueRestoreFailed(const std::string& error) = 0;
    virtual void paymentQueueRestoreFinished() = 0;
    // A purchase started in the store itself: true lets it proceed.
    virtual bool paymentQueueShouldAddStorePayment(const Product& product) = 0;

protected:
    ~PaymentTransactionObserver() = default;
};

class Store {
public:
    virtual ~Store() = default;

    virtual bool canMakePayments() const = 0;
    virtual void addObserver(PaymentTransactionObserver* observer) = 0;
    virtual void removeObserver(PaymentTransactionObserver* observer) = 0;
    // The unfinished transactions, oldest first.
    virtual std::vector<TransactionPtr> transactions() const = 0;
    virtual void addPayment(const Product& product) = 0;
    virtual void finishTransaction(const TransactionPtr& transaction) = 0;
    virtual void restoreCompletedTransactions() = 0;
    // Starts a product request whose delegate hears of it later; 0 when none can start.
    virtual RequestId startProductsRequest(const std::vector<std::string>& identifiers,
                                           ProductsRequestDelegate* delegate) = 0;
    // The request's delegate hears nothing more.
    virtual void cancelProductsRequest(RequestId request) = 0;
};

}  // namespace storekit
