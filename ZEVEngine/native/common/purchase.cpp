/*
 * Builds the purchase catalogue from the configuration and keeps the store's titles, prices and
 * ownership marks in it. When the purchases configuration is reported, onEvent calls
 * rebuildCatalogue, which fills the items and one record per store product; updateProductInfo asks
 * the store about those records and onProductInfo writes the answers into them. Lookups hand out
 * pointers into the vectors of the shared State, so a rebuild makes them stale and is refused
 * while isBusy. Answers of the game server are passed to onValidationAnswer, which moves the
 * purchase queue on.
 */
#include "ZEVEngine/native/common/purchase.h"

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/purchase_internal.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace purchase::internal {

namespace {

// Applies to plain products and subscriptions separately: with 300 plain products and 10
// subscriptions, 256 and 10 are listed and the other 44 stay out.
constexpr uint32_t kMaxProductsPerRequest = 256;

// The text cut to what the field holds, without the cut being reported.
template <uint32_t N>
void assignCut(SimpleString<N>& field, const char* text) {
    const uint32_t length = simple_string_impl::strlen(text);
    // N - 1 is the longest text kept: a field of 64 takes 63 characters whole, and a text of 70 is
    // cut to its first 63.
    field.assign(text ? text : "", length < N ? length : N - 1);
}

plist::Elem configItems() { return plist::Elem(config::get(ctPurchases)).getElem("items"); }

plist::Elem configItem(const char* name) { return configItems().getElem(name); }

// The marks and default texts come from the item passed in, so when several items share a product,
// the first one catalogued decides them.
void appendProduct(const char* productId, plist::Elem item) {
    platform::PurchaseProduct product;
    assignCut(product.productId, productId);
    product.consumable = item.getElem("consumable").getBool(false);
    product.subscription = item.getElem("subscription").getBool(false);
    assignCut(product.title, item.getElem("def_title").getString(""));
    assignCut(product.price, item.getElem("def_price").getString(""));
    state().products.push_back(product);
}

}  // namespace

State& state() {
    static State gState;
    return gState;
}

const ItemInfo* itemNamed(const char* name) {
    if (!name || !*name) return nullptr;
    for (const ItemInfo& item : state().items) {
        if (simple_string_impl::strcmp(item.name.c_str(), name) == 0) return &item;
    }
    return nullptr;
}

const ItemInfo* findItem(const char* name) {
    if (!name || !*name) {
        ZEV_LOG_ERROR("Couldn't item info by name! Name is invalid!\n");
        return nullptr;
    }
    const ItemInfo* item = itemNamed(name);
    if (!item) ZEV_LOG_ERROR("Item info with name '%s' not found!\n", name);
    return item;
}

platform::PurchaseProduct* productOfItem(const char* name) {
    const ItemInfo* item = itemNamed(name);
    return item ? findProduct(item->productId.c_str()) : nullptr;
}

const ItemInfo* findItemByProductId(const char* productId) {
    for (const ItemInfo& item : state().items) {
        if (simple_string_impl::strcmp(item.productId.c_str(), productId) == 0) return &item;
    }
    ZEV_LOG_WARNING("Couldn't find item by productId '%s'!\n", productId ? productId : "NULL");
    return nullptr;
}

platform::PurchaseProduct* findProduct(const char* productId) {
    if (!productId || !*productId) return nullptr;
    for (platform::PurchaseProduct& product : state().products) {
        if (simple_string_impl::strcmp(product.productId.c_str(), productId) == 0) return &product;
    }
    return nullptr;
}

void rebuildCatalogue() {
    ZEV_LOG_INFO("load\n");
    // A store request in flight was given pointers to the product ids held here, so the old
    // catalogue stays as it is while anything is pending.
    if (isBusy()) {
        ZEV_ASSERT(!isBusy());
        return;
    }
    State& s = state();
    s.items.clear();
    s.products.clear();
    const plist::Elem items = configItems();
    for (int32_t i = 0; i < items.getNumElems(); ++i) {
        const plist::Elem item = items.getElemByIndex(i);
        if (item.getElem("disabled").getBool(false)) continue;
        const char* name = item.getName();
        ZEV_ASSERT(name && *name);
        if (!name || !*name || item.getElemByPath("info.ios_ipad.disabled").getBool(false)) continue;
        // The ios_ipad product takes precedence and default.product fills in when it is empty. An
        // item with neither is skipped, so a catalogued item has a product id.
        const char* productId = item.getElemByPath("ios_ipad.product").getString("");
        if (!*productId) productId = item.getElemByPath("default.product").getString("");
        if (!*productId) {
            ZEV_LOG_ERROR("Invalid product name for item '%s' in config! Skip item!\n", name);
            continue;
        }
        ItemInfo info;
        assignCut(info.name, name);
        assignCut(info.productId, productId);
        s.items.push_back(info);
        // Compares the id as cut by assignCut, the form the records hold. Three items of which two
        // share a product give three entries in items and two in products.
        if (!findProduct(info.productId.c_str())) appendProduct(info.productId.c_str(), item);
    }
}

}  // namespace purchase::internal

