/*
 * Drives one purchase up to its payment against a scripted store held in a global. Starting makes
 * the store, attaches the purchase centre and builds the catalogue from the configuration, then
 * buys the named item. A false return leaves the store and the module in place, so
 * stopStorePurchase has to follow a failed start too.
 */
#include "fuzz/support/store_purchase.h"

#include <memory>
#include <optional>

#include "ZEVEngine/ios/services/PurchaseCenter.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/purchase.h"
#include "ZEVEngine/native/core/platform.h"
#include "frameworks/StoreKit/scripted_store.h"
#include "sources/gameAPI/logic/purchases/item_purchases.h"

namespace fuzz_support {

namespace {

// The centre ends before the store it observes.
struct Store {
    storekit::ScriptedStore store;
    std::optional<PurchaseCenter> center;
};

std::unique_ptr<Store> gStore;

}  // namespace

bool startStorePurchase(const char* itemName) {
    gStore = std::make_unique<Store>();
    gStore->center.emplace(gStore->store);
    platform::setGetNetworkReachabilityCallback([] { return 1; });
    purchase::init();
    // The purchases configuration reported as at start-up: the module builds its catalogue.
    const uint64_t purchases = uint64_t(1) << ctPurchases;
    config::loadFromCache(purchases);
    config::processDownloaded(purchases);
    const platform::PurchaseProduct* product = purchase::getItemProduct(itemName);
    if (!product) return false;
    // The store offers the item under the catalogue's own product id, so that the lookup by id
    // finds it.
    gStore->store.addProduct({product->productId.c_str(), product->title.c_str(), 0.99, "$"});
    if (!gameAPI::purchases::startPurchaseByName(itemName)) return false;
    // The order matters: the purchase start comes first, then the store's answer about its
    // products, and only then the payment.
    gStore->store.answerProductRequests();
    return gStore->store.settlePayment(storekit::tsPurchased);
}

void stopStorePurchase() {
    purchase::shutdown();
    platform::setGetNetworkReachabilityCallback(nullptr);
    gStore.reset();
}

}  // namespace fuzz_support
