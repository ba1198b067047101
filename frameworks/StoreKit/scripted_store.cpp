/*
 * Plays a store whose events happen when a test asks for them. Product requests wait in mRequests
 * until they are answered, failed or cancelled; payments wait in mQueue as purchasing until
 * settlePayment moves them on, and stay queued until finishTransaction takes them out. Purchased
 * and restored transactions get a receipt, which is also entered in mIssued for isIssuedReceipt to
 * look up. Only that map is guarded by a mutex; the rest belongs to one thread.
 */
#include "frameworks/StoreKit/scripted_store.h"

#include <algorithm>

namespace storekit {

void ScriptedStore::addProduct(const Product& product) { mProducts[product.identifier] = product; }

void ScriptedStore::answerProductRequests() {
    std::vector<Request> requests;
    // Swapped out first, so that a request started by a delegate during the loop waits for the
    // next answer instead of changing the list being walked.
    requests.swap(mRequests);
    for (const Request& request : requests) {
        std::vector<Product> found;
        for (const std::string& id : request.identifiers) {
            // Unknown identifiers are left out without an error; the rest keep the order of the
            // request.
            if (auto product = mProducts.find(id); product != mProducts.end()) found.push_back(product->second);
        }
        request.delegate->productsRequestDidReceiveResponse(request.id, found);
        request.delegate->productsRequestDidFinish(request.id);
    }
}

void ScriptedStore::failProductRequests(const std::string& error) {
    std::vector<Request> requests;
    requests.swap(mRequests);
    for (const Request& request : requests) request.delegate->productsRequestDidFail(request.id, error);
}

size_t ScriptedStore::pendingPayments() const {
    return static_cast<size_t>(std::count_if(mQueue.begin(), mQueue.end(),
                                             [](const TransactionPtr& t) { return t->state == tsPurchasing; }));
}

bool ScriptedStore::settlePayment(TransactionState state) {
    // Payments are appended, so the first one still purchasing is the oldest.
    auto waiting = std::find_if(mQueue.begin(), mQueue.end(), [](const TransactionPtr& t) { return t->state == tsPurchasing; });
    if (waiting == mQueue.end()) return false;
    // A copy of the pointer, since an observer may finish the transaction, which erases the
    // queue's entry and invalidates the iterator.
    const TransactionPtr transaction = *waiting;
    transaction->state = state;
    // The receipt has to be in place before the observers are told, as they read it from the
    // transaction.
    if (state == tsPurchased || state == tsRestored) issueReceipt(*transaction);
    if (state == tsFailed) transaction->error = "Payment cancelled by user";
    notify({transaction});
    return true;
}

TransactionPtr ScriptedStore::arriveTransaction(const std::string& productId, TransactionState state) {
    TransactionPtr transaction = makeTransaction(productId, state);
    mQueue.push_back(transaction);
    notify({transaction});
    return transaction;
}

void ScriptedStore::finishRestore() {
    std::vector<TransactionPtr> restored;
    for (const TransactionPtr& t : mQueue) {
        // Purchasing, failed and deferred transactions are passed over. A purchased one still in
        // the queue turns into a restored one and keeps the receipt it has.
        if (t->state != tsPurchased && t->state != tsRestored) continue;
        t->state = tsRestored;
        restored.push_back(t);
    }
    // Cleared before the observers are called, so that they already see the restore as over.
    mRestoring = false;
    if (!restored.empty()) notify(restored);
    const std::vector<PaymentTransactionObserver*> observers = mObservers;
    for (PaymentTransactionObserver* observer : observers) observer->paymentQueueRestoreFinished();
}

bool ScriptedStore::isIssuedReceipt(const std::string& receipt, const std::string& productId) const {
    std::lock_guard<std::mutex> lock(mIssuedMutex);
    // The same bytes may be entered more than once, so every product recorded for them is
    // compared.
    auto [first, last] = mIssued.equal_range(receipt);
    return std::any_of(first, last, [&](const auto& issued) { return issued.second == productId; });
}

void ScriptedStore::addObserver(PaymentTransactionObserver* observer) { mObservers.push_back(observer); }

void ScriptedStore::removeObserver(PaymentTransactionObserver* observer) {
    mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), observer), mObservers.end());
}

void ScriptedStore::addPayment(const Product& product) {
    // Observers are not told of the new payment; they first hear of it when it is settled.
    mQueue.push_back(makeTransaction(product.identifier, tsPurchasing));
}

void ScriptedStore::finishTransaction(const TransactionPtr& transaction) {
    // Compared by pointer, not by identifier. One that is no longer queued is ignored, so a second
    // finish is not recorded.
    auto found = std::find(mQueue.begin(), mQueue.end(), transaction);
    if (found == mQueue.end()) return;
    mFinished.push_back(transaction->identifier);
    mQueue.erase(found);
}

RequestId ScriptedStore::startProductsRequest(const std::vector<std::string>& identifiers,
                                              ProductsRequestDelegate* delegate) {
    // Real ids start at 1, which leaves 0 to mean that no request was started.
    if (!delegate) return 0;
    mRequests.push_back({mNextRequest, identifiers, delegate});
    return mNextRequest++;
}

void ScriptedStore::cancelProductsRequest(RequestId request) {
    mRequests.erase(std::remove_if(mRequests.begin(), mRequests.end(), [&](const Request& r) { return r.id == request; }),
                    mRequests.end());
}

TransactionPtr ScriptedStore::makeTransaction(const std::string& productId, TransactionState state) {
    auto transaction = std::make_shared<Transaction>();
    transaction->identifier = "T" + std::to_string(mNextTransaction++);
    transaction->state = state;
    transaction->productIdentifier = productId;
    // One that arrives already bought needs its receipt now; a purchasing one gets it in
    // settlePayment.
    if (state == tsPurchased || state == tsRestored) issueReceipt(*transaction);
    return transaction;
}

void ScriptedStore::issueReceipt(Transaction& transaction) {
    // Opaque bytes, zeros and high bytes included, different for every receipt.
    const uint32_t number = mNextReceipt++;
    std::vector<uint8_t> receipt = {'R', 0x00, 0xff, 0x7f, 0x0a};
    // Receipt number 1 gives 131, 160, 189, 218, 247 and then 276 & 0xff = 20.
    for (uint32_t i = 0; i < 16; ++i) receipt.push_back(static_cast<uint8_t>((number * 131 + i * 29) & 0xff));
    receipt.insert(receipt.end(), transaction.productIdentifier.begin(), transaction.productIdentifier.end());
    transaction.receipt = receipt;
    std::lock_guard<std::mutex> lock(mIssuedMutex);
    mIssued.emplace(std::string(receipt.begin(), receipt.end()), transaction.productIdentifier);
}

void ScriptedStore::notify(const std::vector<TransactionPtr>& transactions) {
    // Walks a copy, so that an observer may add or remove observers while being called.
    const std::vector<PaymentTransactionObserver*> observers = mObservers;
    for (PaymentTransactionObserver* observer : observers) observer->paymentQueueUpdatedTransactions(transactions);
}

}  // namespace storekit
