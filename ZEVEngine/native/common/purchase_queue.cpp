/*
 * Takes each purchase from its start through the store's result, the server's validation and the
 * store's consumption to one final event. startImpl queues an entry and calls the store, which
 * reports to onPurchaseResults; that sets the entry's status, and processQueue acts on the front
 * entry by validating or finishing it. onValidationAnswer retries, fails or consumes the purchase,
 * and the consumed result arrives through onPurchaseResults again. The item name is the key of an
 * entry. Store hooks and event handlers may re-enter this code and change the queue, so indexes
 * and references must not be kept across them.
 */
#include "ZEVEngine/native/common/purchase.h"
#include "ZEVEngine/native/common/purchase_internal.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace purchase::internal {

namespace {

constexpr uint32_t kNoPurchase = UINT32_MAX;
// One byte of value 1 marks a purchase delivered by a forgotten-purchase collection.
constexpr uint8_t kCollectForgottenMark = 1;

// The index holds only until the queue next changes; code that calls out to the store searches
// again afterwards.
uint32_t findQueued(const char* itemName) {
    const std::vector<QueuedPurchase>& queue = state().queue;
    for (uint32_t i = 0; i < queue.size(); ++i) {
        if (simple_string_impl::strcmp(queue[i].itemName.c_str(), itemName) == 0) return i;
    }
    return kNoPurchase;
}

void updateWaitAlert() {
    State& s = state();
    // Relies on the flags processQueue has just computed. A queue whose known products are all
    // owned already, such as restored non-consumables, proceeds without the alert. The platform is
    // called only when the wanted state differs from the one last shown.
    const bool wanted = !s.allPendingOwned && (s.purchasing || s.validating || !s.queue.empty());
    if (wanted == s.waitAlertShown) return;
    s.waitAlertShown = wanted;
    platform::showWaitAlert(wanted);
}

// The catalogue item a store result belongs to: the named one when its product agrees, else the first item of
// the result's product.
const ItemInfo* itemOfResult(const platform::PurchaseResult& result) {
    // Items can share a store product, and then only the name tells them apart. Without a usable
    // name the first catalogued item of the product is taken, so a purchase of the second one
    // would be queued under the first.
    if (result.itemName[0]) {
        const ItemInfo* named = itemNamed(result.itemName);
        if (named && findProduct(named->productId.c_str())) {
            ZEV_ASSERT(simple_string_impl::strcmp(named->productId.c_str(), result.product) == 0);
            if (simple_string_impl::strcmp(named->productId.c_str(), result.product) == 0) return named;
        }
    }
    return findItemByProductId(result.product);
}

void buildValidationArgs(QueuedPurchase& purchase, const platform::PurchaseResult& result, const char* bundleId) {
    // An entry can receive a second store result, and clearing keeps its keys from being added
    // twice.
    clearKeyValues(purchase.args);
    addKeyValue(purchase.args, "bundle_id", bundleId);
    addKeyValue(purchase.args, "product_id", result.product);
    addKeyValueData(purchase.args, "receipt_data", result.receipt, result.receipt ? result.receiptSize : 0);
    if (state().collectingForgotten) {
        addKeyValueData(purchase.args, "collect_forgotten", &kCollectForgottenMark, 1);
    }
}

void finishPurchase(uint32_t index);

// The entry is gone from the queue on return, and the event handlers and processQueue have run, so
// callers must not touch a reference or index they held.
void failPurchase(uint32_t index) {
    state().queue[index].status = PurchaseState::sFailed;
    finishPurchase(index);
}

void validatePurchase(uint32_t index) {
    State& s = state();
    const bool valid = index < s.queue.size() && s.queue[index].status == PurchaseState::sNeedValidate;
    ZEV_ASSERT(valid);
    if (!valid) {
        ZEV_LOG_ERROR("Couldn't validate purchase, it's invalid!\n");
        if (index < s.queue.size()) failPurchase(index);
        return;
    }
    QueuedPurchase& purchase = s.queue[index];
    if (purchase.requestHandle != GS_HANDLE_INVALID) {
        ZEV_ASSERT(purchase.requestHandle == 0);
        ZEV_LOG_ERROR("Couldn't validate purchase, validating is already in progress!\n");
        return;
    }
    purchase.requestHandle = GSProtocol::makeRequest(kValidationAction, purchase.args, GSProtocol::getDefaultQueue());
    if (purchase.requestHandle == GS_HANDLE_INVALID) {
        ZEV_ASSERT(purchase.requestHandle != 0);
        ZEV_LOG_ERROR("Fail to make validation request for item '%s'\n", purchase.itemName.c_str());
        return;
    }
    // Counts requests actually made, which onValidationAnswer compares with
    // kMaxValidationAttempts.
    ++purchase.attempts;
    purchase.status = PurchaseState::sValidating;
    // Set here as well because processQueue computes its flags before it calls this function, and
    // the alert is updated right after.
    s.validating = true;
}

// Has the store finish the transaction; its consumed result moves the purchase on.
void consumePurchase(uint32_t index) {
    State& s = state();
    const bool valid = index < s.queue.size() && s.queue[index].status == PurchaseState::sNeedConsume;
    ZEV_ASSERT(valid);
    if (!valid) {
        ZEV_LOG_ERROR("Couldn't consume purchase, it's invalid!\n");
        if (index < s.queue.size()) failPurchase(index);
        return;
    }
    QueuedPurchase& purchase = s.queue[index];
    // Set before the hook is called: a consumption reported inside the hook must overwrite this
    // status, not be overwritten by it.
    purchase.status = PurchaseState::sConsuming;
    // A copy, because the entry holding the name may be erased while the hook runs.
    const SimpleString<64> itemName = purchase.itemName;
    const platform::PurchaseProduct* product = productOfItem(itemName.c_str());
    if (!product) ZEV_LOG_ERROR("Fail to consume purchase with item name '%s', its not found!\n", itemName.c_str());
    // The store may report the consumption before the hook returns, so nothing of the queue is held across it.
    if (!product || !platform::consumePurchase(product, itemName.c_str(), &onPurchaseResults)) {
        const uint32_t again = findQueued(itemName.c_str());
        // Only an entry still waiting for consumption is failed. One that has finished inside the
        // hook is no longer found, and one with a newer status is left to its own path.
        if (again != kNoPurchase && state().queue[again].status == PurchaseState::sConsuming) failPurchase(again);
    }
}

void finishPurchase(uint32_t index) {
    State& s = state();
    ZEV_ASSERT(index < s.queue.size());
    if (index >= s.queue.size()) {
        ZEV_LOG_ERROR("Couldn't finish purchase, it's invalid!\n");
        return;
    }
    // Taken out before the event fires, so handlers see a queue without this purchase and, if it
    // was the last one, may start another.
    QueuedPurchase purchase = std::move(s.queue[index]);
    s.queue.erase(s.queue.begin() + index);
    PurchaseFinished finished{prFailed, purchase.itemName, ""};
    if (purchase.status == PurchaseState::sFinished) {
        // The restored mark outranks alreadyConsumed, but a consumed result clears it for
        // consumables. A restored consumable answered with 282500 therefore ends as
        // prAlreadyConsumed, a restored non-consumable as prRestored.
        finished.result = purchase.restored ? prRestored : purchase.alreadyConsumed ? prAlreadyConsumed : prPurchased;
        // Points into the local purchase, so the id is valid only while the event is being
        // handled.
        finished.transactionId = purchase.transactionId.c_str();
    }
    event::fire(EVENT_PURCHASE_FINISHED, &finished);
    // Moves the next entry on. processQueue and this function call each other, and each round
    // takes one entry off the queue.
    processQueue();
}

}  // namespace

