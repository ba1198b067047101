#pragma once

#include <string>
#include <vector>

#include "ZEVEngine/native/common/purchase.h"
#include "ZEVEngine/native/network/GSProtocol.h"

// State shared by the purchase service's catalogue and queue files.
namespace purchase::internal {

struct ItemInfo {
    SimpleString<64> name;
    platform::ProductIdText productId;
};

struct QueuedPurchase {
    PurchaseState status = PurchaseState::sPurchasing;
    bool restored = false;
    SimpleString<64> itemName;
    GSRequest* requestHandle = GS_HANDLE_INVALID;
    KeyValues args;  // built when the store result arrives, reused for every attempt
    int32_t attempts = 0;
    bool alreadyConsumed = false;
    std::string transactionId;
};

struct State {
    std::vector<ItemInfo> items;
    std::vector<platform::PurchaseProduct> products;
    std::vector<QueuedPurchase> queue;
    bool productInfoReceived = false;
    bool updatingProductInfo = false;
    bool purchasing = false;
    bool validating = false;
    bool collectingForgotten = false;
    bool allPendingOwned = false;
    bool waitAlertShown = false;
};

State& state();

// Catalogue lookups; null when not found. findItem logs why, the others are quiet.
const ItemInfo* findItem(const char* name);
const ItemInfo* itemNamed(const char* name);
platform::PurchaseProduct* productOfItem(const char* name);
const ItemInfo* findItemByProductId(const char* productId);
platform::PurchaseProduct* findProduct(const char* productId);

void rebuildCatalogue();
// Recomputes the flags, moves the first purchase on and updates the wait alert.
void processQueue();
// The queued purchase whose validation request this is; handled when found.
bool onValidationAnswer(const GSProtocol::Response& response);

}  // namespace purchase::internal
