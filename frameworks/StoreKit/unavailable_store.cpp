/*
 * Answers each product request from the main run loop with an empty product list, then the finish.
 * The waiting map links a request to its queued answer: once cancelled, the answer finds no entry
 * and calls nobody.
 */
#include "frameworks/StoreKit/unavailable_store.h"

#include "frameworks/UIKit/RunLoop.h"

namespace storekit {

RequestId UnavailableStore::startProductsRequest(const std::vector<std::string>&, ProductsRequestDelegate* delegate) {
    if (!delegate) return 0;
    const RequestId request = mNextRequest++;
    mWaiting->emplace(request, delegate);
    RunLoop::main().performOnMain(
        [waiting = std::weak_ptr<Waiting>(mWaiting), request] {
            const std::shared_ptr<Waiting> requests = waiting.lock();
            if (!requests) return;
            const auto found = requests->find(request);
            if (found == requests->end()) return;
            ProductsRequestDelegate* const delegate = found->second;
            // Removed before the calls, as the delegate may start or cancel requests from within
            // them.
            requests->erase(found);
            delegate->productsRequestDidReceiveResponse(request, {});
            delegate->productsRequestDidFinish(request);
        },
        false);
    return request;
}

}  // namespace storekit