void processQueue() {
    State& s = state();
    // Recomputed from the statuses on each pass, so code that changes a status need only call this
    // function afterwards.
    s.purchasing = s.validating = false;
    bool anyKnown = false;
    bool allOwned = true;
    for (const QueuedPurchase& purchase : s.queue) {
        s.purchasing |= purchase.status == PurchaseState::sPurchasing;
        s.validating |= purchase.status == PurchaseState::sValidating;
        const platform::PurchaseProduct* product = productOfItem(purchase.itemName.c_str());
        // Entries without a product have no say in ownership. One owned and one unknown entry give
        // allPendingOwned true; unknown entries alone give false, because anyKnown stays unset.
        if (!product) continue;
        anyKnown = true;
        allOwned &= product->owned;
    }
    s.allPendingOwned = !s.queue.empty() && anyKnown && allOwned;
    // Only the front entry is acted on. A finished purchase behind one still waiting for the store
    // stays queued until the front one leaves.
    if (!s.queue.empty()) {
        const PurchaseState first = s.queue.front().status;
        if (first == PurchaseState::sFinished || first == PurchaseState::sFailed) {
            finishPurchase(0);
            // finishPurchase has already run a full pass, wait alert included, so this older pass
            // must stop here.
            return;
        }
        if (first == PurchaseState::sNeedValidate) validatePurchase(0);
    }
    updateWaitAlert();
}

