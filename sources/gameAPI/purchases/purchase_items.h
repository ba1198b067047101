#pragma once

#include <cstdint>

// The store's products as the game's 27 purchase items.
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

}  // namespace gameAPI::profile
