#pragma once

#include <cstdint>

namespace purchase {
struct PurchaseFinished;
}

// The store's products as the game's 27 purchase items, and what a finished purchase grants the own star base:
// crystals for the crystal packs, the premium advisor for the advisor subscriptions. A purchase that grants
// nothing is reported to the scripts as failed and sent as an exception report. Main thread only.
namespace gameAPI::profile {

enum PurchaseItem : int32_t {
    piCrystal500 = 0,
    piCrystal1200,
    piCrystal2500,
    piCrystal6500,
    piCrystal14000,
    piDoubleCrystals500,
    piDoubleCrystals1200,
    piDoubleCrystals2500,
    piDoubleCrystals6500,
    piDoubleCrystals14000,
    piAdvisorPremium,
    piAdvisorPremiumExtend,
    piSpecialOffer1,
    piSpecialOffer2StarterPack,
    piPromo099,
    piPromo199,
    piPromo299,
    piPromo499,
    piPromo999,
    piPromo1499,
    piPromo1999,
    piPromo3499,
    piPromo4999,
    piPromo9999,
    piAdvisor,
    piAdvisorChief,
    piAdvisorHigh,
    numPurchaseItems,
};

// numPurchaseItems for an unknown name.
int32_t getPurchaseItemByName(const char* name);
// "" above the last item.
const char* getPurchaseItemName(int32_t item);
// Starts the store purchase of the item for the own base; an advisor subscription bought while the advisor runs
// replaces the current level's product.
bool startPurchase(int32_t item);
bool startPurchaseByName(const char* name);
// Event 67: applies the purchase to the own base and tells its script listener.
void onItemPurchased(const purchase::PurchaseFinished& result);

}  // namespace gameAPI::profile