bool onValidationAnswer(const GSProtocol::Response& response) {
    State& s = state();
    uint32_t index = kNoPurchase;
    for (uint32_t i = 0; i < s.queue.size(); ++i) {
        // Entries without an open request hold GS_HANDLE_INVALID, so an answer carrying that
        // handle would match them; the test after the loop rejects it. False means the answer
        // belongs to some other request.
        if (s.queue[i].requestHandle == response.request) index = i;
    }
    if (index == kNoPurchase || response.request == GS_HANDLE_INVALID) return false;
    QueuedPurchase& purchase = s.queue[index];
    ZEV_ASSERT(purchase.status == PurchaseState::sValidating);
    // Must come before a retry, since validatePurchase refuses an entry whose handle is still set.
    purchase.requestHandle = GS_HANDLE_INVALID;
    const bool completed = response.status == GSProtocol::Response::sCompleted;
    const bool answered = response.status == GSProtocol::Response::sFailed;
    // The error code counts only for sFailed. Any other status that is not sCompleted leaves code
    // 0, which is neither retried nor accepted, so the purchase fails at once.
    const int32_t code = answered ? response.errorCode : 0;
    platform::PurchaseProduct* product = productOfItem(purchase.itemName.c_str());
    const bool consumable = product && product->consumable;
    // With a limit of 3, the answers to requests 1 and 2 lead to another request, while the same
    // code on request 3 falls through and is treated as a refusal.
    if (code == kCodeRetry && purchase.attempts < kMaxValidationAttempts) {
        purchase.status = PurchaseState::sNeedValidate;
        validatePurchase(index);
        processQueue();
        return true;
    }
    // A receipt still refused after the last attempt is not valid: the store keeps the transaction unfinished,
    // so it comes back through collectForgotten.
    const bool accepted =
        completed || code == kCodeAlreadyValidated || code == kCodeAlreadyGranted || code == kCodeAlreadyConsumed;
    if (!accepted) {
        ZEV_LOG_ERROR("Validation of purchase '%s' failed: status %d, code %d\n", purchase.itemName.c_str(),
                      response.status, response.errorCode);
        // Done before failPurchase so that handlers of the finish event already see the product as
        // not owned.
        if (product && !product->consumable) product->owned = false;
        failPurchase(index);
        return true;
    }
    purchase.status = PurchaseState::sNeedConsume;
    if (consumable) {
        purchase.alreadyConsumed = code == kCodeAlreadyConsumed;
    } else {
        // A non-consumable's store transaction is finished only now that the server accepted it.
        const char* id = completed && response.info ? plist::Elem(response.info).getElem("transaction_id").getString("")
                                                    : "";
        // Empty when the receipt was accepted by one of the codes, such as 282202, instead of a
        // completed answer. Stored before consumePurchase, which may finish the purchase and send
        // the id before it returns.
        purchase.transactionId = id;
        if (product) product->owned = true;
    }
    consumePurchase(index);
    // The entry may be gone by now, so purchase is not used again. If it is still consuming, this
    // pass clears the validating flag.
    processQueue();
    return true;
}

}  // namespace purchase::internal