namespace purchase {

using namespace internal;

void init() {
    state() = State{};
    event::subscribeHandler(EVENT_CONFIGS_UPDATED, &onEvent);
    event::subscribeHandler(EVENT_GS_REQUEST_FINISHED, &onEvent);
}

// The handlers go first, so no event reaches them after the reset. Purchases still queued are
// dropped without EVENT_PURCHASE_FINISHED.
void shutdown() {
    event::unsubscribeHandler(EVENT_GS_REQUEST_FINISHED, &onEvent);
    event::unsubscribeHandler(EVENT_CONFIGS_UPDATED, &onEvent);
    state() = State{};
}

bool isBusy() {
    const State& s = state();
    // A queued purchase counts whatever its status, so a new one can start only when the queue is
    // empty.
    return s.purchasing || s.validating || s.updatingProductInfo || !s.queue.empty();
}

bool canStartPurchase() { return !isBusy() && platform::getNetworkReachability() != 0; }

bool updateProductInfo() {
    State& s = state();
    if (s.productInfoReceived || !canStartPurchase()) return false;
    std::vector<const char*> products;
    std::vector<const char*> subscriptions;
    for (const platform::PurchaseProduct& product : s.products) {
        if (product.hasStoreInfo) continue;
        std::vector<const char*>& list = product.subscription ? subscriptions : products;
        ZEV_ASSERT(list.size() < kMaxProductsPerRequest);
        if (list.size() < kMaxProductsPerRequest) list.push_back(product.productId.c_str());
    }
    if (!products.empty()) {
        // Set first: a store that answers before the hook returns clears it again.
        s.updatingProductInfo = true;
        if (!platform::requestProductInfo(products.data(), static_cast<int32_t>(products.size()), subscriptions.data(),
                                          static_cast<int32_t>(subscriptions.size()), &onProductInfo)) {
            s.updatingProductInfo = false;
        }
    }
    return true;
}

void onProductInfo(const platform::ProductInfo* products, int32_t count) {
    State& s = state();
    ZEV_ASSERT(s.updatingProductInfo);
    // A null or empty answer still ends the request below: the flags change and the event fires,
    // with the configured texts left in place.
    for (int32_t i = 0; products && i < count; ++i) {
        const platform::ProductInfo& info = products[i];
        platform::PurchaseProduct* product = findProduct(info.productId);
        if (!product) continue;
        // Either text is enough to count as store info. With an empty title and a price, the
        // default title stays and the price changes; with both empty, hasStoreInfo becomes false.
        if (info.title[0]) {
            assignCut(product->title, info.title);
            product->hasStoreInfo = true;
        } else {
            product->hasStoreInfo = info.price[0] != '\0';
        }
        if (info.price[0]) assignCut(product->price, info.price);
        if (product->subscription) product->owned = info.active;
    }
    // Cleared before the event, so a handler no longer finds the service busy because of this
    // request.
    s.updatingProductInfo = false;
    s.productInfoReceived = true;
    event::fire(EVENT_PURCHASE_PRODUCTS_UPDATED, nullptr);
}

const platform::PurchaseProduct* getItemProduct(const char* itemName) {
    const ItemInfo* item = findItem(itemName);
    return item ? findProduct(item->productId.c_str()) : nullptr;
}

const char* getItemPrice(const char* itemName) {
    const platform::PurchaseProduct* product = getItemProduct(itemName);
    // The text lies in the product record, where onProductInfo overwrites it and a rebuild
    // discards it.
    return product ? product->price.c_str() : "";
}

const char* getItemDefaultPrice(const char* itemName) {
    // Read from the item's own configuration, so the store's price does not show here and two
    // items sharing a product keep separate defaults. The findItem test makes items left out of
    // the catalogue answer "".
    return findItem(itemName) ? configItem(itemName).getElem("def_price").getString("") : "";
}

plist::Elem getItemCustomInfo(const char* itemName) {
    return findItem(itemName) ? configItem(itemName).getElem("custom") : plist::Elem();
}

void onEvent(unsigned char event, void* data) {
    if (event == EVENT_CONFIGS_UPDATED) {
        // Null data stands for kAllConfigs. Otherwise each configuration has its own bit, and a
        // change to others leaves the catalogue alone.
        const uint64_t mask = data ? *static_cast<const uint64_t*>(data) : config::kAllConfigs;
        if (mask & (uint64_t(1) << ctPurchases)) rebuildCatalogue();
    } else if (event == EVENT_GS_REQUEST_FINISHED && data) {
        onValidationAnswer(*static_cast<const GSProtocol::Response*>(data));
    }
}

}  // namespace purchase
