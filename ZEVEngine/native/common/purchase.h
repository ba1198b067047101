#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/tools/simple_string.h"

// Records the purchase hooks pass between the engine and the store; valid only during the call.
namespace platform {

using ProductIdText = SimpleString<64>;

// One store product of the catalogue; the store reads productId.
struct PurchaseProduct {
    ProductIdText productId;
    bool consumable = false;
    bool subscription = false;
    SimpleString<256> title;  // localised; the configured default until the store answers
    SimpleString<128> price;  // localised price text; the configured default until the store answers
    bool hasStoreInfo = false;
    bool owned = false;  // subscription: active; other non-consumable: its last purchase was validated
};

// The store's answer for one product.
struct ProductInfo {
    char productId[64];
    char title[256];  // UTF-8
    char price[128];  // UTF-8, formatted in the product's currency
    bool active;      // subscriptions only
};

enum PurchaseStatus : uint32_t {
    psFailed = 0,
    psPurchased = 1,
    psRestored = 2,
    psConsumed = 3,
};

// One store transaction as reported to the engine.
struct PurchaseResult {
    uint32_t status;  // PurchaseStatus
    char product[64];
    char itemName[64];  // empty when the store does not know the item
    const void* receipt;
    uint32_t receiptSize;
};

}  // namespace platform

// The engine's side of in-app purchases: the catalogue of configuration 3, the store's titles and prices, a
// queue of purchases whose receipts the game server validates before anything is granted, and one
// EVENT_PURCHASE_FINISHED per purchase that leaves the queue. Every store operation goes through the
// platform hooks. Main thread only.
namespace purchase {

enum PurchaseResultCode : int32_t {
    prFailed = 0,
    prPurchased = 1,
    prRestored = 2,
    prAlreadyConsumed = 3,
};

// Data of EVENT_PURCHASE_FINISHED.
struct PurchaseFinished {
    int32_t result;  // PurchaseResultCode
    SimpleString<64> itemName;
    const char* transactionId;  // the server's id for a validated non-consumable, else ""
};

enum class PurchaseState : int32_t {
    sPurchasing = 0,
    sNeedValidate,
    sValidating,
    sNeedConsume,
    sConsuming,
    sFinished,
    sFailed,
    numPurchaseStates,
};

// Server codes of a validation answer that count as a valid receipt.
constexpr int32_t kCodeAlreadyValidated = 282202;
constexpr int32_t kCodeAlreadyGranted = 282208;
constexpr int32_t kCodeAlreadyConsumed = 282500;
// A temporary refusal: asked again, at most kMaxValidationAttempts requests in all.
constexpr int32_t kCodeRetry = 282207;
constexpr int32_t kMaxValidationAttempts = 3;

constexpr const char* kValidationAction = "proto_gs_api/inapppurchases/check_receipt_apple";

// Subscribes to EVENT_CONFIGS_UPDATED and EVENT_GS_REQUEST_FINISHED; the catalogue is built when
// configuration 3 is reported.
void init();
void shutdown();

// Not busy and the network is reachable.
bool canStartPurchase();
bool isBusy();
// Asks the store once per run for titles and prices; false when they arrived already or nothing can start.
bool updateProductInfo();

// "" (or null for the custom element) for an item not in the catalogue.
const char* getItemPrice(const char* itemName);
const char* getItemDefaultPrice(const char* itemName);
plist::Elem getItemCustomInfo(const char* itemName);
// The product record of a catalogued item, null when there is none.
const platform::PurchaseProduct* getItemProduct(const char* itemName);

bool start(const char* itemName);
// A purchase that replaces the owned subscription item replacedItemName.
bool startWithPayload(const char* itemName, const char* replacedItemName);
// The state of the queued purchase of the item; numPurchaseStates when none is queued.
PurchaseState getPurchaseState(const char* itemName);
// Asks the store for transactions paid but never finished and queues them for validation.
bool collectForgotten();

// The callbacks given to the store hooks.
void onProductInfo(const platform::ProductInfo* products, int32_t count);
void onPurchaseResults(const platform::PurchaseResult* results, int32_t count);

// Engine events 31 and 80.
void onEvent(unsigned char event, void* data);

}  // namespace purchase