namespace purchase {

using namespace internal;

namespace {

// Every check comes before the entry is queued, so a refusal leaves the queue as it was, fires no
// event and is reported only by the return value.
bool startImpl(const char* itemName, const char* replacedItemName) {
    if (!canStartPurchase()) {
        ZEV_LOG_WARNING("Fail to start purchase for item '%s', because service is busy...\n",
                        itemName ? itemName : "NULL");
        return false;
    }
    const ItemInfo* item = findItem(itemName);
    if (!item) {
        ZEV_LOG_ERROR("Try to buy to unknown item with name '%s'\n", itemName ? itemName : "NULL");
        return false;
    }
    const platform::PurchaseProduct* product = findProduct(item->productId.c_str());
    if (!product) return false;
    const char* name = item->name.c_str();
    if (product->subscription) {
        // The owned mark blocks a subscription only once the store has supplied information about
        // it; before that the attempt goes on to the store.
        if (product->hasStoreInfo && product->owned) {
            ZEV_LOG_ERROR("Try to subscribe '%s' was failed, because this subscription already purchased and active.\n",
                          name);
            return false;
        }
        if (!platform::isSubscriptionSupported()) {
            ZEV_LOG_ERROR("Try to subscribe '%s' was failed, because subscriptions are not supported here.\n", name);
            return false;
        }
    }
    const platform::PurchaseProduct* replaced = nullptr;
    if (replacedItemName && *replacedItemName) {
        if (!product->subscription) {
            ZEV_LOG_ERROR("Try to update subscribe was failed, because '%s' is not subscription.\n", name);
            return false;
        }
        if (!platform::isSubscriptionUpdateSupported()) {
            ZEV_LOG_ERROR("Try to update subscribe '%s' to '%s' was failed, because update subscriptions are not "
                          "supported here.\n",
                          replacedItemName, name);
            return false;
        }
        const ItemInfo* replacedItem = findItem(replacedItemName);
        replaced = replacedItem ? findProduct(replacedItem->productId.c_str()) : nullptr;
        if (!replaced) return false;
        // Both pointers come from the same items vector, so equal addresses mean the same item.
        if (replacedItem == item) {
            ZEV_LOG_ERROR("Try to update subscribe was failed, because items are identical.\n");
            return false;
        }
    }
    // Queued first: the store may report before the hook returns.
    const SimpleString<64> queuedName = item->name;
    QueuedPurchase queued;
    queued.itemName = queuedName;
    state().queue.push_back(std::move(queued));
    // A subscription goes through updateSubscription even when nothing is replaced; the replaced
    // product id is then "".
    const bool started = product->subscription
                             ? platform::updateSubscription(product, name, replaced ? replaced->productId.c_str() : "",
                                                            &onPurchaseResults)
                             : platform::startPurchase(product, name, product->consumable, &onPurchaseResults);
    if (!started) {
        const uint32_t index = findQueued(queuedName.c_str());
        // An entry the store has not reported on is removed silently, without
        // EVENT_PURCHASE_FINISHED. One with a newer status stays and runs its course, although
        // this call returns false.
        if (index != kNoPurchase && state().queue[index].status == PurchaseState::sPurchasing) {
            state().queue.erase(state().queue.begin() + index);
        }
        return false;
    }
    // Sets the purchasing flag and shows the wait alert. If the store has already reported, this
    // is just one more pass.
    processQueue();
    return true;
}

}  // namespace

bool start(const char* itemName) { return startImpl(itemName, nullptr); }

bool startWithPayload(const char* itemName, const char* replacedItemName) {
    return startImpl(itemName, replacedItemName);
}

bool collectForgotten() {
    if (!canStartPurchase()) return false;
    // True only around the hook. buildValidationArgs reads it, so results delivered during the
    // call carry the collect_forgotten entry in their validation request.
    state().collectingForgotten = true;
    const bool started = platform::collectForgottenPurchases(&onPurchaseResults);
    state().collectingForgotten = false;
    return started;
}

PurchaseState getPurchaseState(const char* itemName) {
    // A null name gives the same answer as an item that is not queued.
    const uint32_t index = itemName ? findQueued(itemName) : kNoPurchase;
    return index == kNoPurchase ? PurchaseState::numPurchaseStates : state().queue[index].status;
}

void onPurchaseResults(const platform::PurchaseResult* results, int32_t count) {
    platform::DeviceText bundleId;
    platform::getDeviceInfo(platform::diBundleId, bundleId);
    State& s = state();
    for (int32_t i = 0; results && i < count; ++i) {
        const platform::PurchaseResult& result = results[i];
        const ItemInfo* item = itemOfResult(result);
        if (!item) {
            ZEV_LOG_ERROR("Couldn't find item for purchased product '%s'! Ignore purchased item... :(\n",
                          result.product);
            continue;
        }
        uint32_t index = findQueued(item->name.c_str());
        // Results can arrive for items nobody has queued, such as forgotten purchases, and they
        // get an entry of their own. A result for a queued item reuses its entry.
        if (index == kNoPurchase) {
            QueuedPurchase added;
            added.itemName = item->name;
            s.queue.push_back(std::move(added));
            index = static_cast<uint32_t>(s.queue.size() - 1);
        }
        // Taken after the push, which may move the whole vector.
        QueuedPurchase& purchase = s.queue[index];
        const platform::PurchaseProduct* product = findProduct(item->productId.c_str());
        switch (result.status) {
            case platform::psPurchased:
            case platform::psRestored:
                purchase.restored = result.status == platform::psRestored;
                purchase.status = PurchaseState::sNeedValidate;
                buildValidationArgs(purchase, result, bundleId.c_str());
                break;
            case platform::psConsumed:
                // A consumption replaces a consumable's restored mark; a non-consumable keeps it.
                if (product && product->consumable) purchase.restored = false;
                purchase.status = PurchaseState::sFinished;
                break;
            // Covers psFailed and any status value not listed above.
            default:
                purchase.restored = false;
                purchase.status = PurchaseState::sFailed;
                break;
        }
    }
    s.collectingForgotten = false;
    // Runs once after the whole batch. Finishing an entry erases it and calls handlers, which
    // inside the loop could change the queue between results. The collecting flag is cleared
    // first, so a purchase started by such a handler does not get the mark.
    processQueue();
}

}  // namespace purchase
