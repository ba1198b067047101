#pragma once

#include <cstdint>

namespace purchase {
struct PurchaseFinished;
}

// What a finished store purchase grants the own star base: crystals for the crystal packs, the premium advisor for
// the advisor subscriptions. A purchase that grants nothing is reported to the scripts as failed and sent as an
// exception report. The session's start subscribes it. Main thread only.
namespace gameAPI::purchases {

// Event 67 reaches onItemPurchased.
void subscribe();
void unsubscribe();
// Starts the store purchase of the item for the own base; an advisor subscription bought while the advisor runs
// replaces the current level's product.
bool startPurchase(int32_t item);
bool startPurchaseByName(const char* name);
// Applies the purchase to the own base and tells its script listener.
void onItemPurchased(const purchase::PurchaseFinished& result);

}  // namespace gameAPI::purchases
